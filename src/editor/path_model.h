// The depth paths of one layer as the editor changes them: 15 levels (0 = front, 14 = back) of
// closed polygons in preview pixels, each level in the order its paths were added. Paths are
// named by (level, index); the selection is a list of such names in selection order.
//
// Every routine here tests the names it is given: a name of a path that does not exist is
// skipped, never read or written.
#pragma once

#include <cstdint>

#include "editor/path_editor_state.h"
#include "shared/fixed_point.h"
#include "shared/layer.h"

namespace lentora {

// Gives paths its 15 levels: a fresh empty set when it has none, existing levels kept.
void EnsureLevels(LayerPaths& paths);

bool PathExists(const LayerPaths& paths, PathId id);
const DepthPath* FindPath(const LayerPaths& paths, PathId id);
DepthPath* FindPath(LayerPaths& paths, PathId id);

// Drops every path of fewer than 3 vertices and renumbers each level from 0 without gaps; the
// kept paths keep their order. Afterwards no path shares storage with any other list.
void CompactPaths(LayerPaths& levels);

// dest[i] := the path named by ids[i] scaled about (originX, originY): each coordinate becomes
// Round((c - origin) x factor / 10000) + origin, the product taken in floating point from the
// integer difference and the raw fixed-point factor, ties to even. dest gets one entry per id;
// an id naming no path leaves its entry empty.
void ScaleSelectedPaths(const LayerPaths& source, const PathIds& ids, int32_t originX,
                        int32_t originY, Fixed factorX, Fixed factorY, LevelPaths& dest);

// dest[i] := the path named by ids[i] moved by (dx, dy).
void MoveSelectedCopies(const LayerPaths& source, const PathIds& ids, int32_t dx, int32_t dy,
                        LevelPaths& dest);

// A copy of every selected path, in selection order (an empty entry for a missing path).
LevelPaths CopySelectedPaths(const LayerPaths& paths, const PathIds& ids);

// Every selected path takes the vertices of its copy.
void CommitSelectedCopies(LayerPaths& paths, const PathIds& ids, const LevelPaths& copies);

// Appends path to the level; refused (false) when the level already holds kMaxLevelPaths paths.
bool AppendPath(LayerPaths& paths, int level, DepthPath path, PathId* id = nullptr);

// Every path, levels 14 down to 0, each level in index order; at most kMaxSelectedPaths.
PathIds AllPathIds(const LayerPaths& paths);

// Drops the selection entries that name no path, and repeated entries, keeping copies in step.
void PruneSelection(const LayerPaths& paths, PathIds& ids, LevelPaths& copies);

// Shift-pick: removes id from the selection when it is there, else appends it (refused when the
// selection is full).
void ToggleSelected(PathIds& ids, PathId id);

bool IsSelected(const PathIds& ids, PathId id);

// Empties every selected path, compacts the levels and empties the selection.
void DeleteSelectedPaths(LayerPaths& paths, PathIds& ids, LevelPaths& copies);

// The number of paths in every level together.
int TotalPathCount(const LayerPaths& paths);

}  // namespace lentora
