// The dot mask for a sheet of dot lenses: two staggered rectangular grids of black discs on a
// white 8-bit picture, sized in centimetres for an output resolution and two lens pitches (lines
// per inch across and down), saved as a BMP whose header carries the output resolution.
//
// Grid A has a disc at (Round(c x px), Round(r x py)) for every column c and row r, grid B at
// (Round((c + 0.5) x px), Round((r + 0.5) x py)), where px and py are the pitches in pixels kept
// to six decimals. Each disc fills the D x D box from its corner (D = Trunc(0.7 x px)): a circle
// touching all four sides of the box. Discs reaching past the picture are clipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "shared/fixed_point.h"

namespace lentora {

struct DotMaskGeometry {
  int64_t NX = 0, NY = 0;  // lenses across and down
  int32_t W = 0, H = 0;    // picture size
  int64_t PX = 0, PY = 0;  // pitches in pixels x 1,000,000
  int32_t D = 0;           // disc diameter
  int32_t Columns = 0, Rows = 0;
  std::vector<int32_t> LeftA, LeftB;  // per column
  std::vector<int32_t> TopA, TopB;    // per row
};

// The mask's sheet: its size, the output resolution and the lens pitches, all in fixed point.
struct DotMaskSheet {
  Fixed WidthCm = 0, HeightCm = 0;
  Fixed Dpi = 0;
  Fixed XLpi = 0, YLpi = 0;  // lenses per inch across and down
};

// Raises a PlatformError for a zero or negative resolution or pitch
// and for a picture that would be empty or too large.
DotMaskGeometry ComputeDotMask(const DotMaskSheet& sheet);

// The mask picture: 8-bit, white (255) with black (0) discs, grid A first, then grid B.
Bitmap DrawDotMask(const DotMaskGeometry& g);

// Sets the resolution of an existing BMP file in place: biXPelsPerMeter and biYPelsPerMeter
// become Round(dpi x 100 / 2.5406); every other byte stays.
void SetBmpDpi(const std::string& fileName, double dpi);

// Computes, draws and saves the mask (replacing the file once it is complete) with its
// resolution in the header.
void SaveDotMask(const std::string& fileName, const DotMaskSheet& sheet);

}  // namespace lentora
