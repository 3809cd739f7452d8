/*
 * Holds the helpers the fuzz targets share. FuzzFail reports a broken property and aborts.
 * ScratchFolder makes one temporary folder per process on first call and removes it at exit.
 * WriteScratchFile puts input bytes into that folder, and FuzzEntries lists each target with its
 * memory budget.
 */
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "fuzz_entries.h"

namespace lentora::fuzz {

void FuzzFail(const char* what) {
  std::fprintf(stderr, "fuzz property failed: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

// Made once and never freed, so that the clean-up at exit can still name it.
const std::string& ScratchFolder() {
  static const std::string* folder = [] {
    std::string t = (std::filesystem::temp_directory_path() / "lentora_fuzz_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in t's own buffer, so t then holds the folder's real name.
    if (!mkdtemp(t.data())) FuzzFail("cannot make a scratch folder");
    auto* made = new std::string(t + "/");
    // The handler calls ScratchFolder again, which only returns the already made string.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(ScratchFolder(), ec);
    });
    return made;
  }();
  return *folder;
}

std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = ScratchFolder() + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) FuzzFail("cannot write a scratch file");
  // With size 0 nothing is written and data may be null, as for an empty file.
  if (size > 0 && std::fwrite(data, 1, size, f) != size) FuzzFail("cannot write a scratch file");
  std::fclose(f);
  return path;
}

const std::vector<FuzzEntry>& FuzzEntries() {
  static const std::vector<FuzzEntry> entries = {
      {"fuzz_bmp", FuzzBmp, 256},
      {"fuzz_drives", FuzzDrives, 64},
      {"fuzz_file_reader", FuzzFileReader, 64},
      {"fuzz_interlacer", FuzzInterlacer, 256},
      {"fuzz_packbits", FuzzPackBits, 64},
      {"fuzz_plain_tiff", FuzzPlainTiff, 256},
      {"fuzz_project", FuzzProject, 128},
      {"fuzz_project_psd", FuzzProjectPsd, 64},
      {"fuzz_psd", FuzzPsd, 160},
      {"fuzz_settings", FuzzSettings, 64},
  };
  return entries;
}

}  // namespace lentora::fuzz
