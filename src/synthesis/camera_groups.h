// Camera groups: the layers that the PSD puts into one layer group act as camera views or flip
// frames, and each of the seven views shows exactly one member, chosen by the view's place in
// the row of views. The table is rebuilt from the layer kinds before a preview composes; the
// composite asks it which member a view shows.
//
// Layer indices are kept as plain ints, so members beyond the 256th layer are handled like any
// other.
#pragma once

#include <array>
#include <vector>

#include "shared/document.h"
#include "shared/layer.h"

namespace lentora {

struct CameraGroups {
  // At index g - 1 for group number g: the member layer indices, bottom layer first.
  std::vector<std::vector<int>> GroupMemberLayers;
  // At index g - 1: for each view index 0..6 the layer index that view shows (0 for a group
  // without members).
  std::vector<std::array<int, kViewCount>> GroupViewLayers;

  // True when layer index layer, a member of group g, is the one shown in view viewIndex.
  bool ShowsInView(int g, int layer, int viewIndex) const;
};

// The group step of a group of n members: Round(n x 10000 / 7).
int GroupStep(int memberCount);

// The member number (0 = bottom member) that view index j shows in a group of n members.
int GroupMemberForView(int memberCount, int viewIndex);

// Builds the table from the kinds of the first layerCount layers (the work of RebuildCameraGroups).
CameraGroups BuildCameraGroups(const std::vector<Layer>& layers, int layerCount);

}  // namespace lentora
