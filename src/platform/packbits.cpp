#include "platform/packbits.h"

#include <algorithm>
#include <cstring>

namespace lentora {

size_t PackBitsDecode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen) {
  size_t in = 0;
  size_t out = 0;
  while (in < srcLen && out < dstLen) {
    const int n = static_cast<int8_t>(src[in++]);
    if (n >= 0) {
      size_t count = static_cast<size_t>(n) + 1;
      count = std::min({count, srcLen - in, dstLen - out});
      std::memcpy(dst + out, src + in, count);
      in += count;
      out += count;
    } else if (n != -128) {
      if (in >= srcLen) break;
      const size_t count = std::min(static_cast<size_t>(1 - n), dstLen - out);
      std::memset(dst + out, src[in++], count);
      out += count;
    }
  }
  return out;
}

}  // namespace lentora
