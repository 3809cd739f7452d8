#include "editor/level_moves.h"

#include <algorithm>

#include "editor/path_editor_state.h"
#include "editor/path_model.h"

namespace lentora {

namespace {

// A path on its way through a move, with the selection entry that names it (-1 for none).
struct Tracked {
  DepthPath points;
  int entry = -1;
};

}  // namespace

int MoveSelectedPaths(LayerPaths& paths, PathIds& ids, LevelPaths& copies, int step) {
  PruneSelection(paths, ids, copies);
  const int levels = static_cast<int>(paths.size());
  std::vector<std::vector<Tracked>> work(levels);
  for (int l = 0; l < levels; ++l)
    for (DepthPath& p : paths[l]) work[l].push_back(Tracked{std::move(p), -1});

  std::vector<int> count(levels);
  for (int l = 0; l < levels; ++l) count[l] = static_cast<int>(work[l].size());
  std::vector<std::vector<Tracked>> appended(levels);
  std::vector<bool> movedOut(ids.size(), false);
  int refusals = 0;
  for (size_t e = 0; e < ids.size(); ++e) {
    const int from = ids[e].level;
    int to = from + step;
    if (to < 0 || to >= levels) {
      to = std::clamp(to, 0, levels - 1);
      ++refusals;
    }
    // Moving within its own level never adds a path there; another level may be full.
    if (to != from && count[to] >= kMaxLevelPaths) {
      work[from][ids[e].index].entry = static_cast<int>(e);
      continue;
    }
    if (to != from) {
      ++count[to];
      --count[from];
    }
    Tracked& source = work[from][ids[e].index];
    appended[to].push_back(Tracked{std::move(source.points), static_cast<int>(e)});
    source.points.clear();
    movedOut[e] = true;
  }

  // Compact: the sources are empty now, and every other short path goes too.
  std::vector<std::vector<int>> entryAt(levels);  // entry of each kept path, by new index
  for (int l = 0; l < levels; ++l) {
    paths[l].clear();
    for (auto* list : {&work[l], &appended[l]})
      for (Tracked& t : *list) {
        if (t.points.size() <= 2) continue;
        paths[l].push_back(std::move(t.points));
        entryAt[l].push_back(t.entry);
      }
  }

  // Rename the selection. Entries that stayed keep naming their path; the moved paths of a
  // level are named from the level's end backwards, in selection order.
  PathIds renamed;
  std::vector<PathId> newId(ids.size(), PathId{});
  std::vector<bool> alive(ids.size(), false);
  for (int l = 0; l < levels; ++l) {
    std::vector<int> movedIndices;  // new indices of the moved paths, ascending
    std::vector<int> movedEntries;  // their entries in selection order
    for (size_t i = 0; i < entryAt[l].size(); ++i) {
      const int e = entryAt[l][i];
      if (e < 0) continue;
      if (movedOut[e]) {
        movedIndices.push_back(static_cast<int>(i));
        movedEntries.push_back(e);
      } else {
        newId[e] = PathId{static_cast<uint8_t>(l), static_cast<uint8_t>(i)};
        alive[e] = true;
      }
    }
    std::sort(movedEntries.begin(), movedEntries.end());
    for (size_t k = 0; k < movedEntries.size(); ++k) {
      const int index = movedIndices[movedIndices.size() - 1 - k];
      newId[movedEntries[k]] = PathId{static_cast<uint8_t>(l), static_cast<uint8_t>(index)};
      alive[movedEntries[k]] = true;
    }
  }
  for (size_t e = 0; e < ids.size(); ++e)
    if (alive[e]) renamed.push_back(newId[e]);
  ids = std::move(renamed);
  copies = CopySelectedPaths(paths, ids);
  return refusals;
}

bool DeleteLastPath(LayerPaths& paths, int level) {
  if (level < 0 || level >= static_cast<int>(paths.size()) || paths[level].empty()) return false;
  paths[level].pop_back();
  return true;
}

void ClearLevel(LayerPaths& paths, int level) {
  if (level >= 0 && level < static_cast<int>(paths.size())) paths[level].clear();
}

}  // namespace lentora
