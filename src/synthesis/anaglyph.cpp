/*
 * Turns two rendered preview views into a red/cyan anaglyph. AnaglyphFromViewFiles loads views 2
 * and 6 from the work folder. ComposeAnaglyph then greys copies of both through BitmapToGray and
 * GreyOf, and writes the view-2 grey into the red byte of the view-6 grey.
 */
#include "synthesis/anaglyph.h"

#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "shared/color_mode.h"
#include "shared/work_files.h"

namespace lentora {

uint8_t GreyOf(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint8_t>(Round((0.30 * r + 0.59 * g) + 0.11 * b));
}

void BitmapToGray(Bitmap& bmp) {
  if (bmp.Format() != PixelFormat::Bit24)
    throw PlatformError("Only a 24-bit picture can be turned grey.");
  for (int y = 0; y < bmp.Height(); ++y) {
    uint8_t* p = bmp.ScanLine(y);
    // Pixels are stored blue, green, red, so p[2] is red. Writing the grey into all three bytes
    // keeps the pixel grey.
    for (int x = 0; x < bmp.Width(); ++x, p += 3) p[0] = p[1] = p[2] = GreyOf(p[2], p[1], p[0]);
  }
}

Bitmap ComposeAnaglyph(const Bitmap& view2, const Bitmap& view6) {
  if (view2.Format() != PixelFormat::Bit24 || view6.Format() != PixelFormat::Bit24)
    throw PlatformError("The anaglyph needs 24-bit views.");
  if (view2.Width() != view6.Width() || view2.Height() != view6.Height())
    throw PlatformError("Views 2 and 6 differ in size; preview again.");
  // Both are copies, so the caller's views stay unchanged. Out starts as view 6, so after greying,
  // its green and blue already hold view 6's grey.
  Bitmap left = view2, out = view6;
  BitmapToGray(out);
  BitmapToGray(left);
  for (int y = 0; y < out.Height(); ++y) {
    uint8_t* o = out.ScanLine(y);
    const uint8_t* l = left.ScanLine(y);
    for (int x = 0; x < out.Width(); ++x) o[3 * x + 2] = l[3 * x + 2];  // red is the third byte
  }
  return out;
}

Bitmap AnaglyphFromViewFiles(const std::string& workDir, uint16_t colorMode) {
  if (!IsRenderedMode(colorMode))
    throw PlatformError("This document has no views to combine (colour mode " +
                        std::to_string(colorMode) + ").");
  auto name = [&](int k) {
    return colorMode == kModeRgb ? ViewFile(workDir, k) : ViewDisplayFile(workDir, k);
  };
  const Bitmap view2 = LoadBmp(name(2));
  const Bitmap view6 = LoadBmp(name(6));
  return ComposeAnaglyph(view2, view6);
}

std::string AnaglyphFileName(const std::string& psdFileName) {
  // For example, "a.psd" gives "a_zefa.bmp". A name shorter than four characters is dropped whole,
  // which leaves "_zefa.bmp".
  const size_t keep = psdFileName.size() >= 4 ? psdFileName.size() - 4 : 0;
  return psdFileName.substr(0, keep) + "_zefa.bmp";
}

}  // namespace lentora
