// The editor's own clipboard of depth paths (not the system clipboard): each entry keeps a
// path's vertices and its level. It belongs to no layer, so paths copied on one layer paste on
// another at the same levels and coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "shared/layer.h"

namespace lentora {

struct PathClipboard {
  LevelPaths& Paths;
  std::vector<uint8_t>& Levels;
};

// The clipboard becomes a copy of every selected path with its level, in selection order; its
// former contents are gone. An empty selection empties it.
void CopyPathsToClipboard(const LayerPaths& paths, const PathIds& ids, PathClipboard clip);

// Copy, then the selected paths are removed (with every other path of fewer than 3 vertices)
// and the selection is emptied.
void CutPathsToClipboard(LayerPaths& paths, PathIds& ids, LevelPaths& copies, PathClipboard clip);

// Appends a copy of every clipboard path to its level and returns their names, which become the
// selection. A path whose level is full is not pasted.
PathIds PastePathsFromClipboard(LayerPaths& paths, const LevelPaths& clipPaths,
                                const std::vector<uint8_t>& clipLevels);

}  // namespace lentora
