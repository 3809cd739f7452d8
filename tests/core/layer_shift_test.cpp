#include <gtest/gtest.h>

#include "platform/errors.h"
#include "shared/document.h"
#include "synthesis/layer_shift.h"

namespace lentora {
namespace {

TEST(LayerShift, FollowsTheViewRule) {
  struct Case {
    int32_t left, offset, focus;
    int view;
    Fixed depth;
    int64_t want;
  } cases[] = {
      {10, 60, 0, 4, 10000, 10},   // the centre view never moves a layer
      {10, 60, 0, 1, 10000, -20},  // 60 x -3 / 6 = -30
      {10, 60, 0, 7, 10000, 40},   //
      {0, 60, 20, 7, 10000, 20},   // counted from the focus offset
      {0, 1, 0, 7, 10000, 0},      // 0.5 rounds to the even 0
      {0, 3, 0, 7, 10000, 2},      // 1.5 rounds to 2
      {0, 5, 0, 7, 10000, 2},      // 2.5 rounds to 2
      {0, -1, 0, 7, 10000, 0},     // -0.5 rounds to 0
      {0, 60, 0, 7, 20000, 60},    // depth 2.0
      {0, 60, 0, 7, 0, 0},         // depth 0: nothing moves
      {0, 60, 0, 7, -10000, -30},  // a negative depth turns the direction round
      {5, 7, 0, 5, 15000, 7},      // 7 / 6 x 1.5 = 1.75 -> 2
      {0, 2147483647, -2147483647, 7, 10000, 2147483647},  // no overflow in the product
      // A depth typed as 1E300 saturates in fixed point and keeps the layer far away.
      {3, 2147483647, -2147483647, 7, INT64_MAX, 4000000000000000003},
      {3, 2147483647, -2147483647, 1, INT64_MAX, -3999999999999999997},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LayerShiftX(c.left, c.offset, c.focus, c.view, kCenterView, c.depth), c.want)
        << c.offset << " " << c.focus << " view " << c.view;
}

TEST(LayerShift, ComputesEveryLayerOfAView) {
  std::vector<Layer> layers(3);
  layers[0].Left = 0;
  layers[1].Left = 100;
  layers[2].Left = -5;
  const std::vector<int32_t> offsets = {-60, 0, 120};
  // View index 0 is view 1, factor -3: offsets -60, 0, 120 around focus 0 move by 30, 0, -60.
  EXPECT_EQ(ComputeLayerX(layers, 3, offsets, 0, 0, kCenterView, 10000),
            (std::vector<int64_t>{30, 100, -65}));
  EXPECT_EQ(ComputeLayerX(layers, 3, offsets, 0, 3, kCenterView, 10000),
            (std::vector<int64_t>{0, 100, -5}));
  EXPECT_THROW(ComputeLayerX(layers, 4, offsets, 0, 0, kCenterView, 10000), PlatformError);
}

}  // namespace
}  // namespace lentora
