// 24-bit display copies of Gray and CMYK pictures. Documents keep their pictures in the document
// format (8-bit grey, or 32-bit C, M, Y, K bytes as stored in the PSD, that is inverted ink:
// 255 = no ink); the screen and the display work files need blue, green, red.
#pragma once

#include "platform/bitmap.h"

namespace lentora {

// A 32-bit picture becomes 24-bit in place: red = Round(C x K / 255), green = Round(M x K / 255),
// blue = Round(Y x K / 255) on the stored bytes. Other formats are left untouched.
void CmykToRgbDisplay(Bitmap& picture);

// An 8-bit picture becomes 24-bit in place, the grey value copied into blue, green and red.
// Other formats are left untouched.
void GrayToRgbDisplay(Bitmap& picture);

// Makes a new 24-bit picture from an 8-bit (grey rule), 24-bit (exact copy) or 32-bit (CMYK
// rule) source, stores it in target and frees the source (it becomes an empty picture; passing
// the same picture as both converts it). For a source of any other format nothing happens:
// target is not set and the source is kept.
void ConvertToRgb24(Bitmap& source, Bitmap& target);

}  // namespace lentora
