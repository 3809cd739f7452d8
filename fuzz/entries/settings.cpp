// The settings file reader with arbitrary bytes: it either reads the values or raises a
// ConvertError; the clamped values always write and read back unchanged. The same bytes as the
// settings file at start: either they read, or they are kept beside it byte for byte and a file
// of new values takes their place.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "fuzz_entries.h"
#include "platform/errors.h"
#include "project/settings_file.h"

namespace lentora::fuzz {
namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void CheckStart(const std::string& content) {
  const std::string path = WriteScratchFile(
      kSettingsFileName, reinterpret_cast<const uint8_t*>(content.data()), content.size());
  std::remove((path + ".damaged").c_str());
  const SettingsAtStart start = StartSettingsFile(path);
  FuzzCheck(start.WriteAtExit, "a settings file at start is not to be written at exit");
  if (start.KeptDamagedAs.empty()) {
    FuzzCheck(start.Problem.empty(), "a settings file at start has a problem but was not kept");
  } else {
    FuzzCheck(start.KeptDamagedAs == path + ".damaged", "a damaged settings file kept elsewhere");
    FuzzCheck(FileText(start.KeptDamagedAs) == content, "a damaged settings file not kept whole");
    FuzzCheck(FormatSettings(start.Values) == FormatSettings(NewSettings()),
              "a damaged settings file does not start with the new values");
  }
  FuzzCheck(FileText(path) == FormatSettings(start.Values),
            "the settings file at start does not hold the values in use");
}

}  // namespace

int FuzzSettings(const uint8_t* data, size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  CheckStart(content);
  SettingsValues v;
  try {
    v = ParseSettings(content);
  } catch (const ConvertError&) {
    return 0;
  }
  ClampSettings(v);
  const std::string written = FormatSettings(v);
  SettingsValues again = ParseSettings(written);
  ClampSettings(again);
  FuzzCheck(FormatSettings(again) == written, "settings do not read back as written");
  return 0;
}

}  // namespace lentora::fuzz
