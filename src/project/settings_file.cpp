/*
 * Reads, checks and writes the settings text file, and moves its values to and from the window's
 * Parameters. ReadSettings and FormatSettings walk the fields in the same order, so a field added
 * to one must be added to the other at the same place. ReadSettingsFile adds the empty-file case
 * and clamping on top of ReadSettings. LoadSettingsFile and StartSettingsFile both go through
 * ReadSettingsOrNew and then write the file back in the current format. StartSettingsFile turns a
 * read failure into a message and moves a damaged regular file aside with a no-replace rename
 * before the new file is written.
 */
#include "project/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/errors.h"
#include "platform/text_numbers.h"

namespace lentora {
namespace {

constexpr const char* kLine3 = "Lentora 10.1 settings - https://lentora.example/";

Fixed Value(double v) {
  return FixedFromReal(v);
}

// Both bounds are inclusive and compared in fixed point. LPI 9 passes, while 8.9999 (raw 89999)
// fails and becomes 42.4775.
bool Within(Fixed v, double low, double high) {
  return v >= FixedFromReal(low) && v <= FixedFromReal(high);
}

}  // namespace

SettingsValues NewSettings() {
  SettingsValues v;
  v.LanguageChinese = 0;
  v.GlobalDepth = Value(1.0);
  v.Lpi = Value(42.4775);
  v.OutDpi = Value(720);
  v.OutWidthCm = Value(5);
  v.OutHeightCm = Value(5);
  v.InterlaceColorOption = 2;
  v.VCompress = 1;
  return v;
}

namespace {

SettingsValues ReadSettings(TextNumberReader& in) {
  SettingsValues v;
  // Each reserved integer is narrowed to int32_t, keeping only its low 32 bits.
  for (int32_t& r : v.Reserved) r = static_cast<int32_t>(in.ReadInteger());
  v.LanguageChinese = static_cast<uint8_t>(in.ReadInteger());
  v.GlobalDepth = Value(in.ReadReal());
  in.SkipLine();
  v.Lpi = Value(in.ReadReal());
  // Read only to step past the field. FormatSettings writes 7 whatever was read.
  in.ReadInteger();  // the number of views: always 7
  v.OutDpi = Value(in.ReadReal());
  v.OutWidthCm = Value(in.ReadReal());
  v.OutHeightCm = Value(in.ReadReal());
  // The narrowing keeps the low eight bits, so 258 becomes 2. ClampSettings then checks the
  // result.
  v.InterlaceColorOption = static_cast<uint8_t>(in.ReadInteger());
  v.VCompress = static_cast<uint8_t>(in.ReadInteger());
  return v;
}

}  // namespace

SettingsValues ParseSettings(const std::string& content) {
  TextNumberReader in(content);
  return ReadSettings(in);
}

void ClampSettings(SettingsValues& v) {
  if (!Within(v.Lpi, 9, 210)) v.Lpi = Value(42.4775);
  if (!Within(v.OutDpi, 100, 10160)) v.OutDpi = Value(1200);
  if (!Within(v.OutWidthCm, 1, 500)) v.OutWidthCm = Value(5);
  if (!Within(v.OutHeightCm, 1, 500)) v.OutHeightCm = Value(5);
  // Valid ranges are 0..2 for the colour option and 1..32 for the compression. The depth must lie
  // above 0 and at most 100.
  if (v.InterlaceColorOption > 2) v.InterlaceColorOption = 2;
  if (v.VCompress < 1 || v.VCompress > 32) v.VCompress = 1;
  if (v.GlobalDepth <= 0 || v.GlobalDepth > Value(100)) v.GlobalDepth = Value(1.0);
}

std::string FormatSettings(const SettingsValues& v) {
  TextNumberWriter w;
  for (int32_t r : v.Reserved) {
    w.Integer(r);
    w.Blank();
  }
  w.Integer(v.LanguageChinese);
  w.Blank();
  w.Real(FixedToReal(v.GlobalDepth));
  w.LineEnd();
  w.Real(FixedToReal(v.Lpi));
  w.Blank();
  w.Integer(7);
  w.Blank();
  w.Real(FixedToReal(v.OutDpi));
  w.Blank();
  w.Real(FixedToReal(v.OutWidthCm));
  w.Blank();
  w.Real(FixedToReal(v.OutHeightCm));
  w.Blank();
  w.Integer(v.InterlaceColorOption);
  w.Blank();
  w.Integer(v.VCompress);
  w.LineEnd();
  w.Text(kLine3);
  w.LineEnd();
  return w.Content();
}

namespace {

// The values a start begins with: a new file's where there is no file, else the file's own.
// Raises as ReadSettingsFile does.
SettingsValues ReadSettingsOrNew(const std::string& path) {
  struct stat st {};
  // Only a path that lstat reports as absent (ENOENT) skips reading. Every other case goes through
  // ReadSettingsFile, so its exceptions reach the caller.
  if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) return NewSettings();
  return ReadSettingsFile(path);
}

}  // namespace

SettingsValues LoadSettingsFile(const std::string& path) {
  const SettingsValues v = ReadSettingsOrNew(path);
  // Writing straight back stores the clamped values in the current layout. A failed write raises
  // even though the values were read.
  SaveSettingsFile(path, v);
  return v;
}

SettingsValues ReadSettingsFile(const std::string& path) {
  TextNumberReader in = TextNumberReader::FromFile(path);
  // A file emptied by a crash or a full disk holds none of the user's values: it starts as a
  // new one rather than with the clamps' substitutes.
  if (in.AtEnd()) return NewSettings();
  SettingsValues v = ReadSettings(in);
  ClampSettings(v);
  return v;
}

std::string DamagedSettingsName(const std::string& path, int n) {
  // n = 1 gives "path.damaged" and n = 3 gives "path.damaged-3". Any n of 1 or less, including 0,
  // gives no suffix.
  return path + ".damaged" + (n <= 1 ? std::string() : "-" + std::to_string(n));
}

namespace {

constexpr int kDamagedNameTries = 100;

// Renames from to to unless to exists; false with errno set when it did not happen.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL or ENOSYS mean the call or its flag is not supported. Any other error, EEXIST included,
  // returns false with errno as renameat2 set it.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: look first, then rename.
  struct stat st {};
  if (lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  // An lstat error other than absence is reported as it stands. Only a confirmed missing target
  // goes on to rename.
  if (errno != ENOENT) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// Moves the file aside under the first free damaged name; empty, with the reason in why, when
// it cannot.
std::string MoveAside(const std::string& path, std::string& why) {
  for (int n = 1; n <= kDamagedNameTries; ++n) {
    const std::string to = DamagedSettingsName(path, n);
    if (RenameNoReplace(path, to)) return to;
    // EEXIST moves on to the next name. Any other error stops at once, with strerror's text as the
    // reason.
    if (errno != EEXIST) {
      why = std::strerror(errno);
      return {};
    }
  }
  why = "every name up to \"" + DamagedSettingsName(path, kDamagedNameTries) + "\" is taken";
  return {};
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a link to a regular file counts as not regular and is never
  // moved.
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string CannotWrite(const std::string& path, const std::exception& e) {
  return "The settings file \"" + path + "\" cannot be written: " + e.what() +
         "\nThe settings of this session will not be kept.";
}

}  // namespace

SettingsAtStart StartSettingsFile(const std::string& path) {
  SettingsAtStart r;
  bool damaged = false;
  std::string failure;
  try {
    r.Values = ReadSettingsOrNew(path);
  } catch (const PlatformError& e) {
    damaged = true;
    failure = e.what();
    r.Values = NewSettings();
  }
  if (damaged) {
    const std::string head = "The settings file \"" + path + "\" cannot be read: " + failure + "\n";
    // Returning here skips the save below, so nothing is written at path this session.
    if (!IsRegularFile(path)) {
      r.WriteAtExit = false;
      r.Problem = head +
                  "It is not a regular file and is left as it is; the program starts with its "
                  "default settings, and the settings of this session will not be kept.";
      return r;
    }
    std::string why;
    // The damaged file is moved before the save, so the new file takes a free name and never
    // overwrites the old bytes.
    r.KeptDamagedAs = MoveAside(path, why);
    if (r.KeptDamagedAs.empty()) {
      r.WriteAtExit = false;
      r.Problem = head + "It cannot be moved aside (" + why +
                  ") and is left as it is; the program starts with its default settings, and "
                  "the settings of this session will not be kept.";
      return r;
    }
    r.Problem = head + "It is kept unchanged as \"" + r.KeptDamagedAs +
                "\"; the program starts with its default settings.";
  }
  try {
    SaveSettingsFile(path, r.Values);
  } catch (const std::exception& e) {
    // Catching std::exception keeps any save error as a message rather than letting it escape.
    // WriteAtExit stays unchanged.
    r.Problem += (r.Problem.empty() ? "" : "\n") + CannotWrite(path, e);
  }
  return r;
}

void SaveSettingsFile(const std::string& path, const SettingsValues& v) {
  TextNumberWriter w;
  // The formatted text goes through a TextNumberWriter so that the writer's Save produces the
  // file.
  w.Text(FormatSettings(v));
  w.Save(path);
}

// LanguageChinese is not carried into Parameters. SettingsFrom takes it from its caller instead.
void ReadSettingsInto(const SettingsValues& v, Parameters& p) {
  p.SettingsReserved = v.Reserved;
  p.GlobalDepth = v.GlobalDepth;
  p.Lpi = v.Lpi;
  p.OutDpi = v.OutDpi;
  p.OutWidthCm = v.OutWidthCm;
  p.OutHeightCm = v.OutHeightCm;
  p.InterlaceColorOption = v.InterlaceColorOption;
  p.VCompress = v.VCompress;
}

SettingsValues SettingsFrom(const Parameters& p, uint8_t languageChinese) {
  SettingsValues v;
  v.Reserved = p.SettingsReserved;
  v.LanguageChinese = languageChinese;
  v.GlobalDepth = p.GlobalDepth;
  v.Lpi = p.Lpi;
  v.OutDpi = p.OutDpi;
  v.OutWidthCm = p.OutWidthCm;
  v.OutHeightCm = p.OutHeightCm;
  v.InterlaceColorOption = p.InterlaceColorOption;
  v.VCompress = p.VCompress;
  return v;
}

}  // namespace lentora
