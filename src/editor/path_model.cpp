#include "editor/path_model.h"

#include <algorithm>

#include "platform/rounding.h"

namespace lentora {

void EnsureLevels(Tnlayer& paths) {
  if (static_cast<int>(paths.size()) < kDepthLevels) paths.resize(kDepthLevels);
}

const Tline* FindPath(const Tnlayer& paths, TPathId id) {
  if (id.level >= paths.size()) return nullptr;
  const Tnline& level = paths[id.level];
  return id.index < level.size() ? &level[id.index] : nullptr;
}

Tline* FindPath(Tnlayer& paths, TPathId id) {
  return const_cast<Tline*>(FindPath(static_cast<const Tnlayer&>(paths), id));
}

bool PathExists(const Tnlayer& paths, TPathId id) {
  return FindPath(paths, id) != nullptr;
}

void CompactPaths(Tnlayer& levels) {
  for (Tnline& level : levels) {
    Tnline kept;
    kept.reserve(level.size());
    for (Tline& path : level)
      if (path.size() > 2) kept.push_back(Tline(path.begin(), path.end()));
    level = std::move(kept);
  }
}

namespace {

int32_t ScaleCoordinate(int32_t c, int32_t origin, Fixed factor) {
  const double d = static_cast<double>(static_cast<int64_t>(c) - origin);
  return static_cast<int32_t>(Round(d * static_cast<double>(factor) / 10000.0) + origin);
}

}  // namespace

void ScaleSelectedPaths(const Tnlayer& source, const Talineid& ids, int32_t originX,
                        int32_t originY, Fixed factorX, Fixed factorY, Tnline& dest) {
  dest.resize(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    const Tline* path = FindPath(source, ids[i]);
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

void MoveSelectedCopies(const Tnlayer& source, const Talineid& ids, int32_t dx, int32_t dy,
                        Tnline& dest) {
  dest.resize(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    const Tline* path = FindPath(source, ids[i]);
    dest[i] = path ? *path : Tline();
    for (TPoint& p : dest[i]) {
      p.x += dx;
      p.y += dy;
    }
  }
}

Tnline CopySelectedPaths(const Tnlayer& paths, const Talineid& ids) {
  Tnline copies(ids.size());
  for (size_t i = 0; i < ids.size(); ++i)
    if (const Tline* path = FindPath(paths, ids[i])) copies[i] = *path;
  return copies;
}

void CommitSelectedCopies(Tnlayer& paths, const Talineid& ids, const Tnline& copies) {
  for (size_t i = 0; i < ids.size() && i < copies.size(); ++i)
    if (Tline* path = FindPath(paths, ids[i])) *path = copies[i];
}

bool AppendPath(Tnlayer& paths, int level, Tline path, TPathId* id) {
  if (level < 0 || level >= static_cast<int>(paths.size())) return false;
  Tnline& l = paths[level];
  if (static_cast<int>(l.size()) >= kMaxLevelPaths) return false;
  l.push_back(std::move(path));
  if (id) *id = TPathId{static_cast<uint8_t>(level), static_cast<uint8_t>(l.size() - 1)};
  return true;
}

Talineid AllPathIds(const Tnlayer& paths) {
  Talineid ids;
  for (int level = static_cast<int>(paths.size()) - 1; level >= 0; --level)
    for (size_t i = 0; i < paths[level].size() && i < kMaxLevelPaths; ++i) {
      if (static_cast<int>(ids.size()) >= kMaxSelectedPaths) return ids;
      ids.push_back(TPathId{static_cast<uint8_t>(level), static_cast<uint8_t>(i)});
    }
  return ids;
}

void PruneSelection(const Tnlayer& paths, Talineid& ids, Tnline& copies) {
  Talineid keptIds;
  Tnline keptCopies;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (!PathExists(paths, ids[i]) || IsSelected(keptIds, ids[i])) continue;
    keptIds.push_back(ids[i]);
    keptCopies.push_back(i < copies.size() ? std::move(copies[i]) : Tline());
  }
  ids = std::move(keptIds);
  copies = std::move(keptCopies);
}

bool IsSelected(const Talineid& ids, TPathId id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void ToggleSelected(Talineid& ids, TPathId id) {
  const auto at = std::find(ids.begin(), ids.end(), id);
  if (at != ids.end())
    ids.erase(at);
  else if (static_cast<int>(ids.size()) < kMaxSelectedPaths)
    ids.push_back(id);
}

void DeleteSelectedPaths(Tnlayer& paths, Talineid& ids, Tnline& copies) {
  for (TPathId id : ids)
    if (Tline* path = FindPath(paths, id)) path->clear();
  ids.clear();
  copies.clear();
  CompactPaths(paths);
}

int TotalPathCount(const Tnlayer& paths) {
  int n = 0;
  for (const Tnline& level : paths) n += static_cast<int>(level.size());
  return n;
}

}  // namespace lentora
