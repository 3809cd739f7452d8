#include "editor/path_clipboard.h"

#include "editor/path_model.h"

namespace lentora {

void CopyPathsToClipboard(const Tnlayer& paths, const Talineid& ids, PathClipboard clip) {
  clip.Paths.clear();
  clip.Levels.clear();
  for (TPathId id : ids) {
    const Tline* path = FindPath(paths, id);
    if (!path || static_cast<int>(clip.Paths.size()) >= kMaxSelectedPaths) continue;
    clip.Paths.push_back(*path);
    clip.Levels.push_back(id.level);
  }
}

void CutPathsToClipboard(Tnlayer& paths, Talineid& ids, Tnline& copies, PathClipboard clip) {
  CopyPathsToClipboard(paths, ids, clip);
  DeleteSelectedPaths(paths, ids, copies);
}

Talineid PastePathsFromClipboard(Tnlayer& paths, const Tnline& clipPaths,
                                 const std::vector<uint8_t>& clipLevels) {
  Talineid pasted;
  for (size_t i = 0; i < clipPaths.size() && i < clipLevels.size(); ++i) {
    TPathId id;
    if (AppendPath(paths, clipLevels[i], clipPaths[i], &id)) pasted.push_back(id);
  }
  return pasted;
}

}  // namespace lentora
