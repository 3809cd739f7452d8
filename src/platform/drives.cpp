/*
 * Maps drive letters to folders through an in-memory map, filled by Map or from the [Drives] group
 * of an INI file; an unmapped C: falls back to the user's cache folder. Letters are upper-cased
 * and folders lose trailing slashes as they are stored, so either case and either spelling find
 * the same entry. Free space goes through a replaceable probe, which defaults to statvfs.
 * LoadConfiguration opens the file through OpenRegularFile first and, when that raises a
 * FileError, returns a text for the user instead of reading it.
 */
#include "platform/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <cctype>

#include "platform/binary_io.h"
#include "platform/errors.h"

namespace lentora {
namespace {

char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string WithoutTrailingSlash(std::string f) {
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

void LoadDriveGroup(QSettings& config, Drives& drives) {
  config.beginGroup("Drives");
  // Only the keys D to G are read; a key for C or for any other letter in the group is ignored.
  for (char letter = 'D'; letter <= 'G'; ++letter) {
    const QString folder = config.value(QString(QChar(letter))).toString().trimmed();
    if (!folder.isEmpty()) drives.Map(letter, QDir::cleanPath(folder).toStdString());
  }
  config.endGroup();
}

}  // namespace

int64_t FolderFreeSpace(const std::string& folder) {
  struct statvfs st {};
  if (folder.empty() || statvfs(folder.c_str(), &st) != 0) return -1;
  // f_bavail blocks times f_frsize is computed in 128 bits, because the product can exceed 64
  // bits; the result is then clamped to INT64_MAX.
  const unsigned __int128 bytes = static_cast<unsigned __int128>(st.f_bavail) * st.f_frsize;
  return bytes > static_cast<unsigned __int128>(INT64_MAX) ? INT64_MAX
                                                           : static_cast<int64_t>(bytes);
}

std::string Drives::Folder(char letter) const {
  letter = Upper(letter);
  auto it = folders_.find(letter);
  if (it != folders_.end()) return it->second;
  if (letter != 'C') return "";
  QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (cache.isEmpty()) cache = QDir::tempPath();
  // mkpath runs on every lookup of an unmapped C:, so the folder exists before the caller uses it.
  QDir().mkpath(cache);
  return WithoutTrailingSlash(cache.toStdString());
}

int64_t Drives::FreeSpace(char letter) const {
  const std::string folder = Folder(letter);
  if (folder.empty()) return -1;
  return probe_ ? probe_(folder) : FolderFreeSpace(folder);
}

void Drives::Map(char letter, const std::string& folder) {
  folders_[Upper(letter)] = WithoutTrailingSlash(folder);
}

void Drives::ClearMappings() {
  folders_.clear();
}

void Drives::LoadConfigurationFile(const std::string& iniPath) {
  QSettings config(QString::fromStdString(iniPath), QSettings::IniFormat);
  LoadDriveGroup(config, *this);
}

std::string ConfigurationFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString() +
         "/Lentora/Lentora.ini";
}

std::string Drives::LoadConfiguration() {
  // Only the user's own file is read, and only once it is known to be a regular file: a named
  // pipe in its place would otherwise hold the start for ever.
  const std::string path = ConfigurationFilePath();
  struct stat st {};
  // A missing file is not an error: nothing is mapped and no text is returned.
  if (stat(path.c_str(), &st) != 0) return "";
  try {
    ::close(OpenRegularFile(path, O_RDONLY));
  } catch (const FileError& e) {
    return std::string("The drive settings cannot be read: ") + e.what() +
           " No drives D: to G: are set up.";
  }
  LoadConfigurationFile(path);
  return "";
}

Drives& TheDrives() {
  static Drives drives;
  return drives;
}

}  // namespace lentora
