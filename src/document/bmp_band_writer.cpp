#include "document/bmp_band_writer.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/binary_io.h"
#include "platform/bmp.h"
#include "platform/errors.h"

namespace lentora {
namespace {

// Rows gathered by one system call; IOV_MAX is at least this on every system that has writev.
constexpr int kRowsPerCall = 1024;

}  // namespace

BmpBandWriter::BmpBandWriter(const std::string& path, int width, int height, PixelFormat format)
    : path_(path), height_(height), stride_(Bitmap::StrideFor(width, format)) {
  const uint64_t image = uint64_t{stride_} * uint64_t(height);
  std::vector<uint8_t> head = BmpHeaders(width, height, format);
  dataOffset_ = head.size();
  if (image + dataOffset_ > 0xFFFFFFFFull)
    throw PlatformError("The picture is too large for a bitmap file: " + path);
  // A file left by an earlier import is replaced rather than emptied: ext4 sends a file that was
  // truncated to nothing to the disk when it is closed, and the next import would wait for that.
  fd_ = CreateFileForWriting(path, true);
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
