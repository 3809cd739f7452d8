// One layer alone over the checkerboard.
#include <gtest/gtest.h>

#include "document/single_layer_view.h"
#include "shared/color_mode.h"

namespace lentora {
namespace {

Document Doc(uint16_t mode, int w, int h) {
  Document d;
  d.ColorMode = mode;
  d.PreviewWidth = w;
  d.PreviewHeight = h;
  d.PreviewScale = kFixedOne;
  return d;
}

// Adds a layer of one colour byte value and one alpha at a full-size place.
void AddLayer(Document& d, int left, int top, int w, int h, uint8_t value, uint8_t alpha) {
  Layer l;
  l.Left = left;
  l.Top = top;
  d.Layers.push_back(l);
  Bitmap pic(w, h, FormatForMode(d.ColorMode));
  pic.Fill(value);
  Bitmap a(w, h, PixelFormat::Bit8);
  a.Fill(alpha);
  d.LayerBitmaps.push_back(std::move(pic));
  d.LayerAlphas.push_back(std::move(a));
  d.LayerCount = static_cast<uint16_t>(d.Layers.size());
}

TEST(SingleLayerView, CheckerboardCells) {
  for (uint16_t mode : {kModeGray, kModeRgb, kModeCmyk}) {
    Document d = Doc(mode, 40, 40);
    Bitmap out, mask;
    ComposeSingleLayerView(d, 5, out, mask);  // no such layer: the bare checkerboard
    const int bpp = out.BytesPerPixel();
    EXPECT_EQ(bpp, mode == kModeGray ? 1 : mode == kModeRgb ? 3 : 4);
    auto at = [&](int x, int y) { return out.ScanLine(y)[x * bpp + bpp - 1]; };
    // The top-left grey square is 7 x 7; then 8-pixel squares alternate.
    EXPECT_EQ(at(0, 0), 200);
    EXPECT_EQ(at(6, 6), 200);
    EXPECT_EQ(at(7, 0), 255);
    EXPECT_EQ(at(14, 6), 255);
    EXPECT_EQ(at(15, 0), 200);
    EXPECT_EQ(at(22, 6), 200);
    EXPECT_EQ(at(0, 7), 255);
    EXPECT_EQ(at(7, 7), 200);
    EXPECT_EQ(at(15, 15), 200);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(mask.ScanLine(y)[x], 255);
  }
}

TEST(SingleLayerView, LayerIsBlendedAtItsPlaceAndClipped) {
  Document d = Doc(kModeRgb, 32, 32);
  AddLayer(d, -4, 30, 10, 10, 0, 255);  // mostly outside: clipped at both edges
  AddLayer(d, 12, 8, 4, 2, 100, 128);
  Bitmap out, mask;
  ComposeSingleLayerView(d, 0, out, mask);
  EXPECT_EQ(out.ScanLine(30)[0], 0);
  EXPECT_EQ(out.ScanLine(31)[5 * 3], 0);
  EXPECT_EQ(out.ScanLine(31)[6 * 3], 200);  // beyond the layer: a grey cell
  EXPECT_EQ(out.ScanLine(29)[0], 255);
  ComposeSingleLayerView(d, 1, out, mask);
  // Grey cell 200 under alpha 128: (200 x 127 + 100 x 128) / 255 = 149.8 -> 150.
  EXPECT_EQ(out.ScanLine(8)[12 * 3], 150);
  // White cell 255: (255 x 127 + 100 x 128) / 255 = 177.2 -> 177.
  EXPECT_EQ(out.ScanLine(8)[15 * 3], 177);
  EXPECT_EQ(out.ScanLine(8)[16 * 3], 255);
  EXPECT_EQ(mask.ScanLine(8)[12], 255);
}

TEST(SingleLayerView, PlacedInPreviewPixels) {
  Document d = Doc(kModeGray, 20, 20);
  d.PreviewScale = 7500;             // 0.75
  AddLayer(d, 10, 3, 2, 2, 0, 255);  // 7.5 -> 8 (ties to even), 2.25 -> 2
  Bitmap out, mask;
  ComposeSingleLayerView(d, 0, out, mask);
  EXPECT_EQ(out.ScanLine(2)[8], 0);
  EXPECT_EQ(out.ScanLine(2)[7], 255);
  EXPECT_NE(out.ScanLine(1)[8], 0);
}

TEST(SingleLayerView, TransparentLayerLeavesTheBoard) {
  Document d = Doc(kModeCmyk, 16, 16);
  AddLayer(d, 0, 0, 16, 16, 0, 0);
  Bitmap out, mask;
  ComposeSingleLayerView(d, 0, out, mask);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(out.ScanLine(y)[4 * x], IsCheckerCell(x, y) ? 200 : 255);
}

}  // namespace
}  // namespace lentora
