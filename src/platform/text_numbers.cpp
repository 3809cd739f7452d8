/*
 * Converts numbers between text and values: ParseReal and ParseInteger accept a token only when
 * all of it fits their grammar, the StrTo functions trim it and raise ConvertError quoting an
 * excerpt, FloatToStr gives a short form and RealToFileText a fixed-width one. TextNumberReader
 * walks one text in memory with a single position pos_, so reads of numbers and of lines may be
 * mixed in the order the text has them.
 */
#include "platform/text_numbers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/binary_io.h"
#include "platform/errors.h"
#include "platform/plain_text.h"

namespace lentora {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Only spaces and tabs are trimmed, so a CR or LF left in text makes the parse fail.
std::string Trim(const std::string& t) {
  size_t b = 0, e = t.size();
  while (b < e && (t[b] == ' ' || t[b] == '\t')) ++b;
  while (e > b && (t[e - 1] == ' ' || t[e - 1] == '\t')) --e;
  return t.substr(b, e - b);
}

// Accepts [sign] digits [. digits] [(E|e) [sign] digits], at least one digit in the mantissa.
bool ParseReal(std::string_view t, double* out) {
  size_t i = 0;
  const size_t n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  // Digits are counted over both sides of the point, so '.5' and '5.' pass while '.' alone fails.
  if (digits == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    size_t ed = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++ed;
    if (ed == 0) return false;
  }
  if (i != n) return false;
  // strtod reads its digits once, so a token of millions costs milliseconds; only the message
  // of a refused one must not grow with it.
  const std::string text(t);
  errno = 0;
  const double v = std::strtod(text.c_str(), nullptr);
  // An exponent too large gives infinity, as for "1e400", which is refused.
  if (!std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Accepts [sign] digits, or [sign] $hex, within 64 bits.
bool ParseInteger(std::string_view t, int64_t* out) {
  size_t i = 0;
  const size_t n = t.size();
  bool neg = false;
  if (i < n && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  const bool hex = i < n && t[i] == '$';
  if (hex) ++i;
  if (i == n) return false;
  unsigned __int128 v = 0;
  for (; i < n; ++i) {
    int d;
    const char c = t[i];
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    v = v * (hex ? 16 : 10) + d;
    // Checking after each digit keeps v within 2^63 * 16 + 15, far inside 128 bits; 2^63 itself
    // passes since its negative, INT64_MIN, fits.
    if (v > (static_cast<unsigned __int128>(1) << 63)) return false;
  }
  if (!neg && v > static_cast<unsigned __int128>(INT64_MAX)) return false;
  *out = neg ? static_cast<int64_t>(-static_cast<__int128>(v)) : static_cast<int64_t>(v);
  return true;
}

}  // namespace

std::string FloatToStr(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  if (v == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", v);
  // buf: [-]d.dddddddddddddde[+-]xx
  std::string s(buf);
  const bool neg = s[0] == '-';
  if (neg) s.erase(0, 1);
  const size_t epos = s.find('e');
  const int exp = std::atoi(s.c_str() + epos + 1);
  // Fifteen significant digits without the point, trailing zeros dropped: 1234.5 gives '12345' and
  // exponent 3.
  std::string digits = s.substr(0, 1) + s.substr(2, epos - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out;
  // Exponents -5 to 14 are written plainly: 1234.5 splits after four digits as '1234.5', 0.001
  // becomes '0.' + '00' + '1', 100 pads '1' to '100'; 1e15 becomes '1E15'.
  if (exp >= -5 && exp < 15) {
    if (exp < 0) {
      out = "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
    } else if (static_cast<size_t>(exp) + 1 >= digits.size()) {
      out = digits + std::string(static_cast<size_t>(exp) + 1 - digits.size(), '0');
    } else {
      out = digits.substr(0, static_cast<size_t>(exp) + 1) + "." +
            digits.substr(static_cast<size_t>(exp) + 1);
    }
  } else {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exp);
  }
  return neg ? "-" + out : out;
}

double StrToFloat(const std::string& text) {
  double v;
  if (!ParseReal(Trim(text), &v))
    throw ConvertError(QuotedExcerpt(text) + " is not a valid floating point value");
  return v;
}

int64_t StrToInt(const std::string& text) {
  int64_t v;
  if (!ParseInteger(Trim(text), &v))
    throw ConvertError(QuotedExcerpt(text) + " is not a valid integer value");
  return v;
}

int32_t StrToInt32(const std::string& text) {
  const int64_t v = StrToInt(text);
  // The 64-bit parse runs first, so '3000000000' is refused here for its range, not its syntax.
  if (v < INT32_MIN || v > INT32_MAX)
    throw ConvertError(QuotedExcerpt(text) + " is not a valid integer value");
  return static_cast<int32_t>(v);
}

std::string RealToFileText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14E", v);
  std::string s(buf);
  const bool neg = s[0] == '-';
  if (neg) s.erase(0, 1);
  const size_t epos = s.find('E');
  const int exp = std::atoi(s.c_str() + epos + 1);
  char e[16];
  // The exponent is signed and zero-padded to four digits, and a positive value takes a space in
  // the sign's place: 1.5 gives ' 1.50000000000000E+0000', the width of -1.5's text.
  std::snprintf(e, sizeof e, "E%c%04d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
  return std::string(neg ? "-" : " ") + s.substr(0, epos) + e;
}

TextNumberReader TextNumberReader::FromFile(const std::string& path) {
  return TextNumberReader(ReadWholeFile(path));
}

bool TextNumberReader::AtEnd() const {
  for (size_t i = pos_; i < s_.size(); ++i)
    if (!IsBlank(s_[i])) return false;
  return true;
}

// Returns an empty view at the end of the text, which ReadInteger and ReadReal turn into 0.
std::string_view TextNumberReader::NextToken() {
  while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
  const size_t b = pos_;
  while (pos_ < s_.size() && !IsBlank(s_[pos_])) ++pos_;
  return std::string_view(s_).substr(b, pos_ - b);
}

int64_t TextNumberReader::ReadInteger() {
  const std::string_view t = NextToken();
  if (t.empty()) return 0;
  int64_t v;
  if (!ParseInteger(t, &v)) throw ConvertError("Invalid numeric input: " + QuotedExcerpt(t));
  return v;
}

double TextNumberReader::ReadReal() {
  const std::string_view t = NextToken();
  if (t.empty()) return 0;
  double v;
  if (!ParseReal(t, &v)) throw ConvertError("Invalid numeric input: " + QuotedExcerpt(t));
  return v;
}

// Takes the rest of the current line from pos_ as it stands, blanks included; after a ReadInteger
// that is what followed the number.
std::string TextNumberReader::ReadLine() {
  const size_t b = pos_;
  while (pos_ < s_.size() && s_[pos_] != '\r' && s_[pos_] != '\n') ++pos_;
  std::string line = s_.substr(b, pos_ - b);
  SkipLine();
  return line;
}

void TextNumberReader::SkipLine() {
  while (pos_ < s_.size() && s_[pos_] != '\r' && s_[pos_] != '\n') ++pos_;
  // One CR then one LF is consumed, so CRLF, CR or LF each end one line and a following blank line
  // is left for the next read.
  if (pos_ < s_.size() && s_[pos_] == '\r') ++pos_;
  if (pos_ < s_.size() && s_[pos_] == '\n') ++pos_;
}

void TextNumberWriter::Save(const std::string& path) const {
  FileWriter out(path, true);
  out.Write(s_.data(), s_.size());
  out.Commit();
}

}  // namespace lentora
