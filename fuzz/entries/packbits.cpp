// The PackBits decoder with arbitrary packed bytes and an output size taken from the input.
#include <vector>

#include "fuzz_entries.h"
#include "platform/packbits.h"

namespace lentora::fuzz {

int FuzzPackBits(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t outLen = (size_t{data[0]} << 8 | data[1]) % 4096;
  std::vector<uint8_t> in(data + 2, data + size);  // exact-size copy so ASan sees overreads
  std::vector<uint8_t> out(outLen);
  const size_t n = PackBitsDecode(in.data(), in.size(), out.data(), out.size());
  FuzzCheck(n <= outLen, "PackBits wrote more than its output holds");
  return 0;
}

}  // namespace lentora::fuzz
