/*
 * Rows come out of one read buffer that Refill fills by position, from next_ up to end_. Raw rows
 * are handed out as pointers into that buffer. Packed data goes through the PackBits decoder,
 * which keeps its state across refills, so a run may span two reads and two rows.
 */
#include "document/channel_rows.h"

#include <algorithm>
#include <cstring>

namespace lentora {
namespace {

// One mebibyte per read. Raw buffers are cut down to whole rows (at least one), and packed buffers
// shrink to the channel's data when that is smaller.
constexpr size_t kBufferBytes = size_t{1} << 20;

}  // namespace

ChannelRows::ChannelRows(const FileReader& in, const PsdChannel& ch, int width, int height,
                         int firstRow, ChannelBuffers& buffers)
    : in_(in),
      width_(size_t(width)),
      packed_(ch.compression == ChannelCompression::PackBits),
      row_(buffers.row) {
  const size_t rows = size_t(std::max(0, height - firstRow));
  if (packed_) {
    // The row byte counts are not needed: the rows decode back to back.
    next_ = ch.offset + 2 + 2 * uint64_t(height);
    end_ = ch.offset + ch.length;
    bufferSize_ = size_t(std::min<uint64_t>(kBufferBytes, end_ - next_));
    buffer_ = buffers.read.Reserve(bufferSize_);
    row_.resize(width_);
    // Decodes and drops width x firstRow bytes, so the first Next gives row firstRow.
    Decode(nullptr, uint64_t(width_) * uint64_t(firstRow));
  } else {
    next_ = ch.offset + 2 + uint64_t(width_) * uint64_t(firstRow);
    end_ = next_ + uint64_t(width_) * rows;
    // Whole rows per read, at least one and no more than the rows wanted: a width of 3000 gives
    // 349 rows, or 1,047,000 bytes.
    bufferSize_ =
        std::min(rows, std::max<size_t>(1, kBufferBytes / std::max<size_t>(1, width_))) * width_;
    buffer_ = buffers.read.Reserve(bufferSize_);
  }
}

bool ChannelRows::Refill() {
  const uint64_t n = std::min<uint64_t>(bufferSize_, end_ - next_);
  if (n == 0) return false;
  in_.ReadAt(next_, buffer_, n);
  next_ += n;
  pos_ = 0;
  have_ = size_t(n);
  return true;
}

const uint8_t* ChannelRows::Next() {
  if (!packed_) {
    // The buffer and the range both hold whole rows, so a raw row never straddles two reads.
    if (pos_ == have_) Refill();
    const uint8_t* row = buffer_ + pos_;
    pos_ += width_;
    return row;
  }
  Decode(row_.data(), width_);
  return row_.data();
}

void ChannelRows::NextInto(uint8_t* dst) {
  if (packed_)
    Decode(dst, width_);
  else
    std::memcpy(dst, Next(), width_);
}

void ChannelRows::Decode(uint8_t* dst, uint64_t n) {
  uint64_t out = 0;
  while (n - out > 0) {
    const uint8_t* p = buffer_ + pos_;
    const size_t step = size_t(std::min<uint64_t>(n - out, uint64_t{1} << 40));
    out += decoder_.Decode(p, buffer_ + have_, dst ? dst + out : nullptr, step);
    pos_ = size_t(p - buffer_);
    // Stops once n bytes are out, or when the packed data is used up and Refill finds nothing; any
    // missing bytes are then zero-filled below.
    if (out == n || (pos_ == have_ && !Refill())) break;
  }
  if (dst) std::memset(dst + out, 0, size_t(n - out));
}

}  // namespace lentora
