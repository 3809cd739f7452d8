// The red/cyan anaglyph: the red channel carries view 2 in grey, green and blue carry view 6 in
// grey, for glasses with a red left and a cyan right filter.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bitmap.h"

namespace lentora {

// The grey of a pixel: Round((0.30 x R + 0.59 x G) + 0.11 x B) in double precision, ties to even.
uint8_t GreyOf(uint8_t r, uint8_t g, uint8_t b);

// Replaces every pixel of a 24-bit picture by its grey in all three bytes; the picture object
// stays the same. Raises a PlatformError for other pixel formats.
void BitmapToGray(Bitmap& bmp);

// The anaglyph of two 24-bit views of one size: red = grey of view 2, green = blue = grey of
// view 6. Raises a PlatformError when the views are not 24-bit or differ in size.
Bitmap ComposeAnaglyph(const Bitmap& view2, const Bitmap& view6);

// The same from the preview's view files in workDir ("vw" for RGB documents, "vwv" for Gray and
// CMYK). Raises a PlatformError for other colour modes, which have no views.
Bitmap AnaglyphFromViewFiles(const std::string& workDir, uint16_t colorMode);

// The anaglyph's file beside the PSD: the PSD path without its last four characters (".psd"),
// followed by "_zefa.bmp". Exactly four characters go, whatever the extension.
std::string AnaglyphFileName(const std::string& psdFileName);

}  // namespace lentora
