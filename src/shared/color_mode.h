// Colour modes of a document (the PSD header's mode) and the pixel formats that follow from them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bitmap.h"

namespace lentora {

constexpr uint16_t kModeBitmap = 0;
constexpr uint16_t kModeGray = 1;
constexpr uint16_t kModeIndexed = 2;
constexpr uint16_t kModeRgb = 3;
constexpr uint16_t kModeCmyk = 4;
constexpr uint16_t kModeMultichannel = 7;
constexpr uint16_t kModeDuotone = 8;
constexpr uint16_t kModeLab = 9;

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

// "Gray", "RGB", "CMYK"; empty for other modes (the document's info label keeps its text then).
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

// The name of any mode a header gives, for a message: "Bitmap", "Gray", "Indexed", "RGB",
// "CMYK", "Multichannel", "Duotone", "Lab"; a mode Photoshop does not define by its number ("5").
inline std::string ColourModeName(uint16_t mode) {
  switch (mode) {
    case kModeBitmap:
      return "Bitmap";
    case kModeIndexed:
      return "Indexed";
    case kModeMultichannel:
      return "Multichannel";
    case kModeDuotone:
      return "Duotone";
    case kModeLab:
      return "Lab";
    default: {
      const std::string name = ModeName(mode);
      return name.empty() ? std::to_string(mode) : name;
    }
  }
}

}  // namespace lentora
