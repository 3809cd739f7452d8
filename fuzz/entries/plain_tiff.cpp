// Feeds arbitrary bytes to the PlainTiff readers (directory readers, the whole-file loader and
// the band readers): each must either read or raise a PlatformError, never read outside the file.
#include <vector>

#include "fuzz_entries.h"
#include "output/plain_tiff.h"
#include "platform/errors.h"

namespace lentora::fuzz {

int FuzzPlainTiff(const uint8_t* data, size_t size) {
  const std::string path = WriteScratchFile("in.tif", data, size);
  try {
    Bitmap b;
    LoadTiffAsBitmap(path, b);
  } catch (const PlatformError&) {
  }
  try {
    ViewFileLayout r;
    ReadTiffLayout(path, r);
    // The band readers trust the caller to size the buffer; the interlacer sizes it from the
    // layout, as here.
    const int32_t rows = 3;
    if (r.Width >= 0 && r.Width <= 65536) {
      std::vector<uint8_t> buf(static_cast<size_t>(r.Width) * 4 * rows + 1);
      for (int32_t band = 0; band < 3; ++band) {
        ReadTiffBand8(r, band, buf.data(), rows);
        ReadTiffBand24(r, band, buf.data(), rows);
        ReadTiffBand32(r, band, buf.data(), rows);
      }
    }
  } catch (const PlatformError&) {
  }
  return 0;
}

}  // namespace lentora::fuzz
