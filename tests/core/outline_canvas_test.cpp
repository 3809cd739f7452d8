// Not-XOR outlines on the shown picture, the free-transform frame and box, and the mapping from
// the picture control to preview pixels.
#include <gtest/gtest.h>

#include "editor/outline_canvas.h"
#include "editor/screen_mapping.h"

namespace lentora {
namespace {

// A fixed-seed linear congruential generator fills every byte, three per pixel, with bits 16 and
// up of its state, so each run gets the same noise.
QImage Noise(int w, int h) {
  QImage img(w, h, QImage::Format_BGR888);
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 3 * w; ++x) {
      seed = seed * 1103515245u + 12345u;
      img.scanLine(y)[x] = static_cast<uint8_t>(seed >> 16);
    }
  return img;
}

TEST(OutlineCanvas, DrawingEveryFigureTwiceRestoresThePicture) {
  // Each figure inverts the pixels it covers in a way that undoes itself, so drawing the same
  // figures again with a new canvas must restore every byte, for each pen width.
  for (int pen : {0, 1, 3, 6}) {
    SCOPED_TRACE(pen);
    QImage img = Noise(120, 90);
    const QImage before = img.copy();
    const DepthPath path{{10, 10}, {100, 20}, {50, 80}, {60, 15}, {5, 70}};  // crosses itself
    for (int pass = 0; pass < 2; ++pass) {
      OutlineCanvas c(img, pen);
      c.Polygon(path);
      c.Polyline(path);
      c.Line({0, 0}, {119, 89});
      c.Square({60, 45}, pen);
      c.Ellipse(30, 30, 50, 50);
      if (pass == 0) {
        // The first pass must change something, or the restore check would pass with nothing
        // drawn.
        EXPECT_NE(img, before);
      }
    }
    EXPECT_EQ(img, before);
  }
}

TEST(OutlineCanvas, TheFrameDrawnTwiceIsGoneAndAGreyPictureIsMadePaintable) {
  QImage img = Noise(100, 80).convertToFormat(QImage::Format_Grayscale8);
  const LevelPaths copies{{{20, 20}, {70, 25}, {40, 60}}};
  const XformBox box = *CalcSelectionBounds(copies);
  // The grey picture is turned into 24-bit BGR before the frame is drawn; grey24 is the same
  // conversion, so the second draw must return exactly to it.
  DrawTransformFrame(img, copies, box, 2);
  EXPECT_EQ(img.format(), QImage::Format_BGR888);
  const QImage grey24 = Noise(100, 80)
                            .convertToFormat(QImage::Format_Grayscale8)
                            .convertToFormat(QImage::Format_BGR888);
  EXPECT_NE(img, grey24);
  DrawTransformFrame(img, copies, box, 2);
  EXPECT_EQ(img, grey24);
}

TEST(OutlineCanvas, MaskSquareAndsThePenIntoThePicture) {
  QImage img(20, 20, QImage::Format_BGR888);
  img.fill(QColor(200, 200, 200));
  {
    OutlineCanvas c(img, 1);
    // Inside the white brush the AND keeps the picture; on the outline two pixels left of the
    // centre, green 128 AND 200 leaves 128 with red and blue cleared; far pixels stay.
    c.MaskSquare({10, 10}, 1);
  }
  EXPECT_EQ(img.pixelColor(10, 10), QColor(200, 200, 200));   // white brush: unchanged inside
  EXPECT_EQ(img.pixelColor(8, 10), QColor(0, 128 & 200, 0));  // outline: green AND picture
  EXPECT_EQ(img.pixelColor(2, 2), QColor(200, 200, 200));
}

TEST(SelectionBounds, SmallestBoxOfEveryCopyWithItsCentreRoundedToEven) {
  const LevelPaths copies{{{3, 10}, {6, 4}}, {{5, 7}, {4, 13}}};
  // The box spans every vertex of every copy, x 3 to 6 and y 4 to 13, and its centre is each
  // midpoint rounded half to even.
  const XformBox b = *CalcSelectionBounds(copies);
  EXPECT_EQ(b, (XformBox{3, 4, 6, 13, 4, 8}));  // 4.5 -> 4, 8.5 -> 8
  const XformBox odd = *CalcSelectionBounds({{{-3, 1}, {0, 6}}});
  EXPECT_EQ(odd.CenterX, -2);  // -1.5 -> -2
  EXPECT_EQ(odd.CenterY, 4);   // 3.5 -> 4
  EXPECT_FALSE(CalcSelectionBounds({}));
  EXPECT_FALSE(CalcSelectionBounds({{}, {{1, 1}}}));  // first copy without a vertex
}

TEST(ScreenMapping, FitsThePreviewIntoTheControlLikeAProportionalStretch) {
  struct Case {
    int cw, ch, pw, ph;
    Fixed zoom, offX, offY;
  };
  // Zoom is preview pixels per control pixel in fixed point, with 10000 as 1.0, and offsets are
  // control pixels in the same scale: in the second case the height decides, 900 / 600 = 1.5, the
  // picture takes 800 of 1000 across, and 100 is left on each side, stored as 1000000.
  const Case cases[] = {
      {800, 600, 1200, 900, 15000, 0, 0},         // same proportions: fits the width
      {1000, 600, 1200, 900, 15000, 1000000, 0},  // margin 100 left and right
      {800, 700, 1200, 900, 15000, 0, 500000},    // margin 50 above and below
      {300, 300, 200, 100, 6667, 0, 750037},      // 0.6667; (300 - 149.99250037) / 2
  };
  for (const Case& c : cases) {
    const std::optional<ScreenMapping> m = FitMapping(c.cw, c.ch, c.pw, c.ph);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Zoom, c.zoom);
    EXPECT_EQ(m->OffsetX, c.offX);
    EXPECT_EQ(m->OffsetY, c.offY);
  }
  // A zero control or preview size gives no mapping.
  EXPECT_FALSE(FitMapping(0, 600, 1200, 900));
  EXPECT_FALSE(FitMapping(800, 600, 1200, 0));
}

TEST(ScreenMapping, MapsControlPointsToPreviewPixelsTruncating) {
  const ScreenMapping m{15000, 1000000, 0};  // zoom 1.5, 100 pixels left margin
  // A control point maps to (x - OffsetX) times Zoom and y times Zoom, truncated toward zero: x =
  // 900 gives 800 x 1.5 = 1200.
  EXPECT_EQ(ScreenToPicture(100, 0, m), (PicturePoint{0, 0}));
  EXPECT_EQ(ScreenToPicture(101, 1, m), (PicturePoint{1, 1}));  // 1.5 -> 1
  EXPECT_EQ(ScreenToPicture(99, 3, m), (PicturePoint{-1, 4}));  // -1.5 -> -1, 4.5 -> 4
  EXPECT_EQ(ScreenToPicture(900, 600, m), (PicturePoint{1200, 900}));
}

TEST(ScreenMapping, RubberBandSnapsWithinEightPixelsOfTopAndBottom) {
  // A y within 8 of either edge, or above the top, snaps to that edge: 8 goes to 0 and 592 to 600,
  // while 9 and 591 stay.
  EXPECT_EQ(SnapRubberY(0, 600), 0);
  EXPECT_EQ(SnapRubberY(8, 600), 0);
  EXPECT_EQ(SnapRubberY(9, 600), 9);
  EXPECT_EQ(SnapRubberY(591, 600), 591);
  EXPECT_EQ(SnapRubberY(592, 600), 600);
  EXPECT_EQ(SnapRubberY(-5, 600), 0);
}

}  // namespace
}  // namespace lentora
