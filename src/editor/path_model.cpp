/*
 * Keeps a layer's depth paths as levels of vertex lists and offers the routines the tools use to
 * look up, copy, move, scale, append, select and delete paths by (level, index) name. Every lookup
 * goes through FindPath, which checks both parts of the name, so a stale name yields nothing
 * instead of a bad read. Deletion empties paths first and lets CompactPaths remove them, which
 * renumbers indices; selections must be pruned afterwards.
 */
#include "editor/path_model.h"

#include <algorithm>

#include "platform/rounding.h"

namespace lentora {

void EnsureLevels(LayerPaths& paths) {
  // Only grows: a list already holding kDepthLevels or more levels is left as it is.
  if (static_cast<int>(paths.size()) < kDepthLevels) paths.resize(kDepthLevels);
}

const DepthPath* FindPath(const LayerPaths& paths, PathId id) {
  if (id.level >= paths.size()) return nullptr;
  const LevelPaths& level = paths[id.level];
  return id.index < level.size() ? &level[id.index] : nullptr;
}

DepthPath* FindPath(LayerPaths& paths, PathId id) {
  // The const_cast only undoes the const added one step earlier, since paths itself is not const.
  return const_cast<DepthPath*>(FindPath(static_cast<const LayerPaths&>(paths), id));
}

bool PathExists(const LayerPaths& paths, PathId id) {
  return FindPath(paths, id) != nullptr;
}

void CompactPaths(LayerPaths& levels) {
  for (LevelPaths& level : levels) {
    LevelPaths kept;
    kept.reserve(level.size());
    for (DepthPath& path : level)
      if (path.size() > 2) kept.push_back(DepthPath(path.begin(), path.end()));
    level = std::move(kept);
  }
}

namespace {

int32_t ScaleCoordinate(int32_t c, int32_t origin, Fixed factor) {
  // The difference is taken in 64 bits before the conversion so c - origin cannot overflow.
  const double d = static_cast<double>(static_cast<int64_t>(c) - origin);
  // Example: c = 110, origin = 100 and a factor converting to 15000 give 10 * 15000 / 10000 = 15,
  // so the result is 115.
  return static_cast<int32_t>(Round(d * static_cast<double>(factor) / 10000.0) + origin);
}

}  // namespace

void ScaleSelectedPaths(const LayerPaths& source, const PathIds& ids, int32_t originX,
                        int32_t originY, Fixed factorX, Fixed factorY, LevelPaths& dest) {
  dest.resize(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    const DepthPath* path = FindPath(source, ids[i]);
    if (!path) {
      dest[i].clear();
      continue;
    }
    dest[i].resize(path->size());
    for (size_t k = 0; k < path->size(); ++k) {
      dest[i][k].x = ScaleCoordinate((*path)[k].x, originX, factorX);
      dest[i][k].y = ScaleCoordinate((*path)[k].y, originY, factorY);
    }
  }
}

void MoveSelectedCopies(const LayerPaths& source, const PathIds& ids, int32_t dx, int32_t dy,
                        LevelPaths& dest) {
  dest.resize(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    const DepthPath* path = FindPath(source, ids[i]);
    // Each call starts again from the stored path, so the offset is the whole distance from the
    // press point and never adds up across drag steps; a missing path yields an empty entry.
    dest[i] = path ? *path : DepthPath();
    for (PicturePoint& p : dest[i]) {
      p.x += dx;
      p.y += dy;
    }
  }
}

LevelPaths CopySelectedPaths(const LayerPaths& paths, const PathIds& ids) {
  LevelPaths copies(ids.size());
  for (size_t i = 0; i < ids.size(); ++i)
    if (const DepthPath* path = FindPath(paths, ids[i])) copies[i] = *path;
  return copies;
}

void CommitSelectedCopies(LayerPaths& paths, const PathIds& ids, const LevelPaths& copies) {
  // Stops at the shorter of the two lists; names of missing paths leave nothing changed.
  for (size_t i = 0; i < ids.size() && i < copies.size(); ++i)
    if (DepthPath* path = FindPath(paths, ids[i])) *path = copies[i];
}

bool AppendPath(LayerPaths& paths, int level, DepthPath path, PathId* id) {
  if (level < 0 || level >= static_cast<int>(paths.size())) return false;
  LevelPaths& l = paths[level];
  if (static_cast<int>(l.size()) >= kMaxLevelPaths) return false;
  l.push_back(std::move(path));
  if (id) *id = PathId{static_cast<uint8_t>(level), static_cast<uint8_t>(l.size() - 1)};
  return true;
}

PathIds AllPathIds(const LayerPaths& paths) {
  PathIds ids;
  // Goes back to front, so with more than kMaxSelectedPaths paths the front levels are the ones
  // left out.
  for (int level = static_cast<int>(paths.size()) - 1; level >= 0; --level)
    for (size_t i = 0; i < paths[level].size() && i < kMaxLevelPaths; ++i) {
      if (static_cast<int>(ids.size()) >= kMaxSelectedPaths) return ids;
      ids.push_back(PathId{static_cast<uint8_t>(level), static_cast<uint8_t>(i)});
    }
  return ids;
}

void PruneSelection(const LayerPaths& paths, PathIds& ids, LevelPaths& copies) {
  PathIds keptIds;
  LevelPaths keptCopies;
  for (size_t i = 0; i < ids.size(); ++i) {
    // Only the first entry for a path stays; the copy at the same position moves along with it.
    if (!PathExists(paths, ids[i]) || IsSelected(keptIds, ids[i])) continue;
    keptIds.push_back(ids[i]);
    keptCopies.push_back(i < copies.size() ? std::move(copies[i]) : DepthPath());
  }
  ids = std::move(keptIds);
  copies = std::move(keptCopies);
}

bool IsSelected(const PathIds& ids, PathId id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void ToggleSelected(PathIds& ids, PathId id) {
  const auto at = std::find(ids.begin(), ids.end(), id);
  if (at != ids.end())
    ids.erase(at);
  else if (static_cast<int>(ids.size()) < kMaxSelectedPaths)
    ids.push_back(id);
}

void DeleteSelectedPaths(LayerPaths& paths, PathIds& ids, LevelPaths& copies) {
  for (PathId id : ids)
    if (DepthPath* path = FindPath(paths, id)) path->clear();
  ids.clear();
  copies.clear();
  CompactPaths(paths);
}

int TotalPathCount(const LayerPaths& paths) {
  int n = 0;
  for (const LevelPaths& level : paths) n += static_cast<int>(level.size());
  return n;
}

}  // namespace lentora
