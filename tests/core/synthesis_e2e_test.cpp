// From a PSD made by another program, through the real reader, to full-size views: views 1, 4
// and 7 against the per-pixel reference blend of the reader's layer files at positions worked out
// here, and the centre view against ImageMagick's own flattening of the same file.
#include <gtest/gtest.h>

#include <cstdlib>

#include "document/psd_reader.h"
#include "synthesis/camera_groups.h"
#include "synthesis/depth_map.h"
#include "synthesis/depth_views.h"
#include "synthesis/layer_shift.h"
#include "synthesis/view_composite.h"
#include "synthesis_fixture.h"
#include "test_support.h"

namespace lentora {
namespace {

struct Fixture {
  const char* file;
  uint16_t mode;
  const char* imageMagickFormat;  // raw pixel format of `convert ... -flatten`
};

class SynthesisFromPsd : public ::testing::TestWithParam<Fixture> {};

TEST_P(SynthesisFromPsd, FullSizeViewsMatchAnIndependentComposite) {
  const Fixture& fx = GetParam();
  test::TempDir dir;
  Document doc;
  doc.WorkDir = dir.Path();
  ReadPsdFile(test::DataFile(fx.file), dir.Path(), doc);
  ASSERT_EQ(doc.ColorMode, fx.mode);
  ASSERT_GE(doc.LayerCount, 2);
  const CameraGroups groups = BuildCameraGroups(doc.Layers, doc.LayerCount);
  // Offsets around the bottom layer, at depth 1.5: layer i moves (25 i - 10) x (v - 4) / 4.
  std::vector<int32_t> offsets;
  for (int i = 0; i < doc.LayerCount; ++i) offsets.push_back(25 * i - 10);
  const Fixed depth = 15000;
  const PixelFormat f = FormatForMode(doc.ColorMode);
  std::vector<Bitmap> views;
  for (int view : {1, 4, 7}) {
    ViewRequest r;
    r.ViewIndex = view - 1;
    r.LayerX = ComputeLayerX(doc.Layers, doc.LayerCount, offsets, offsets[0], view - 1, kCenterView,
                             depth);
    Bitmap got, gotMask;
    ASSERT_TRUE(ComposeView(doc, groups, r, ComposeSize::Full, got, gotMask));

    Bitmap want = test::Filled(doc.ImageWidth, doc.ImageHeight, f, 255);
    Bitmap wantMask = test::Filled(doc.ImageWidth, doc.ImageHeight, PixelFormat::Bit8, 0);
    for (int i = 0; i < doc.LayerCount; ++i) {
      const double shift = (offsets[i] - offsets[0]) * (view - 4) / 6.0 * 1.5;
      const int64_t left = doc.Layers[i].Left + static_cast<int64_t>(std::nearbyint(shift));
      test::ReferenceBlend(want, wantMask, LoadBmp(LayerFile(doc.WorkDir, i + 1)),
                           LoadBmp(LayerAlphaFile(doc.WorkDir, i + 1)), left, doc.Layers[i].Top);
    }
    EXPECT_TRUE(test::SamePixels(got, want)) << fx.file << " view " << view;
    EXPECT_TRUE(test::SamePixels(gotMask, wantMask)) << fx.file << " view " << view;
    views.push_back(got);
    if (view != 4) continue;

    // ImageMagick flattens the layers over white at their own positions: the centre view.
    int status = -1;
    const std::string raw = dir.File("flat.raw");
    test::RunCommand("convert '" + test::DataFile(fx.file) + "' -delete 0 -background white " +
                         "-flatten -depth 8 " + fx.imageMagickFormat + ":'" + raw + "'",
                     &status);
    ASSERT_EQ(status, 0);
    const std::vector<uint8_t> flat = test::ReadAll(raw);
    const int bpp = got.BytesPerPixel();
    ASSERT_EQ(flat.size(), static_cast<size_t>(doc.ImageWidth) * doc.ImageHeight * bpp);
    int worst = 0;
    for (int y = 0; y < got.Height(); ++y)
      for (int x = 0; x < got.Width(); ++x)
        for (int b = 0; b < bpp; ++b) {
          const uint8_t ours = got.ScanLine(y)[x * bpp + (bpp == 3 ? 2 - b : b)];  // B, G, R
          uint8_t theirs = flat[(static_cast<size_t>(y) * got.Width() + x) * bpp + b];
          if (fx.mode == kModeCmyk) theirs = static_cast<uint8_t>(255 - theirs);  // ink
          worst = std::max(worst, std::abs(ours - theirs));
        }
    EXPECT_LE(worst, 1) << fx.file << ": rounding is the only difference allowed";
  }
  // The layers really moved between the views.
  EXPECT_FALSE(test::SamePixels(views[0], views[1]));
  EXPECT_FALSE(test::SamePixels(views[2], views[1]));

  // Given drawn depth, the top layer still sits exactly where it did in the centre view (its
  // centre-view file is the undisplaced layer, placed its margin further left), at both sizes.
  const int top = doc.LayerCount - 1;
  Layer& drawn = doc.Layers[top];
  drawn.Depth = 10000;
  drawn.Smooth = 2;
  drawn.BaseLevel = 7;
  LayerPaths paths(kDepthLevels);
  paths[1].push_back({{0, 0}, {30, 2}, {25, 20}, {3, 18}});
  ViewRequest centre;
  centre.ViewIndex = 3;
  centre.LayerX =
      ComputeLayerX(doc.Layers, doc.LayerCount, offsets, offsets[0], 3, kCenterView, depth);
  for (ComposeSize size : {ComposeSize::Full, ComposeSize::Preview}) {
    Bitmap plain, plainMask, deep, deepMask;
    drawn.Kind = kKindOrdinary;
    ComposeView(doc, groups, centre, size, plain, plainMask);
    drawn.Kind = kKindDrawnCurrent;
    ASSERT_TRUE(BuildDepthLayerViews(doc, drawn, paths, top + 1, depth));
    ComposeView(doc, groups, centre, size, deep, deepMask);
    EXPECT_TRUE(test::SamePixels(plain, deep)) << fx.file;
    EXPECT_TRUE(test::SamePixels(plainMask, deepMask)) << fx.file;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryColourMode, SynthesisFromPsd,
                         ::testing::Values(Fixture{"im_gray_rle.psd", kModeGray, "gray"},
                                           Fixture{"im_rgb_raw.psd", kModeRgb, "rgb"},
                                           Fixture{"im_cmyk_rle.psd", kModeCmyk, "cmyk"}));

}  // namespace
}  // namespace lentora
