// Feeds arbitrary bytes to the PSD reader through a file, with a work folder of its own: it must
// either read the document or raise a PlatformError, never read outside the file nor allocate
// more than the file can describe.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "document/psd_reader.h"
#include "platform/errors.h"

namespace {

// Made once and never freed, so that the clean-up at exit can still name it.
const std::string& Folder() {
  static const std::string* folder = [] {
    std::string t = (std::filesystem::temp_directory_path() / "fuzz_psd_XXXXXX").string();
    if (!mkdtemp(t.data())) std::abort();
    auto* made = new std::string(t + "/");
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Folder(), ec);
    });
    return made;
  }();
  return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "in.psd";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  lentora::Document doc;
  try {
    lentora::ReadPsdFile(path, Folder(), doc);
  } catch (const lentora::PlatformError&) {
  }
  return 0;
}
