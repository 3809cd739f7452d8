// Commands on depth levels: moving the selected paths one level towards the back or the front,
// removing the newest path of a level, emptying a level.
#pragma once

#include "shared/layer.h"

namespace lentora {

// Moves every selected path one level back (step +1) or forward (step -1): it is appended to
// its target level and removed from its own, then the levels are compacted (paths of fewer than
// 3 vertices go). A path already at the last (first) level goes to the end of its own level and
// counts one refusal. A path whose target level is full stays where it is. ids is renamed to
// the moved paths: the entries reaching a level take that level's moved paths from its end
// backwards, so the first entry names the level's last path. Returns the number of refusals
// (one beep each).
int MoveSelectedPaths(LayerPaths& paths, PathIds& ids, LevelPaths& copies, int step);

// Removes the newest path of the level; false when the level is empty.
bool DeleteLastPath(LayerPaths& paths, int level);

// Removes every path of the level.
void ClearLevel(LayerPaths& paths, int level);

}  // namespace lentora
