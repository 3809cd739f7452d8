#include "shared/work_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/drives.h"
#include "platform/errors.h"

namespace lentora {
namespace fs = std::filesystem;
namespace {

constexpr const char* kWorkFolderName = "pelutemp";

// Why the existing folder dir cannot be a work folder: a symbolic link (whatever it points to) or
// a folder of another user is refused, since the work folder is emptied at exit. Empty when it
// is a folder of this user.
std::string RefusalOf(const struct stat& st, const std::string& dir) {
  if (S_ISLNK(st.st_mode))
    return "The work folder \"" + dir +
           "\" is a symbolic link, not a folder: it is not used and nothing in it is touched.";
  if (S_ISDIR(st.st_mode) && st.st_uid != geteuid())
    return "The work folder \"" + dir +
           "\" belongs to another user: it is not used and nothing in it is touched.";
  return "";
}

// Creates root/pelutemp when it is missing; one level only, so a drive root that is gone is not
// made up. Returns the folder with a trailing '/', or empty on failure; a folder that exists but
// is refused is also empty, with the reason in *refusal.
std::string MakeWorkFolder(const std::string& root, std::string* refusal) {
  if (root.empty()) return "";
  const std::string dir = (fs::path(root) / kWorkFolderName).string();
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) {
    std::error_code ec;
    if (!fs::create_directory(dir, ec) || ec) return "";
    if (lstat(dir.c_str(), &st) != 0) return "";
  }
  *refusal = RefusalOf(st, dir);
  if (!refusal->empty() || !S_ISDIR(st.st_mode)) return "";
  return dir + "/";
}

std::string ViewGridFolder(const std::string& root) {
  return root.empty() ? "" : (fs::path(root) / "trevotemp").string() + "/";
}

}  // namespace

char ChooseWorkDrive(const std::function<int64_t(char)>& freeSpace) {
  for (char letter : {'G', 'F', 'E', 'D'})
    if (freeSpace(letter) > kWorkDriveMinFreeBytes) return letter;
  return 'C';
}

WorkFolders SetUpWorkFolder(const Drives& drives) {
  const char letter = ChooseWorkDrive([&](char l) { return drives.FreeSpace(l); });
  std::string root = drives.Folder(letter);
  WorkFolders out;
  std::string refusal, fallbackRefusal;
  out.WorkDir = MakeWorkFolder(root, &refusal);
  if (out.WorkDir.empty()) {
    root = drives.Folder('D');
    out.WorkDir = MakeWorkFolder(root, &fallbackRefusal);
  }
  out.ViewGridDir = ViewGridFolder(root);
  if (!refusal.empty()) {
    out.Error = refusal;
    if (!out.WorkDir.empty())
      out.Error += " The work folder \"" + out.WorkDir + "\" (drive D:) is used instead.";
  }
  if (out.WorkDir.empty()) {
    if (!out.Error.empty()) out.Error += "\n";
    if (!fallbackRefusal.empty() && fallbackRefusal != refusal) out.Error += fallbackRefusal + "\n";
    const std::string first = drives.Folder(letter);
    out.Error += std::string("The work folder \"") + kWorkFolderName +
                 "\" cannot be created in \"" + first + "\" (drive " + letter + ":)";
    out.Error += root.empty() ? ", and no drive D: is set up to hold it instead."
                              : " nor in \"" + root + "\" (drive D:).";
    out.Error += " Pictures cannot be imported until a work folder exists.";
  }
  return out;
}

void EmptyWorkFolder(const std::string& workDir) {
  if (workDir.empty()) return;
  fs::path dir(workDir);
  if (dir.filename().empty()) dir = dir.parent_path();
  if (dir.filename() != kWorkFolderName) return;
  // Opened without following a link, and emptied through that descriptor only: a link put in
  // the folder's place, even after the check, leads nowhere.
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    struct stat st {};
    if (lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      throw FileError(RefusalOf(st, dir.string()));
    throw FileError("Cannot open the work folder \"" + dir.string() +
                    "\": " + std::generic_category().message(error));
  }
  struct stat st {};
  const std::string refusal = fstat(fd, &st) == 0
                                  ? RefusalOf(st, dir.string())
                                  : "Cannot open the work folder \"" + dir.string() + "\".";
  if (!refusal.empty()) {
    close(fd);
    throw FileError(refusal);
  }
  DIR* listing = fdopendir(fd);
  if (!listing) {
    close(fd);
    throw FileError("Cannot open the work folder \"" + dir.string() + "\".");
  }
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat kind {};
    if (fstatat(fd, name.c_str(), &kind, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(kind.st_mode) && !S_ISLNK(kind.st_mode)) continue;
    unlinkat(fd, name.c_str(), 0);  // a file in use or protected stays; nothing is reported
  }
  closedir(listing);
}

}  // namespace lentora
