// Windows BMP files for the work folder and the anaglyph picture. 8-bit files carry a grey
// colour table whose index is the value, so values survive a round trip exactly; 24-bit files
// hold B, G, R; 32-bit files hold the four raw bytes of each pixel. Files are written bottom-up
// with the standard 54-byte headers, so other programs read them.
// Known limits of the loader: only uncompressed (BI_RGB) 8, 24 and 32-bit files; the colour table
// of an 8-bit file is not interpreted (the index is the value).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace lentora {

class FileReader;

// Writes the picture; with atomic set the file is replaced only once it is complete. Without it,
// a write that fails removes the file, so no truncated picture stays behind.
void SaveBmp(const Bitmap& bmp, const std::string& path, bool atomic = false);

// The headers (and, for 8-bit pictures, the grey colour table) that SaveBmp writes before the
// rows of a picture of this size and format; the rows follow bottom-up.
std::vector<uint8_t> BmpHeaders(int width, int height, PixelFormat format);

// Reads a file written by SaveBmp (or any uncompressed 8, 24 or 32-bit BMP).
Bitmap LoadBmp(const std::string& path);

// Reads a BMP a band of rows at a time into the caller's memory, for passes that need only a few
// rows at once. The headers are checked when the file is opened, as LoadBmp checks them.
class BmpBandReader {
 public:
  explicit BmpBandReader(const std::string& path);
  ~BmpBandReader();
  BmpBandReader(const BmpBandReader&) = delete;
  BmpBandReader& operator=(const BmpBandReader&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelFormat Format() const { return format_; }
  size_t Stride() const { return Bitmap::StrideFor(width_, format_); }

  // Rows first .. first + count - 1 (counted from the top) in one read of count x Stride()
  // bytes into dst. Returns where row `first` lies in dst; row first + i lies i x Step() bytes
  // further (Step() is negative for the usual bottom-up files). Several threads may read bands
  // of one reader at once.
  const uint8_t* ReadBand(int first, int count, uint8_t* dst) const;
  ptrdiff_t Step() const;
  // Pixels [x0, x0 + n) of row `row` (counted from the top) into dst, in one read of their bytes
  // alone: for passes that need a few columns of a wide picture.
  void ReadRowPart(int row, int x0, int n, uint8_t* dst);

 private:
  std::unique_ptr<FileReader> in_;
  int width_ = 0;
  int height_ = 0;
  bool topDown_ = false;
  PixelFormat format_ = PixelFormat::None;
  uint32_t dataOffset_ = 0;
};

// The same loader over bytes in memory (used by the fuzz target); name is used in error texts.
Bitmap LoadBmpFromMemory(const uint8_t* data, size_t size, const std::string& name);

}  // namespace lentora
