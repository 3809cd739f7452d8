// Plain text as the lowest floor of the program reads it: whole numbers in decimal digits, UTF-8
// characters, and the quote a message makes of a file's or a field's text. Nothing here reads or
// writes a file, so every other part of the platform may use it.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace lentora {

// The length of the valid UTF-8 character that starts at text[i] (i < text.size()): a
// well-formed sequence, with no overlong form, no surrogate and nothing above U+10FFFF; 0 when
// none starts there.
size_t Utf8CharacterAt(std::string_view text, size_t i);

// Text read from a file or typed into a field, as a message quotes it. A message box lays out
// every character it is given, so a field of millions would hold the window for minutes: text of
// up to kQuotedCharacters characters is quoted whole ('12a'), longer text by its first
// kQuotedCharacters characters, cut between characters, then "…" and its length:
// '1234567890123456789012345678901234567890…' (20000000 characters).
// Valid UTF-8 characters are shown as they are, except those that would break the message's
// line or change the order in which it reads. A byte that is not part of a valid UTF-8
// character (a stray continuation byte, an overlong form, a surrogate, a byte F5 to FF, a
// sequence cut short, a code point above U+10FFFF), and each byte of
//   - a control character: C0 controls with NUL, TAB, LF, CR and ESC; DEL; C1 controls U+0080
//     to U+009F;
//   - a bidirectional control: U+061C ARABIC LETTER MARK, U+200E and U+200F (left-to-right and
//     right-to-left marks), U+202A to U+202E (embeddings, pop, overrides) and U+2066 to U+2069
//     (isolates and their pop), so that '12<U+202E>exe.tad' cannot show as '12dat.exe';
//   - a line or paragraph separator, U+2028 and U+2029
// is shown as \xNN in upper-case hexadecimal (NUL as \x00, ESC as \x1B, a stray 0x80 as \x80,
// U+0085 as \xC2\x85, U+202E as \xE2\x80\xAE), and each such stand-in counts as one
// character, for the cut and for the length (U+202E counts as three).
// So a quote is valid UTF-8 of one line without NUL, of at most 4 bytes a character shown:
// a message is whole, short, on its own lines and read in its own order whatever the bytes
// quoted.
constexpr size_t kQuotedCharacters = 40;
std::string QuotedExcerpt(std::string_view text);
// The same without the quotes; text of up to wholeUpTo characters is given whole, longer text
// by its first kQuotedCharacters characters, "…" and its length. The result is of at most
// 4 * wholeUpTo + 200 bytes, whatever the text.
std::string TextExcerpt(std::string_view text, size_t wholeUpTo = kQuotedCharacters);

// A path as a message names it: a file that cannot be opened, read, written or imported, a
// project's document. Its characters are shown and counted as the quote above shows and counts
// them. A path of up to kPathWholeCharacters (160) characters is given whole, so an ordinary path
// comes out as it is; a longer one (the system opens paths of up to 4,096 bytes, a project's
// line 1 may hold megabytes) by its first kPathHeadCharacters (40) characters, "…" and its last
// kPathTailCharacters (100), each end cut between characters: the start tells where the file
// lies, the end its name: "/srv/lentora/album/album/album/album/alb…/album/album/photo.psd"
// (the tail shortened here).
// The result is valid UTF-8 of one line of at most 4 * 160 = 640 bytes (642 with the quotes),
// whatever the path.
constexpr size_t kPathWholeCharacters = 160;
constexpr size_t kPathHeadCharacters = 40;
constexpr size_t kPathTailCharacters = 100;
// The path as shown, without quotes.
std::string PathExcerpt(std::string_view path);
// The same in double quotes, as messages name a file: "/home/ann/pictures/landscape.psd"
// with its quotes. The texts of errors.* and the readers' messages name their paths so.
std::string QuotedPath(std::string_view path);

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

}  // namespace lentora
