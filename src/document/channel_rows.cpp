#include "document/channel_rows.h"

#include <algorithm>
#include <cstring>

namespace lentora {
namespace {

constexpr size_t kBufferBytes = size_t{1} << 20;

}  // namespace

ChannelRows::ChannelRows(FileReader& in, const PsdChannel& ch, int width, int height)
    : in_(in), width_(size_t(width)), packed_(ch.compression == ChannelCompression::PackBits) {
  if (packed_) {
    // The row byte counts are not needed: the rows decode back to back.
    next_ = ch.offset + 2 + 2 * uint64_t(height);
    end_ = ch.offset + ch.length;
    buffer_.resize(size_t(std::min<uint64_t>(kBufferBytes, end_ - next_)));
    row_.resize(width_);
  } else {
    next_ = ch.offset + 2;
    end_ = next_ + uint64_t(width_) * uint64_t(height);
    const size_t rows = std::min(size_t(height), std::max<size_t>(1, kBufferBytes / width_));
    buffer_.resize(rows * width_);
  }
}

bool ChannelRows::Refill() {
  const uint64_t n = std::min<uint64_t>(buffer_.size(), end_ - next_);
  if (n == 0) return false;
  in_.Seek(next_);
  in_.Read(buffer_.data(), n);
  next_ += n;
  pos_ = 0;
  have_ = size_t(n);
  return true;
}

const uint8_t* ChannelRows::Next() {
  if (!packed_) {
    if (pos_ == have_) Refill();
    const uint8_t* row = buffer_.data() + pos_;
    pos_ += width_;
    return row;
  }
  DecodeRow(row_.data(), width_);
  return row_.data();
}

bool ChannelRows::NextByte(uint8_t& b) {
  if (pos_ == have_ && !Refill()) return false;
  b = buffer_[pos_++];
  return true;
}

void ChannelRows::DecodeRow(uint8_t* dst, size_t n) {
  size_t out = 0;
  while (out < n) {
    if (repeatLeft_ > 0) {
      const size_t k = std::min(repeatLeft_, n - out);
      std::memset(dst + out, repeatValue_, k);
      repeatLeft_ -= k;
      out += k;
    } else if (literalLeft_ > 0) {
      if (pos_ == have_ && !Refill()) {
        literalLeft_ = 0;  // a literal cut short by the end of the data copies what is there
        break;
      }
      const size_t k = std::min({literalLeft_, n - out, have_ - pos_});
      std::memcpy(dst + out, buffer_.data() + pos_, k);
      pos_ += k;
      literalLeft_ -= k;
      out += k;
    } else {
      uint8_t header;
      if (!NextByte(header)) break;
      const int h = static_cast<int8_t>(header);
      if (h >= 0) {
        literalLeft_ = size_t(h) + 1;
      } else if (h != -128 && NextByte(repeatValue_)) {
        repeatLeft_ = size_t(1 - h);
      }
    }
  }
  std::memset(dst + out, 0, n - out);
}

}  // namespace lentora
