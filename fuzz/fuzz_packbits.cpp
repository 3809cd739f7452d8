// The PackBits decoder with arbitrary packed bytes and an output size taken from the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/packbits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t outLen = (size_t{data[0]} << 8 | data[1]) % 4096;
  std::vector<uint8_t> in(data + 2, data + size);  // exact-size copy so ASan sees overreads
  std::vector<uint8_t> out(outLen);
  const size_t n = lentora::PackBitsDecode(in.data(), in.size(), out.data(), out.size());
  if (n > outLen) __builtin_trap();
  return 0;
}
