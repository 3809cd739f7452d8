// Feeds arbitrary bytes to the BMP loader: it must either load a picture or raise a
// PlatformError, never read outside the bytes.
#include <cstddef>
#include <cstdint>

#include "platform/bmp.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    lentora::Bitmap b = lentora::LoadBmpFromMemory(data, size, "fuzz.bmp");
    (void)b;
  } catch (const lentora::PlatformError&) {
  }
  return 0;
}
