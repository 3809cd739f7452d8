// Feeds arbitrary bytes to the PlainTiff readers (directory readers, the whole-file loader and
// the band readers): each must either read or raise a PlatformError, never read outside the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "output/plain_tiff.h"
#include "platform/errors.h"

namespace {

const std::string& ScratchFile() {
  static const std::string path = "/tmp/fuzz_plain_tiff_" + std::to_string(getpid()) + ".tif";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ScratchFile();
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  try {
    lentora::Bitmap b;
    lentora::LoadTiffAsBitmap(path, b);
  } catch (const lentora::PlatformError&) {
  }
  try {
    lentora::Rtif r;
    lentora::ReadTiffLayout(path, r);
    // The band readers trust the caller to size the buffer; the interlacer sizes it from the
    // layout, as here.
    const int32_t rows = 3;
    if (r.Width >= 0 && r.Width <= 65536) {
      std::vector<uint8_t> buf(static_cast<size_t>(r.Width) * 4 * rows + 1);
      for (int32_t band = 0; band < 3; ++band) {
        lentora::ReadTiffBand8(r, band, buf.data(), rows);
        lentora::ReadTiffBand24(r, band, buf.data(), rows);
        lentora::ReadTiffBand32(r, band, buf.data(), rows);
      }
    }
  } catch (const lentora::PlatformError&) {
  }
  return 0;
}
