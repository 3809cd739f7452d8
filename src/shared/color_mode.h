// Colour modes of a document (the PSD header's mode) and the pixel formats that follow from them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bitmap.h"

namespace lentora {

constexpr uint16_t kModeBitmap = 0;
constexpr uint16_t kModeGray = 1;
constexpr uint16_t kModeRgb = 3;
constexpr uint16_t kModeCmyk = 4;

inline bool IsRenderedMode(uint16_t mode) {
  return mode == kModeGray || mode == kModeRgb || mode == kModeCmyk;
}

// 8-bit grey, 24-bit B-G-R, 32-bit C-M-Y-K bytes as stored in the PSD (inverted ink).
inline PixelFormat FormatForMode(uint16_t mode) {
  switch (mode) {
    case kModeGray:
      return PixelFormat::Bit8;
    case kModeRgb:
      return PixelFormat::Bit24;
    case kModeCmyk:
      return PixelFormat::Bit32;
    default:
      return PixelFormat::None;
  }
}

// "Gray", "RGB", "CMYK"; empty for other modes.
inline std::string ModeName(uint16_t mode) {
  switch (mode) {
    case kModeGray:
      return "Gray";
    case kModeRgb:
      return "RGB";
    case kModeCmyk:
      return "CMYK";
    default:
      return "";
  }
}

}  // namespace lentora
