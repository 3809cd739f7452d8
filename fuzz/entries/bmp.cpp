// The BMP loader the program calls for its work files (LoadBmp over a path), fed through a file:
// it must either load a picture or raise a PlatformError, never read outside the file; the loader
// over bytes in memory must agree with it.
#include <cstring>

#include "fuzz_entries.h"
#include "platform/bmp.h"
#include "platform/errors.h"

namespace lentora::fuzz {
namespace {

bool SamePicture(const Bitmap& a, const Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Format() != b.Format()) return false;
  const size_t bytes = a.Empty() ? 0 : size_t(a.Width()) * size_t(a.BytesPerPixel());
  for (int y = 0; y < a.Height(); ++y)
    if (bytes && std::memcmp(a.ScanLine(y), b.ScanLine(y), bytes) != 0) return false;
  return true;
}

}  // namespace

int FuzzBmp(const uint8_t* data, size_t size) {
  const std::string path = WriteScratchFile("in.bmp", data, size);
  Bitmap fromFile, fromMemory;
  bool fileLoaded = false, memoryLoaded = false;
  try {
    fromFile = LoadBmp(path);
    fileLoaded = true;
  } catch (const PlatformError&) {
  }
  try {
    fromMemory = LoadBmpFromMemory(data, size, path);
    memoryLoaded = true;
  } catch (const PlatformError&) {
  }
  FuzzCheck(fileLoaded == memoryLoaded, "the file and memory BMP loaders disagree on success");
  if (fileLoaded) FuzzCheck(SamePicture(fromFile, fromMemory), "the BMP loaders read other pixels");
  return 0;
}

}  // namespace lentora::fuzz
