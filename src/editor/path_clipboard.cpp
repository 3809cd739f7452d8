/*
 * Copies, cuts and pastes selected paths through the editor's clipboard, which PathClipboard
 * reaches by reference to a paths list and a level list kept in step, one entry each per copied
 * path.
 */
#include "editor/path_clipboard.h"

#include "editor/path_model.h"

namespace lentora {

void CopyPathsToClipboard(const LayerPaths& paths, const PathIds& ids, PathClipboard clip) {
  clip.Paths.clear();
  clip.Levels.clear();
  for (PathId id : ids) {
    const DepthPath* path = FindPath(paths, id);
    // Names of missing paths are skipped, and copying stops adding once kMaxSelectedPaths entries
    // are held.
    if (!path || static_cast<int>(clip.Paths.size()) >= kMaxSelectedPaths) continue;
    clip.Paths.push_back(*path);
    clip.Levels.push_back(id.level);
  }
}

void CutPathsToClipboard(LayerPaths& paths, PathIds& ids, LevelPaths& copies, PathClipboard clip) {
  // The copy must come first: deleting empties ids, leaving nothing to copy.
  CopyPathsToClipboard(paths, ids, clip);
  DeleteSelectedPaths(paths, ids, copies);
}

PathIds PastePathsFromClipboard(LayerPaths& paths, const LevelPaths& clipPaths,
                                const std::vector<uint8_t>& clipLevels) {
  PathIds pasted;
  for (size_t i = 0; i < clipPaths.size() && i < clipLevels.size(); ++i) {
    PathId id;
    // AppendPath hands back the new name (level, last index), so the result names exactly the
    // pasted paths.
    if (AppendPath(paths, clipLevels[i], clipPaths[i], &id)) pasted.push_back(id);
  }
  return pasted;
}

}  // namespace lentora
