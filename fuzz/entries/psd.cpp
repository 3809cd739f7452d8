// Feeds arbitrary bytes to the PSD reader through a file, with the scratch folder as its work
// folder: it must either read the document or raise a PlatformError, never read outside the file
// nor allocate more than the picture needs.
//
// Only pictures of at most kMaxFuzzPictureHeight rows are read. Rows of a layer outside the
// picture can never show, so the reader's memory for such a picture is bounded by the widest
// layer (32767 pixels) times that height, whatever sizes the layers declare: the target's memory
// limits (fuzz_psd.options) then make a reader that follows the declared layer size fail, while
// every sound document of this size stays well inside them.
#include "document/psd_reader.h"
#include "fuzz_entries.h"
#include "platform/errors.h"

namespace lentora::fuzz {
namespace {

constexpr uint32_t kMaxFuzzPictureHeight = 256;

uint32_t U32At(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

int FuzzPsd(const uint8_t* data, size_t size) {
  // The header: signature, version, 6 reserved bytes, channels, then height and width.
  if (size >= 22 && U32At(data + 14) > kMaxFuzzPictureHeight) return 0;
  const std::string path = WriteScratchFile("in.psd", data, size);
  Document doc;
  try {
    ReadPsdFile(path, ScratchFolder(), doc);
  } catch (const PlatformError&) {
  }
  return 0;
}

}  // namespace lentora::fuzz
