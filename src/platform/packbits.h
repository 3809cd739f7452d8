// PackBits, the run-length scheme of the PSD and TIFF formats: a header byte n of 0..127 copies
// the next n + 1 bytes, -1..-127 repeats the next byte 1 - n times, -128 is a no-op.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lentora {

// Decodes src[0, srcLen) into dst[0, dstLen) as one stream. Stops as soon as dstLen bytes have
// been produced or the packed bytes are used up; never reads or writes outside either buffer.
// Returns the number of bytes produced.
size_t PackBitsDecode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen);

}  // namespace lentora
