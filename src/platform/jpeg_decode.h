// JPEG pictures decoded with libjpeg into a 24-bit Bitmap (bytes B, G, R). Grey and colour
// baseline or progressive files are read; CMYK JPEG files are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bitmap.h"

namespace lentora {

// Raises FormatError naming `name` for data that is not a readable JPEG picture.
Bitmap DecodeJpeg(const uint8_t* data, size_t size, const std::string& name);

}  // namespace lentora
