// The settings file reader with arbitrary bytes: it either reads the values or raises a
// ConvertError; the clamped values always write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "project/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  lentora::SettingsValues v;
  try {
    v = lentora::ParseSettings(content);
  } catch (const lentora::ConvertError&) {
    return 0;
  }
  lentora::ClampSettings(v);
  const std::string written = lentora::FormatSettings(v);
  lentora::SettingsValues again = lentora::ParseSettings(written);
  lentora::ClampSettings(again);
  if (lentora::FormatSettings(again) != written) __builtin_trap();
  return 0;
}
