// A layer's work file written while the layer is being decoded: the same bytes SaveBmp writes
// (platform/bmp.h: the 54-byte headers, a grey colour table for 8-bit pictures, rows bottom-up
// and padded to a multiple of 4 bytes), handed over a band of rows at a time from the top. Each
// band goes to its place in the file in one system call that gathers the rows where they lie,
// so the file fills from its end towards its header and no row is copied on the way.
#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bitmap.h"

namespace lentora {

class BmpBandWriter {
 public:
  // Creates the file, replacing any file of that name, and writes its headers. Raises a FileError
  // naming the file when it cannot be created or written, and a PlatformError when the picture is
  // too large for a bitmap file.
  BmpBandWriter(const std::string& path, int width, int height, PixelFormat format);
  ~BmpBandWriter();
  BmpBandWriter(const BmpBandWriter&) = delete;
  BmpBandWriter& operator=(const BmpBandWriter&) = delete;

  // The bytes of a row, padding included: Bitmap::StrideFor(width, format).
  size_t Stride() const { return stride_; }

  // Writes rows [first, first + count) of the picture; row first + k lies at top + k x stride
  // with its padding bytes set (to zero, as SaveBmp writes them).
  void WriteRows(int first, int count, const uint8_t* top, size_t stride);

  // Closes the file, raising a FileError naming it when that fails.
  void Close();

 private:
  // Writes the buffers in order from offset on, as many calls as the system needs.
  void WriteAt(uint64_t offset, iovec* iov, int count);

  std::string path_;
  int height_;
  size_t stride_;
  uint64_t dataOffset_;
  int fd_ = -1;
};

}  // namespace lentora
