// The PackBits decoder the PSD reader runs, with arbitrary packed bytes and an output size taken
// from the input: decoded whole, and again handed over in pieces with some output passed over, as
// the reader feeds it from its buffer row by row. Both must give the same bytes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz_entries.h"
#include "platform/packbits.h"

namespace lentora::fuzz {

int FuzzPackBits(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const size_t outLen = (size_t{data[0]} << 8 | data[1]) % 4096;
  const size_t piece = size_t{data[2]} + 1;     // input bytes per piece
  const size_t row = size_t{data[3]} % 64 + 1;  // output bytes per call; odd rows are passed over
  std::vector<uint8_t> in(data + 4, data + size);  // exact-size copy so ASan sees overreads
  std::vector<uint8_t> whole(outLen);
  const size_t n = PackBitsDecode(in.data(), in.size(), whole.data(), whole.size());
  FuzzCheck(n <= outLen, "PackBits wrote more than its output holds");

  PackBitsDecoder decoder;
  std::vector<uint8_t> part(row);
  size_t used = 0, out = 0;
  for (size_t r = 0; out < outLen; ++r) {
    const size_t want = std::min(row, outLen - out);
    size_t got = 0;
    for (;;) {
      std::vector<uint8_t> chunk(in.begin() + std::ptrdiff_t(used),
                                 in.begin() + std::ptrdiff_t(std::min(in.size(), used + piece)));
      const uint8_t* p = chunk.data();
      got += decoder.Decode(p, chunk.data() + chunk.size(), r % 2 ? nullptr : part.data() + got,
                            want - got);
      used += size_t(p - chunk.data());
      if (got == want || used == in.size()) break;
    }
    FuzzCheck(got <= want, "PackBits in pieces wrote more than it was asked for");
    FuzzCheck(r % 2 != 0 || std::memcmp(part.data(), whole.data() + out, got) == 0,
              "PackBits in pieces differs from PackBits whole");
    if (got < want) break;  // the packed bytes are used up
    out += got;
  }
  return 0;
}

}  // namespace lentora::fuzz
