/*
 * Decodes PackBits with its progress kept in the decoder, so a header, literal or repeat cut off
 * at the end of one piece of input carries on at the next Decode call; PackBitsDecode runs a fresh
 * decoder over one buffer.
 */
#include "platform/packbits.h"

#include <algorithm>
#include <cstring>

namespace lentora {

size_t PackBitsDecoder::Decode(const uint8_t*& src, const uint8_t* end, uint8_t* dst, size_t n) {
  size_t out = 0;
  while (out < n) {
    if (repeatLeft_ > 0) {
      const size_t k = std::min(repeatLeft_, n - out);
      if (dst) std::memset(dst + out, repeatValue_, k);
      repeatLeft_ -= k;
      out += k;
      continue;
    }
    // A repeat needs no input, so it is drained before the end of input is checked.
    if (src == end) break;
    if (literalLeft_ > 0) {
      const size_t k = std::min({literalLeft_, n - out, static_cast<size_t>(end - src)});
      if (dst) std::memcpy(dst + out, src, k);
      src += k;
      literalLeft_ -= k;
      out += k;
    } else if (pendingRepeat_ > 0) {
      repeatValue_ = *src++;
      repeatLeft_ = pendingRepeat_;
      pendingRepeat_ = 0;
    } else {
      // A header byte 0xFE reads as -2 and asks for 1 - (-2) = 3 copies of the next byte.
      const int h = static_cast<int8_t>(*src++);
      if (h >= 0)
        literalLeft_ = static_cast<size_t>(h) + 1;
      else if (h != -128)
        pendingRepeat_ = static_cast<size_t>(1 - h);
    }
  }
  return out;
}

size_t PackBitsDecode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen) {
  PackBitsDecoder decoder;
  return decoder.Decode(src, src + srcLen, dst, dstLen);
}

}  // namespace lentora
