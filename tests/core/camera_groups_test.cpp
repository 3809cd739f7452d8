#include <gtest/gtest.h>

#include "synthesis/camera_groups.h"

namespace lentora {
namespace {

std::vector<Layer> WithKinds(const std::vector<int>& kinds) {
  std::vector<Layer> layers(kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) layers[i].Kind = static_cast<uint8_t>(kinds[i]);
  return layers;
}

TEST(CameraGroups, MemberPerViewByGroupSize) {
  struct Case {
    int n, step;
    std::array<int, 7> members;
  } cases[] = {
      {1, 1429, {0, 0, 0, 0, 0, 0, 0}},     {2, 2857, {0, 0, 0, 1, 1, 1, 1}},
      {3, 4286, {0, 0, 1, 1, 2, 2, 2}},     {4, 5714, {0, 1, 1, 2, 2, 3, 3}},
      {5, 7143, {0, 1, 2, 2, 3, 4, 4}},     {6, 8571, {0, 1, 2, 3, 4, 5, 5}},
      {7, 10000, {0, 1, 2, 3, 4, 5, 6}},    {8, 11429, {1, 2, 3, 4, 5, 6, 7}},
      {14, 20000, {1, 3, 5, 7, 9, 11, 13}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GroupStep(c.n), c.step) << c.n;
    // Through the table too: group 1 with members at layer indices 0..n-1 on top of one
    // ungrouped layer, so member m is layer m + 1.
    std::vector<int> kinds(1, 0);
    kinds.insert(kinds.end(), c.n, 1);
    const CameraGroups t = BuildCameraGroups(WithKinds(kinds), static_cast<int>(kinds.size()));
    for (int j = 0; j < 7; ++j) {
      EXPECT_EQ(GroupMemberForView(c.n, j), c.members[j]) << "n " << c.n << " view " << j + 1;
      EXPECT_EQ(t.GroupViewLayers[0][j], c.members[j] + 1) << "n " << c.n << " view " << j + 1;
    }
  }
  // Every group size picks a real member, and view 7 the topmost.
  for (int n = 1; n <= 300; ++n) {
    for (int j = 0; j < 7; ++j) {
      EXPECT_GE(GroupMemberForView(n, j), 0);
      EXPECT_LT(GroupMemberForView(n, j), n);
    }
    EXPECT_EQ(GroupMemberForView(n, 6), n - 1) << n;
  }
}

TEST(CameraGroups, TableFollowsTheKinds) {
  // No group layers: both arrays empty; drawn-depth kinds never count.
  CameraGroups none = BuildCameraGroups(WithKinds({0, 100, 255, 0}), 4);
  EXPECT_TRUE(none.GroupMemberLayers.empty());
  EXPECT_TRUE(none.GroupViewLayers.empty());

  // Groups 2 and 5 only: five entries, 1, 3 and 4 empty with zero view entries.
  const std::vector<Layer> layers = WithKinds({5, 2, 0, 100, 5, 2, 255, 5, 0, 5});
  const CameraGroups t = BuildCameraGroups(layers, 10);
  ASSERT_EQ(t.GroupMemberLayers.size(), 5u);
  ASSERT_EQ(t.GroupViewLayers.size(), 5u);
  for (int g : {1, 3, 4}) {
    EXPECT_TRUE(t.GroupMemberLayers[g - 1].empty());
    EXPECT_EQ(t.GroupViewLayers[g - 1], (std::array<int, 7>{}));
  }
  EXPECT_EQ(t.GroupMemberLayers[1], (std::vector<int>{1, 5}));
  EXPECT_EQ(t.GroupMemberLayers[4], (std::vector<int>{0, 4, 7, 9}));
  EXPECT_EQ(t.GroupViewLayers[1], (std::array<int, 7>{1, 1, 1, 5, 5, 5, 5}));
  EXPECT_TRUE(t.ShowsInView(2, 5, 6));
  EXPECT_FALSE(t.ShowsInView(2, 1, 6));
  EXPECT_FALSE(t.ShowsInView(6, 0, 0));  // a group the table does not know is never shown

  // Members at layers 4, 7 and 9: 4 in views 1-2, 7 in views 3-4, 9 in views 5-7.
  const CameraGroups three = BuildCameraGroups(WithKinds({0, 0, 0, 0, 3, 0, 0, 3, 0, 3}), 10);
  EXPECT_EQ(three.GroupViewLayers[2], (std::array<int, 7>{4, 4, 7, 7, 9, 9, 9}));

  // Building twice gives the same table.
  const CameraGroups again = BuildCameraGroups(layers, 10);
  EXPECT_EQ(again.GroupMemberLayers, t.GroupMemberLayers);
  EXPECT_EQ(again.GroupViewLayers, t.GroupViewLayers);
}

TEST(CameraGroups, MembersBeyondTheFirst256LayersAreKept) {
  std::vector<int> kinds(300, 0);
  kinds[100] = kinds[299] = 1;
  const CameraGroups t = BuildCameraGroups(WithKinds(kinds), 300);
  EXPECT_EQ(t.GroupMemberLayers[0], (std::vector<int>{100, 299}));
  EXPECT_EQ(t.GroupViewLayers[0], (std::array<int, 7>{100, 100, 100, 299, 299, 299, 299}));
}

}  // namespace
}  // namespace lentora
