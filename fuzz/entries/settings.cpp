// The settings file reader with arbitrary bytes: it either reads the values or raises a
// ConvertError; the clamped values always write and read back unchanged.
#include "fuzz_entries.h"
#include "platform/errors.h"
#include "project/settings_file.h"

namespace lentora::fuzz {

int FuzzSettings(const uint8_t* data, size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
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
