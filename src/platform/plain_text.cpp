#include "platform/plain_text.h"

#include <algorithm>
#include <array>
#include <string>

namespace lentora {

size_t Utf8CharacterAt(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) {
    return static_cast<unsigned>(static_cast<unsigned char>(text[k]));
  };
  const unsigned b = byte(i);
  if (b < 0x80) return 1;
  // The bytes after the first are 0x80 to 0xBF; the second's range is narrower after E0, ED, F0
  // and F4, which would otherwise start overlong forms, surrogates or code points too high.
  size_t n;
  unsigned low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - i < n) return 0;
  for (size_t k = 1; k < n; ++k, low = 0x80, high = 0xBF)
    if (byte(i + k) < low || byte(i + k) > high) return 0;
  return n;
}

namespace {

// Characters a quote shows by their bytes: C0 controls, DEL and C1 controls (U+0080-U+009F,
// bytes C2 80 to C2 9F); the bidirectional controls U+061C (D8 9C), U+200E and U+200F (E2 80 8E,
// 8F), U+202A to U+202E (E2 80 AA to AE) and U+2066 to U+2069 (E2 81 A6 to A9); the line and
// paragraph separators U+2028 and U+2029 (E2 80 A8, A9). character is one valid UTF-8 character.
bool ShownByBytes(std::string_view character) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(character[k]); };
  switch (character.size()) {
    case 1:
      return byte(0) < 0x20 || byte(0) == 0x7F;
    case 2:
      return (byte(0) == 0xC2 && byte(1) <= 0x9F) || (byte(0) == 0xD8 && byte(1) == 0x9C);
    case 3:
      if (byte(0) != 0xE2) return false;
      if (byte(1) == 0x80)
        return byte(2) == 0x8E || byte(2) == 0x8F || (byte(2) >= 0xA8 && byte(2) <= 0xAE);
      return byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9;
    default:
      return false;
  }
}

// The piece of text at i that a quote counts as one character: a valid character not shown by
// its bytes, shown as it is, else one byte, shown as \xNN.
struct QuotedPiece {
  size_t bytes;
  bool standIn;
};

QuotedPiece QuotedPieceAt(std::string_view text, size_t i) {
  if (text[i] >= 0x20 && text[i] < 0x7F) return {1, false};  // the common case, quickly
  const size_t n = Utf8CharacterAt(text, i);
  if (n == 0 || ShownByBytes(text.substr(i, n))) return {1, true};
  return {n, false};
}

void AppendPiece(std::string& out, std::string_view text, size_t i, QuotedPiece piece) {
  if (!piece.standIn) {
    out.append(text.substr(i, piece.bytes));
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  const unsigned b = static_cast<unsigned char>(text[i]);
  out += "\\x";
  out += kHex[b >> 4];
  out += kHex[b & 0xF];
}

// text whole when it is of at most wholeUpTo characters; else its first kQuotedCharacters
// characters, with closing before the "…" and the length. Only the characters that can be shown
// are written out: the rest of a text of millions is only counted.
std::string Excerpt(std::string_view text, size_t wholeUpTo, const std::string& quote) {
  const size_t written = std::max(wholeUpTo, kQuotedCharacters);
  std::string shown;
  size_t characters = 0, cut = 0;
  for (size_t i = 0; i < text.size(); ++characters) {
    const QuotedPiece piece = QuotedPieceAt(text, i);
    if (characters == kQuotedCharacters) cut = shown.size();
    if (characters < written) AppendPiece(shown, text, i, piece);
    i += piece.bytes;
  }
  if (characters <= wholeUpTo) return quote + shown + quote;
  if (characters <= kQuotedCharacters) cut = shown.size();
  return quote + shown.substr(0, cut) + "\u2026" + quote + " (" + std::to_string(characters) +
         " characters)";
}

}  // namespace

std::string TextExcerpt(std::string_view text, size_t wholeUpTo) {
  return Excerpt(text, wholeUpTo, "");
}

std::string QuotedExcerpt(std::string_view text) {
  return Excerpt(text, kQuotedCharacters, "'");
}

std::string PathExcerpt(std::string_view path) {
  static_assert(kPathHeadCharacters + kPathTailCharacters < kPathWholeCharacters);
  // The first kPathWholeCharacters characters are written out; of the rest only where each of
  // the last kPathTailCharacters starts is kept (in a ring), so a path of megabytes is only
  // counted.
  std::string shown;
  size_t characters = 0, headEnd = 0;
  std::array<size_t, kPathTailCharacters> starts{};
  for (size_t i = 0; i < path.size(); ++characters) {
    const QuotedPiece piece = QuotedPieceAt(path, i);
    if (characters == kPathHeadCharacters) headEnd = shown.size();
    if (characters < kPathWholeCharacters) AppendPiece(shown, path, i, piece);
    starts[characters % kPathTailCharacters] = i;
    i += piece.bytes;
  }
  if (characters <= kPathWholeCharacters) return shown;
  shown.resize(headEnd);
  shown += "\u2026";
  // The character kPathTailCharacters before the end took the slot the next one would take.
  for (size_t i = starts[characters % kPathTailCharacters]; i < path.size();) {
    const QuotedPiece piece = QuotedPieceAt(path, i);
    AppendPiece(shown, path, i, piece);
    i += piece.bytes;
  }
  return shown;
}

std::string QuotedPath(std::string_view path) {
  return "\"" + PathExcerpt(path) + "\"";
}

}  // namespace lentora
