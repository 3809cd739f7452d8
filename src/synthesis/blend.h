// The alpha blend of the view composite in its exact integer form. The real quotients
// (c x (255 - a) + s x a) / 255 and m x (255 - a) / 255 never lie half way between two
// integers (255 is odd), so adding 127 before the integer division rounds them to nearest.
#pragma once

#include <cstdint>

namespace lentora {

// A canvas byte c under a source byte s with alpha a.
inline uint8_t BlendByte(uint32_t c, uint32_t s, uint32_t a) {
  return static_cast<uint8_t>((c * (255 - a) + s * a + 127) / 255);
}

// A coverage-mask byte m under alpha a: a + m x (255 - a) / 255, rounded. 255 stays 255.
inline uint8_t BlendMask(uint32_t m, uint32_t a) {
  return static_cast<uint8_t>(a + (m * (255 - a) + 127) / 255);
}

}  // namespace lentora
