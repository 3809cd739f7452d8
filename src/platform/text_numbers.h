// Numbers as text, in the forms the program's settings and project files and its fields use:
// - FloatToStr: the general format, up to 15 significant digits, no trailing zeros
//   (6.66666666666667, 72.5, 300, 1E-6);
// - StrToFloat / StrToInt: text to number, raising ConvertError with the familiar message;
// - TextNumberReader: numbers read from a text file one after the other, blanks and line ends
//   skipped, 0 at the end of the file, ConvertError on anything that is not a number;
// - TextNumberWriter: integers in plain decimal and reals as 23-character scientific text
//   (" 4.24775000000000E+0001"), lines ended by CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lentora {

std::string FloatToStr(double v);
double StrToFloat(const std::string& text);
int64_t StrToInt(const std::string& text);
// The same for the 32-bit whole numbers of the window's fields and layer table: a number beyond
// 32 bits is no valid integer value either.
int32_t StrToInt32(const std::string& text);
// The 23-character scientific form of a real as a text file stores it.
std::string RealToFileText(double v);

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
