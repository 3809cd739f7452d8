// The settings file "lentora101T.inf" in the program folder: the 3D and output parameters from
// one run to the next. A text file of three lines ended by CR LF:
//   line 1: five reserved integers, the language (0 English, 1 Chinese), the depth (real);
//   line 2: LPI (real), the number of views (always 7, read and ignored), the output DPI (real,
//           10000 stands for "(Auto)"), output width and height in cm (reals), the output colour
//           option and the vertical compression (integers);
//   line 3: a fixed text that is never read.
// Reals are written 23 characters wide (" 4.24775000000000E+0001"), fields separated by one
// blank. Reading skips blanks and line ends between numbers, reads a missing number as 0 and
// ignores numbers after the seventh of a line; an integer read into a one-byte value keeps its
// low eight bits. Known limits: a reserved value keeps only its low 32 bits.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "shared/document.h"
#include "shared/fixed_point.h"

namespace lentora {

constexpr const char* kSettingsFileName = "lentora101T.inf";

struct SettingsValues {
  std::array<int32_t, 5> Reserved{};
  uint8_t LanguageChinese = 0;
  Fixed GlobalDepth = 0;
  Fixed Lpi = 0;
  Fixed OutDpi = 0;
  Fixed OutWidthCm = 0;
  Fixed OutHeightCm = 0;
  uint8_t InterlaceColorOption = 0;
  uint8_t VCompress = 0;
  bool operator==(const SettingsValues&) const = default;
};

// The values of a new file.
SettingsValues NewSettings();
// Reads the two lines of numbers as they stand; raises ConvertError on a field that is not a
// number of the expected kind.
SettingsValues ParseSettings(const std::string& content);
// Replaces every value outside its range by its substitute.
void ClampSettings(SettingsValues& v);
// The whole file.
std::string FormatSettings(const SettingsValues& v);

// The parameters a settings file holds, read into the window's parameters (the others stay)
// and written from them with the language in use.
void ReadSettingsInto(const SettingsValues& v, Parameters& p);
SettingsValues SettingsFrom(const Parameters& p, uint8_t languageChinese);

// Reads an existing file and clamps its values; a file holding no number at all (empty, or
// blanks and line ends only) gives the values of a new file. Raises FileError or ConvertError
// when it cannot be read or parsed.
SettingsValues ReadSettingsFile(const std::string& path);
// Creates the file with the values of a new file when it is missing, else reads it, clamps the
// values and writes them back. Raises FileError or ConvertError when the file cannot be read,
// parsed or written.
SettingsValues LoadSettingsFile(const std::string& path);

// What the start of the program made of the settings file.
struct SettingsAtStart {
  SettingsValues Values;      // the values to start with
  std::string Problem;        // what the user is told; empty when all went well
  std::string KeptDamagedAs;  // where a damaged file now lies, byte for byte; empty if none
  bool WriteAtExit = true;    // false when the file there must not be replaced this session
};
// At start, as LoadSettingsFile, but a file that cannot be read or parsed never costs the user
// its content: a damaged regular file is first moved aside unchanged, to path + ".damaged" (or
// ".damaged-2", "-3", ... when that name is taken), and a new file takes its place; anything
// else that cannot be read (a link, a folder, a pipe) is left alone and not written this session.
// Either way the program starts with the values of a new file. Raises nothing.
SettingsAtStart StartSettingsFile(const std::string& path);
// The name a damaged settings file is moved to, the nth try counting from 1.
std::string DamagedSettingsName(const std::string& path, int n);
// At exit: writes the values, replacing the file only once the new one is complete.
void SaveSettingsFile(const std::string& path, const SettingsValues& v);

}  // namespace lentora
