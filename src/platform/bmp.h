// Windows BMP files for the work folder and the anaglyph picture. 8-bit files carry a grey
// colour table whose index is the value, so values survive a round trip exactly; 24-bit files
// hold B, G, R; 32-bit files hold the four raw bytes of each pixel. Files are written bottom-up
// with the standard 54-byte headers, so other programs read them.
// Known limits of the loader: only uncompressed (BI_RGB) 8, 24 and 32-bit files; the colour table
// of an 8-bit file is not interpreted (the index is the value).
#pragma once

#include <string>

#include "platform/bitmap.h"

namespace lentora {

// Writes the picture; with atomic set the file is replaced only once it is complete.
void SaveBmp(const Bitmap& bmp, const std::string& path, bool atomic = false);

// Reads a file written by SaveBmp (or any uncompressed 8, 24 or 32-bit BMP).
Bitmap LoadBmp(const std::string& path);

// The same loader over bytes in memory (used by the fuzz target); name is used in error texts.
Bitmap LoadBmpFromMemory(const uint8_t* data, size_t size, const std::string& name);

}  // namespace lentora
