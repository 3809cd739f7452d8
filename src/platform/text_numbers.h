// Numbers as text, in the forms the program's settings and project files and its fields use:
// - FloatToStr: the general format, up to 15 significant digits, no trailing zeros
//   (6.66666666666667, 72.5, 300, 1E-6);
// - StrToFloat / StrToInt: text to number, raising ConvertError with the familiar message;
// - TextNumberReader: numbers read from a text file one after the other, blanks and line ends
//   skipped, 0 at the end of the file, ConvertError on anything that is not a number;
// - TextNumberWriter: integers in plain decimal and reals as 23-character scientific text
//   (" 4.24775000000000E+0001"), lines ended by CR LF.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace lentora {

std::string FloatToStr(double v);
double StrToFloat(const std::string& text);
int64_t StrToInt(const std::string& text);
// The same for the 32-bit whole numbers of the window's fields and layer table: a number beyond
// 32 bits is no valid integer value either.
int32_t StrToInt32(const std::string& text);
// The 23-character scientific form of a real as a text file stores it.
std::string RealToFileText(double v);

// Text read from a file or typed into a field, as a message quotes it. A message box lays out
// every character it is given, so a field of millions would hold the window for minutes: text of
// up to kQuotedCharacters characters is quoted whole ('12a'), longer text by its first
// kQuotedCharacters characters, cut between characters, then "…" and its length:
// '1234567890123456789012345678901234567890…' (20000000 characters).
// Valid UTF-8 characters are shown as they are. A byte that is not part of a valid UTF-8
// character (a stray continuation byte, an overlong form, a surrogate, a byte F5 to FF, a
// sequence cut short, a code point above U+10FFFF), and each byte of a control character (C0
// controls with NUL, TAB, LF, CR and ESC; DEL; C1 controls U+0080 to U+009F) is shown as \xNN
// in upper-case hexadecimal (NUL as \x00, ESC as \x1B, a stray 0x80 as \x80, U+0085 as
// \xC2\x85), and each such stand-in counts as one character, for the cut and for the length.
// So a quote is valid UTF-8 of one line without NUL, of at most 4 bytes a character shown:
// a message is whole, short and on its own lines whatever the bytes quoted.
constexpr size_t kQuotedCharacters = 40;
std::string QuotedExcerpt(std::string_view text);
// The same without the quotes; text of up to wholeUpTo characters is given whole, longer text
// by its first kQuotedCharacters characters, "…" and its length. The result is of at most
// 4 * wholeUpTo + 200 bytes, whatever the text.
std::string TextExcerpt(std::string_view text, size_t wholeUpTo = kQuotedCharacters);

// A whole number in plain decimal digits, as the system and the program's own small files write
// them (a process id, a count of clock ticks): true when text is that number and nothing else,
// within the range of T (a '-' first only for a signed T); out then holds it, and is left as it
// was otherwise.
template <typename T>
bool ParseDecimal(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  T value{};
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return false;
  out = value;
  return true;
}

class TextNumberReader {
 public:
  explicit TextNumberReader(std::string content) : s_(std::move(content)) {}
  // Reads a whole file; raises FileError when it cannot be opened.
  static TextNumberReader FromFile(const std::string& path);

  int64_t ReadInteger();
  double ReadReal();
  // The rest of the current line (without its line end); the position moves to the next line.
  std::string ReadLine();
  // Moves to the start of the next line.
  void SkipLine();
  bool Eof() const { return pos_ >= s_.size(); }
  // True when nothing but blanks and line ends is left: no number can be read any more.
  bool AtEnd() const;

 private:
  std::string_view NextToken();
  std::string s_;
  size_t pos_ = 0;
};

class TextNumberWriter {
 public:
  void Integer(int64_t v) { s_ += std::to_string(v); }
  void Real(double v) { s_ += RealToFileText(v); }
  void Text(const std::string& t) { s_ += t; }
  void Blank() { s_ += ' '; }
  void LineEnd() { s_ += "\r\n"; }
  const std::string& Content() const { return s_; }
  // Writes the content to path, replacing an existing file only once the new one is complete.
  void Save(const std::string& path) const;

 private:
  std::string s_;
};

}  // namespace lentora
