#include "document/bmp_band_writer.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/errors.h"

namespace lentora {
namespace {

constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;
// Rows gathered by one system call; IOV_MAX is at least this on every system that has writev.
constexpr int kRowsPerCall = 1024;

void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

std::vector<uint8_t> Headers(int width, int height, PixelFormat format, uint64_t image) {
  const bool gray = format == PixelFormat::Bit8;
  const uint32_t offset = kFileHeader + kInfoHeader + (gray ? 256 * 4 : 0);
  std::vector<uint8_t> head(offset, 0);
  head[0] = 'B';
  head[1] = 'M';
  PutU32(&head[2], static_cast<uint32_t>(offset + image));
  PutU32(&head[10], offset);
  PutU32(&head[14], kInfoHeader);
  PutU32(&head[18], static_cast<uint32_t>(width));
  PutU32(&head[22], static_cast<uint32_t>(height));
  PutU16(&head[26], 1);
  PutU16(&head[28], static_cast<uint16_t>(static_cast<int>(format)));
  PutU32(&head[34], static_cast<uint32_t>(image));
  PutU32(&head[38], 2835);  // 72 dpi in pixels per metre
  PutU32(&head[42], 2835);
  if (gray) {
    PutU32(&head[46], 256);
    for (int i = 0; i < 256; ++i) {
      uint8_t* e = &head[kFileHeader + kInfoHeader + 4 * i];
      e[0] = e[1] = e[2] = static_cast<uint8_t>(i);
    }
  }
  return head;
}

}  // namespace

BmpBandWriter::BmpBandWriter(const std::string& path, int width, int height, PixelFormat format)
    : path_(path), height_(height), stride_(Bitmap::StrideFor(width, format)) {
  const uint64_t image = uint64_t{stride_} * uint64_t(height);
  std::vector<uint8_t> head = Headers(width, height, format, image);
  dataOffset_ = head.size();
  if (image + dataOffset_ > 0xFFFFFFFFull)
    throw PlatformError("The picture is too large for a bitmap file: " + path);
  // A file left by an earlier import is replaced rather than emptied: ext4 sends a file that was
  // truncated to nothing to the disk when it is closed, and the next import would wait for that.
  ::unlink(path.c_str());
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw FileError(CannotCreateText(path));
  iovec iov{head.data(), head.size()};
  WriteAt(0, &iov, 1);
}

BmpBandWriter::~BmpBandWriter() {
  if (fd_ >= 0) ::close(fd_);
}

void BmpBandWriter::WriteRows(int first, int count, const uint8_t* top, size_t stride) {
  // Row y lies at dataOffset + (height - 1 - y) x stride: the band's last row comes first.
  iovec iov[kRowsPerCall];
  for (int done = 0; done < count;) {
    const int n = std::min(count - done, kRowsPerCall);
    for (int k = 0; k < n; ++k)
      iov[k] = {const_cast<uint8_t*>(top + stride * size_t(done + n - 1 - k)), stride_};
    const int last = first + done + n - 1;
    WriteAt(dataOffset_ + uint64_t(height_ - 1 - last) * stride_, iov, n);
    done += n;
  }
}

void BmpBandWriter::WriteAt(uint64_t offset, iovec* iov, int count) {
  uint64_t left = 0;
  for (int k = 0; k < count; ++k) left += iov[k].iov_len;
  while (left > 0) {
    const ssize_t n = ::pwritev(fd_, iov, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw FileError(WriteErrorText(path_));
    offset += uint64_t(n);
    left -= uint64_t(n);
    // Passes over what was written; a short write may leave part of a row for the next call.
    for (size_t done = size_t(n); done > 0 || (count > 0 && iov->iov_len == 0);) {
      const size_t k = std::min(done, iov->iov_len);
      iov->iov_base = static_cast<uint8_t*>(iov->iov_base) + k;
      iov->iov_len -= k;
      done -= k;
      if (iov->iov_len == 0) {
        ++iov;
        --count;
      }
    }
  }
}

void BmpBandWriter::Close() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw FileError(WriteErrorText(path_));
}

}  // namespace lentora
