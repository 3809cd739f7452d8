// PackBits, the run-length scheme of the PSD and TIFF formats: a header byte n of 0..127 copies
// the next n + 1 bytes, -1..-127 repeats the next byte 1 - n times, -128 is a no-op.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lentora {

// Decodes one stream handed over in pieces: a run may go on across pieces and across calls, so
// that the PSD reader can decode a channel row by row from a small buffer. This is the one
// PackBits decoder of the program.
class PackBitsDecoder {
 public:
  // Decodes from [src, end) into dst[0, n), or passes n bytes over when dst is null. Stops as
  // soon as n bytes have been produced or the bytes up to end are used up (src is advanced past
  // what was used); never reads or writes outside either range. Returns the bytes produced.
  size_t Decode(const uint8_t*& src, const uint8_t* end, uint8_t* dst, size_t n);

 private:
  size_t repeatLeft_ = 0;     // bytes of the current repeat still to produce
  size_t literalLeft_ = 0;    // bytes of the current literal still to copy
  size_t pendingRepeat_ = 0;  // a repeat header read whose value byte has not come yet
  uint8_t repeatValue_ = 0;
};

// Decodes src[0, srcLen) into dst[0, dstLen) as one stream. Stops as soon as dstLen bytes have
// been produced or the packed bytes are used up; never reads or writes outside either buffer.
// Returns the number of bytes produced.
size_t PackBitsDecode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen);

}  // namespace lentora
