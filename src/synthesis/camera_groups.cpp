/*
 * Builds and queries the table of which member layer each of the seven views shows in each camera
 * group. BuildCameraGroups collects each group's members in layer order and picks one member per
 * view through GroupMemberForView, whose spacing comes from GroupStep. ShowsInView answers lookups
 * from that table.
 */
#include "synthesis/camera_groups.h"

#include <algorithm>

#include "platform/rounding.h"

namespace lentora {

bool CameraGroups::ShowsInView(int g, int layer, int viewIndex) const {
  if (g < 1 || static_cast<size_t>(g) > GroupViewLayers.size()) return false;
  if (viewIndex < 0 || viewIndex >= kViewCount) return false;
  return GroupViewLayers[g - 1][viewIndex] == layer;
}

int GroupStep(int memberCount) {
  return static_cast<int>(RoundDiv(int64_t{memberCount} * 10000, 7));
}

int GroupMemberForView(int memberCount, int viewIndex) {
  // For example, with n = 3 the step is 4286, so views 0..6 give at = 4286, 8572, ..., 30002 and
  // members 0, 0, 1, 1, 2, 2, 2. The last view always lands on the top member.
  const int64_t at = int64_t{viewIndex + 1} * GroupStep(memberCount);
  // A memberCount of zero or less, or a negative view index, ends here.
  if (at <= 0) return 0;
  // at >= 1429 whenever it is positive, so the numerator is never negative.
  return static_cast<int>((at - 1000) / 10000);
}

CameraGroups BuildCameraGroups(const std::vector<Layer>& layers, int layerCount) {
  CameraGroups t;
  const int count = std::clamp(layerCount, 0, static_cast<int>(layers.size()));
  int largest = 0;
  for (int i = 0; i < count; ++i)
    if (IsGroupKind(layers[i].Kind)) largest = std::max(largest, int{layers[i].Kind});
  t.GroupMemberLayers.resize(largest);
  // A group number below the largest that has no members keeps an all-zero row.
  t.GroupViewLayers.assign(largest, std::array<int, kViewCount>{});
  for (int i = 0; i < count; ++i)
    if (IsGroupKind(layers[i].Kind)) t.GroupMemberLayers[layers[i].Kind - 1].push_back(i);
  for (int g = 0; g < largest; ++g) {
    const auto& members = t.GroupMemberLayers[g];
    const int n = static_cast<int>(members.size());
    if (n == 0) continue;
    for (int j = 0; j < kViewCount; ++j)
      t.GroupViewLayers[g][j] = members[GroupMemberForView(n, j)];
  }
  return t;
}

}  // namespace lentora
