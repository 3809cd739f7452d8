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
void EnsureLevels(Tnlayer& paths);

bool PathExists(const Tnlayer& paths, TPathId id);
const Tline* FindPath(const Tnlayer& paths, TPathId id);
Tline* FindPath(Tnlayer& paths, TPathId id);

// Drops every path of fewer than 3 vertices and renumbers each level from 0 without gaps; the
// kept paths keep their order. Afterwards no path shares storage with any other list.
void CompactPaths(Tnlayer& levels);

// dest[i] := the path named by ids[i] scaled about (originX, originY): each coordinate becomes
// Round((c - origin) x factor / 10000) + origin, the product taken in floating point from the
// integer difference and the raw fixed-point factor, ties to even. dest gets one entry per id;
// an id naming no path leaves its entry empty.
void ScaleSelectedPaths(const Tnlayer& source, const Talineid& ids, int32_t originX,
                        int32_t originY, Fixed factorX, Fixed factorY, Tnline& dest);

// dest[i] := the path named by ids[i] moved by (dx, dy).
void MoveSelectedCopies(const Tnlayer& source, const Talineid& ids, int32_t dx, int32_t dy,
                        Tnline& dest);

// A copy of every selected path, in selection order (an empty entry for a missing path).
Tnline CopySelectedPaths(const Tnlayer& paths, const Talineid& ids);

// Every selected path takes the vertices of its copy.
void CommitSelectedCopies(Tnlayer& paths, const Talineid& ids, const Tnline& copies);

// Appends path to the level; refused (false) when the level already holds kMaxLevelPaths paths.
bool AppendPath(Tnlayer& paths, int level, Tline path, TPathId* id = nullptr);

// Every path, levels 14 down to 0, each level in index order; at most kMaxSelectedPaths.
Talineid AllPathIds(const Tnlayer& paths);

// Drops the selection entries that name no path, and repeated entries, keeping copies in step.
void PruneSelection(const Tnlayer& paths, Talineid& ids, Tnline& copies);

// Shift-pick: removes id from the selection when it is there, else appends it (refused when the
// selection is full).
void ToggleSelected(Talineid& ids, TPathId id);

bool IsSelected(const Talineid& ids, TPathId id);

// Empties every selected path, compacts the levels and empties the selection.
void DeleteSelectedPaths(Tnlayer& paths, Talineid& ids, Tnline& copies);

// The number of paths in every level together.
int TotalPathCount(const Tnlayer& paths);

}  // namespace lentora
