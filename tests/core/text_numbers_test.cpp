#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>

#include "platform/errors.h"
#include "platform/plain_text.h"
#include "platform/text_numbers.h"
#include "shared/fixed_point.h"

namespace lentora {
namespace {

TEST(FloatToStr, GeneralFormat) {
  struct Case {
    double v;
    const char* want;
  } cases[] = {{300, "300"},
               {72.5, "72.5"},
               {29.9974, "29.9974"},
               {10.0 / 1.5, "6.66666666666667"},
               {-0.25, "-0.25"},
               {0, "0"},
               {0.00001, "0.00001"},
               {0.000001, "1E-6"},
               {0.0001, "0.0001"},
               {1e15, "1E15"},
               {123456789012345.0, "123456789012345"},
               {1.5e-7, "1.5E-7"},
               {75.55, "75.55"}};
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.v), c.want) << c.v;
}

TEST(FloatToStr, SmallestFixedValueKeepsFixedForm) {
  EXPECT_EQ(FloatToStr(0.000015), "0.000015");
}

TEST(StrToFloat, AcceptsNumbersAndRejectsTheRest) {
  EXPECT_DOUBLE_EQ(StrToFloat("75.55"), 75.55);
  EXPECT_DOUBLE_EQ(StrToFloat(" -2.5 "), -2.5);
  EXPECT_DOUBLE_EQ(StrToFloat("1e3"), 1000);
  EXPECT_DOUBLE_EQ(StrToFloat(".5"), 0.5);
  for (const char* bad : {"", "abc", "1,5", "1.2.3", "e5", "nan", "inf", "0x10", "5 5"}) {
    try {
      StrToFloat(bad);
      ADD_FAILURE() << bad;
    } catch (const ConvertError& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("'") + bad + "' is not a valid floating point value");
    }
  }
}

TEST(StrToInt, DecimalAndHex) {
  EXPECT_EQ(StrToInt("42"), 42);
  EXPECT_EQ(StrToInt("-7"), -7);
  EXPECT_EQ(StrToInt("$1F"), 31);
  EXPECT_THROW(StrToInt("1.5"), ConvertError);
  EXPECT_THROW(StrToInt(""), ConvertError);
  EXPECT_THROW(StrToInt("99999999999999999999"), ConvertError);
}

// A message quotes a text that is not a number whole up to 40 characters; a longer one by its
// first 40 characters, cut between UTF-8 characters, then "…" and its length, so that a field of
// millions of characters gives a message of a line. A byte that is no part of a valid UTF-8
// character, and each byte of a control character, is shown as \xNN and counts as one
// character, so that bytes a message box cannot show, a NUL that would end the message or a
// line end cannot hide or cut what follows.
TEST(NotANumberMessage, QuotesAShortPieceOfALongText) {
  const std::string digits40 = "1234567890123456789012345678901234567890";
  const std::string e = "\u00e9";         // two bytes
  const std::string euro = "\u20ac";      // three bytes
  const std::string face = "\U0001F600";  // four bytes
  const auto times = [](const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
  };
  const std::string twentyE = times(e, 20), forty80 = times("\\x80", 40);
  const std::string a39(39, 'a');
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::string quoted;  // as the messages show it
  } cases[] = {
      {"12a", "'12a'"},
      {digits40 + "x", "'" + digits40 + "\u2026' (41 characters)"},
      {"x" + digits40.substr(1), "'x" + digits40.substr(1) + "'"},  // 40: whole
      {std::string(20'000'000, '7') + "x",
       "'" + std::string(40, '7') + "\u2026' (20000001 characters)"},
      // The 41st character cut off whole, of 2, 3 and 4 bytes.
      {a39 + twentyE + "x", "'" + a39 + e + "\u2026' (60 characters)"},
      {std::string(38, 'a') + euro + euro + euro + "x",
       "'" + std::string(38, 'a') + euro + euro + "\u2026' (42 characters)"},
      {a39 + face + face + "x", "'" + a39 + face + "\u2026' (42 characters)"},
      // Stray continuation bytes: none is a character, each is shown.
      {std::string(20'000'000, '\x80'), "'" + forty80 + "\u2026' (20000000 characters)"},
      {std::string(40, '\x80'), "'" + forty80 + "'"},
      {a39 + "\x80x", "'" + a39 + "\\x80\u2026' (41 characters)"},
      {a39 + "\xc2\x85x", "'" + a39 + "\\xC2\u2026' (42 characters)"},  // C1 control NEL
      {"12" + face.substr(0, 3) + "x" + euro.substr(0, 2),              // sequences cut short
       "'12\\xF0\\x9F\\x98x\\xE2\\x82'"},
      {"\xc0\xaf\xe0\x80\xaf", "'\\xC0\\xAF\\xE0\\x80\\xAF'"},           // overlong
      {"1\xed\xa0\x80", "'1\\xED\\xA0\\x80'"},                           // a surrogate
      {"\xf4\x90\x80\x80\xf5\xff", "'\\xF4\\x90\\x80\\x80\\xF5\\xFF'"},  // above U+10FFFF
      // Control characters: NUL, ESC, DEL, C1; CR, LF and TAB end a number in a file.
      {"1\0002"s, "'1\\x002'"},
      {std::string(4096, '\0'), "'" + times("\\x00", 40) + "\u2026' (4096 characters)"},
      {"\x1b[2J5\x7f", "'\\x1B[2J5\\x7F'"},
      {"5\u0085\u009f\u00a0", "'5\\xC2\\x85\\xC2\\x9F\u00a0'"},
      {"12\r", "'12\\x0D'"},
      {"1\t2\n", "'1\\x092\\x0A'"},
      // Bidirectional controls reorder what follows them ('12<U+202E>exe.tad' would read as
      // '12dat.exe'), line and paragraph separators break the line: each byte is shown, as a C1
      // control's, and counts as one character.
      {"12\u202eexe.tad", "'12\\xE2\\x80\\xAEexe.tad'"},  // right-to-left override
      {"a\u202ab\u202bc\u202cd\u202de",                   // embeddings, pop, left-to-right
       "'a\\xE2\\x80\\xAAb\\xE2\\x80\\xABc\\xE2\\x80\\xACd\\xE2\\x80\\xADe'"},
      {"1\u200e2\u200f3\u061c4",  // left-to-right, right-to-left and Arabic letter marks
       "'1\\xE2\\x80\\x8E2\\xE2\\x80\\x8F3\\xD8\\x9C4'"},
      {"\u2066a\u2067b\u2068c\u2069",  // isolates and their pop
       "'\\xE2\\x81\\xA6a\\xE2\\x81\\xA7b\\xE2\\x81\\xA8c\\xE2\\x81\\xA9'"},
      {"1\u20282\u20293", "'1\\xE2\\x80\\xA82\\xE2\\x80\\xA93'"},  // line, paragraph separator
      {a39 + "\u202ex", "'" + a39 + "\\xE2\u2026' (43 characters)"},
      // Their neighbours are characters like any other.
      {"\u061b\u200d\u2027\u202f\u2065\u206a", "'\u061b\u200d\u2027\u202f\u2065\u206a'"},
  };
  const std::pair<std::string, std::function<void(const std::string&)>> readers[] = {
      {"StrToFloat", [](const std::string& t) { StrToFloat(t); }},
      {"StrToInt32", [](const std::string& t) { StrToInt32(t); }},
      {"ReadInteger", [](const std::string& t) { TextNumberReader(t).ReadInteger(); }},
      {"ReadReal", [](const std::string& t) { TextNumberReader(t).ReadReal(); }},
  };
  for (const Case& c : cases) {
    for (const auto& [what, read] : readers) {
      const bool reader = what.rfind("Read", 0) == 0;
      // A file's number ends at a blank: a text holding one is a field's only.
      if (reader && c.text.find_first_of(" \t\r\n") != std::string::npos) continue;
      const std::string want =
          reader ? "Invalid numeric input: " + c.quoted
                 : c.quoted + (what == "StrToFloat" ? " is not a valid floating point value"
                                                    : " is not a valid integer value");
      try {
        read(c.text);
        ADD_FAILURE() << what << " took " << c.text.substr(0, 50);
      } catch (const ConvertError& err) {
        const std::string got = err.what();
        EXPECT_EQ(got.substr(0, 300), want) << what << ", " << c.text.size() << " bytes";
      }
    }
  }
}

// A path in a message, as every text of a file that cannot be opened, read or written names it:
// up to 160 characters whole, a longer one by its first 40 characters, "…" and its last 100, so
// that its start and its file name stay readable; characters are shown and counted as a field's
// quote shows and counts them. A message is short and of one line whatever the path holds.
TEST(PathQuote, NamesAPathShortOnOneLineWithItsFileName) {
  const auto times = [](const std::string& piece, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += piece;
    return out;
  };
  const std::string face = "\U0001F600", euro = "\u20ac", dots = "\u2026";
  const std::string ordinary = "/home/ann/pictures/2024 summer/landscape.psd";
  // 13 + 6 * 1663 + 9 = 10,000 characters.
  const std::string deep = "/srv/lentora/" + times("album/", 1663) + "photo.psd";
  const std::string n156(156, 'n');
  struct Case {
    std::string path;
    std::string quoted;  // as the messages show it
  } cases[] = {
      {ordinary, "\"" + ordinary + "\""},                                  // whole, as it is
      {"/" + n156.substr(1) + ".psd", "\"/" + n156.substr(1) + ".psd\""},  // 160: whole
      {"/" + n156 + ".psd", "\"/" + n156.substr(0, 39) + dots + n156.substr(0, 96) + ".psd\""},
      {deep, "\"" + deep.substr(0, 40) + dots + deep.substr(deep.size() - 100) + "\""},
      {"/" + std::string(1'000'000, 'n') + ".psd",
       "\"/" + std::string(39, 'n') + dots + std::string(96, 'n') + ".psd\""},
      // A project's line 1 of 4,000 bytes 0x80 beside the project: no byte is a character.
      {"/d/a/" + std::string(4000, '\x80'),
       "\"/d/a/" + times("\\x80", 35) + dots + times("\\x80", 100) + "\""},
      {"/d/a/" + std::string(4000, '\x80') + ".psd",
       "\"/d/a/" + times("\\x80", 35) + dots + times("\\x80", 96) + ".psd\""},
      // Characters of up to 4 bytes are cut whole at either end.
      {"/" + times(face, 200), "\"/" + times(face, 39) + dots + times(face, 100) + "\""},
      {"/" + std::string(200, 'a') + euro + std::string(99, 'b'),
       "\"/" + std::string(39, 'a') + dots + euro + std::string(99, 'b') + "\""},
      {"/" + std::string(200, 'a') + euro + std::string(100, 'b'),
       "\"/" + std::string(39, 'a') + dots + std::string(100, 'b') + "\""},
      // A sequence cut short at the tail's start: its bytes are shown one by one.
      {"/" + std::string(200, 'a') + "\xe2\x82" + std::string(99, 'b'),
       "\"/" + std::string(39, 'a') + dots + "\\x82" + std::string(99, 'b') + "\""},
      // Control characters, bytes that are no characters, bidirectional controls.
      {"/tmp/two\r\nlines.psd", "\"/tmp/two\\x0D\\x0Alines.psd\""},
      {"/tmp/\xff\xfe\x1b[2J.psd", "\"/tmp/\\xFF\\xFE\\x1B[2J.psd\""},
      {"/home/ann/12\u202eexe.tad", "\"/home/ann/12\\xE2\\x80\\xAEexe.tad\""},
      {"/home/ann/pic\u2028ture.psd", "\"/home/ann/pic\\xE2\\x80\\xA8ture.psd\""},
  };
  // A message of a path of megabytes is named by its size and its start when it differs.
  const auto same = [](const std::string& got, const std::string& want, const std::string& what,
                       const std::string& path) {
    if (got == want) return;
    ADD_FAILURE() << what << " of a path of " << path.size() << " bytes, " << got.size()
                  << " bytes: " << got.substr(0, 400) << "\n  wanted " << want.size()
                  << " bytes: " << want.substr(0, 400);
  };
  for (const Case& c : cases) {
    const std::string& p = c.path;
    const std::string& q = c.quoted;
    EXPECT_LE(q.size(), 2 + 4 * 160u);
    same(QuotedPath(p), q, "QuotedPath", p);
    same(PathExcerpt(p), q.substr(1, q.size() - 2), "PathExcerpt", p);
    same(FileNotFoundText(p),
         "Cannot open file " + q + ". The file was not found or cannot be read.",
         "FileNotFoundText", p);
    same(NotRegularFileText(p),
         "Cannot open file " + q +
             ": it is not a regular file (a folder, a named pipe or a device).",
         "NotRegularFileText", p);
    same(CannotCreateText(p), "Cannot create file " + q + ".", "CannotCreateText", p);
    same(CannotCreateText(p, "it is a device"), "Cannot create file " + q + ": it is a device.",
         "CannotCreateText(why)", p);
    same(CannotCreateText(p, EROFS), "Cannot create file " + q + ": Read-only file system.",
         "CannotCreateText(errno)", p);
    same(ReadBeyondEndText(p), "Read beyond end of file " + q + ".", "ReadBeyondEndText", p);
    same(ReadBeyondEndText(p, "the pixel data of layer 2 runs past the end of the file"),
         "Read beyond end of file " + q +
             ": the pixel data of layer 2 runs past the end of the file.",
         "ReadBeyondEndText(what)", p);
    same(LinkedWorkFileText(p),
         "Cannot open file " + q +
             ": it is a symbolic link in the work folder, and links there are never followed.",
         "LinkedWorkFileText", p);
    same(WriteErrorText(p), "Cannot write file " + q + ". The disk may be full.", "WriteErrorText",
         p);
  }
}

// Process ids and clock counts read back from the system's and the program's own small files:
// the whole text is one number within its type, or it is none.
TEST(ParseDecimal, TakesAWholeNumberWithinItsTypeOnly) {
  struct Case {
    const char* text;
    bool unsignedOk;
    uint64_t unsignedValue;
    bool signedOk;
    int32_t signedValue;
  };
  const Case cases[] = {
      {"12", true, 12, true, 12},
      {"0", true, 0, true, 0},
      {"18446744073709551615", true, UINT64_MAX, false, 0},
      {"18446744073709551616", false, 0, false, 0},
      {"2147483648", true, 2147483648u, false, 0},
      {"-5", false, 0, true, -5},
      {"", false, 0, false, 0},
      {"+5", false, 0, false, 0},
      {" 5", false, 0, false, 0},
      {"5 ", false, 0, false, 0},
      {"5x", false, 0, false, 0},
      {"0x1F", false, 0, false, 0},
  };
  for (const Case& c : cases) {
    uint64_t u = 99;
    int32_t i = 99;
    EXPECT_EQ(ParseDecimal(c.text, u), c.unsignedOk) << c.text;
    EXPECT_EQ(ParseDecimal(c.text, i), c.signedOk) << c.text;
    EXPECT_EQ(u, c.unsignedOk ? c.unsignedValue : 99) << c.text;  // untouched when refused
    EXPECT_EQ(i, c.signedOk ? c.signedValue : 99) << c.text;
  }
}

TEST(RealToFileText, TwentyThreeCharacters) {
  EXPECT_EQ(RealToFileText(42.4775), " 4.24775000000000E+0001");
  EXPECT_EQ(RealToFileText(-2.5), "-2.50000000000000E+0000");
  EXPECT_EQ(RealToFileText(0), " 0.00000000000000E+0000");
  EXPECT_EQ(RealToFileText(0.001), " 1.00000000000000E-0003");
  EXPECT_EQ(RealToFileText(10000), " 1.00000000000000E+0004");
  EXPECT_EQ(RealToFileText(42.4775).size(), 23u);
}

TEST(TextNumberReader, SkipsBlanksAndLineEndsAndGivesZeroAtTheEnd) {
  TextNumberReader r("  12 -3\r\n 4.24775000000000E+0001\r\n\r\n7");
  EXPECT_EQ(r.ReadInteger(), 12);
  EXPECT_EQ(r.ReadInteger(), -3);
  EXPECT_DOUBLE_EQ(r.ReadReal(), 42.4775);
  EXPECT_EQ(r.ReadInteger(), 7);
  EXPECT_EQ(r.ReadInteger(), 0);
  EXPECT_DOUBLE_EQ(r.ReadReal(), 0.0);
  EXPECT_TRUE(r.Eof());
}

TEST(TextNumberReader, NotANumberIsAConversionError) {
  TextNumberReader r("5 x7 9");
  EXPECT_EQ(r.ReadInteger(), 5);
  EXPECT_THROW(r.ReadInteger(), ConvertError);
  TextNumberReader r2("1.5");
  EXPECT_THROW(r2.ReadInteger(), ConvertError);
}

TEST(TextNumberReader, LinesKeepTheirText) {
  TextNumberReader r("C:/pics/a b.psd\r\n99100\r\n");
  EXPECT_EQ(r.ReadLine(), "C:/pics/a b.psd");
  EXPECT_EQ(r.ReadInteger(), 99100);
}

TEST(TextNumberWriter, WritesTheFileForm) {
  TextNumberWriter w;
  w.Integer(99100);
  w.Blank();
  w.Real(75.55);
  w.LineEnd();
  EXPECT_EQ(w.Content(), "99100  7.55500000000000E+0001\r\n");
}

TEST(Fixed, ParseAndShow) {
  EXPECT_EQ(FixedFromText("75.55"), 755500);
  EXPECT_EQ(FixedFromText("0.00005"), 0);  // 0.5 rounds to the even 0
  EXPECT_EQ(FixedToText(299974), "29.9974");
  EXPECT_EQ(FixedToText(725000), "72.5");
  EXPECT_EQ(FixedToText(3000000), "300");
  EXPECT_THROW(FixedFromText("abc"), ConvertError);
}

}  // namespace
}  // namespace lentora
