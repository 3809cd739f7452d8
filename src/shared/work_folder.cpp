#include "shared/work_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/held_folder.h"
#include "shared/work_folder_owner.h"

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

// The names a work folder may have: "pelutemp" for the first instance, "pelutemp.<n>" (n from 2
// to kMaxWorkFolders) for the instances started while it runs.
constexpr int kMaxWorkFolders = 99;

std::string WorkFolderName(int n) {
  return n == 1 ? kWorkFolderName : std::string(kWorkFolderName) + "." + std::to_string(n);
}

bool IsWorkFolderName(const std::string& name) {
  for (int n = 1; n <= kMaxWorkFolders; ++n)
    if (name == WorkFolderName(n)) return true;
  return false;
}

struct OpenFolder {
  int Fd = -1;        // -1 when it cannot be made or opened, or is refused
  bool Made = false;  // made by this call
  int Error = 0;      // Fd -1: the system's reason, where the system refused a step
};

// Opens the folder dir, creating it when it is missing (one level only, so a drive root that is
// gone is not made up). A folder that exists but is refused is not opened, with the reason in
// *refusal.
OpenFolder OpenWorkFolder(const std::string& dir, std::string* refusal) {
  OpenFolder out;
  out.Made = mkdir(dir.c_str(), 0777) == 0;
  if (!out.Made && errno != EEXIST) {
    out.Error = errno;
    return out;
  }
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd < 0) {
    out.Error = errno;
    if (lstat(dir.c_str(), &st) == 0) *refusal = RefusalOf(st, dir);
    return out;
  }
  *refusal = fstat(fd, &st) == 0 ? RefusalOf(st, dir) : "";
  if (!refusal->empty()) {
    close(fd);
    return out;
  }
  // A folder others may write in could have its work files, or its holder's owner file, removed
  // or replaced under the program: it is made this user's alone first, or not used.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 &&
      fchmod(fd, st.st_mode & 07777 & ~(S_IWGRP | S_IWOTH)) != 0) {
    *refusal = "The work folder \"" + dir +
               "\" can be written by other users, and that cannot be changed: it is not used "
               "and nothing in it is touched.";
    close(fd);
    return out;
  }
  out.Fd = fd;
  return out;
}

// Removes the folder dir, open on fd, when its name still leads to it and it is empty (rmdir
// takes an empty folder only: one that another instance has claimed meanwhile holds that one's
// owner file and stays).
void RemoveEmptyFolder(const std::string& dir, int fd) {
  const fs::path path(dir);
  const int parent = open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return;
  if (StillNamed(parent, path.filename().c_str(), fd))
    unlinkat(parent, path.filename().c_str(), AT_REMOVEDIR);
  close(parent);
}

std::string NoRoomText(const std::string& dir, int error) {
  return "The work folder \"" + dir +
         "\" cannot be created: " + std::generic_category().message(error) + ".";
}

// Takes the work folder in root: "pelutemp", or when another instance holds it, the first free
// "pelutemp.<n>". Null when there is none; a "pelutemp" that exists but is refused leaves its
// reason in *refusal, and so does a file system that takes nothing more, which ends the search
// at once: every other name would fail alike.
std::unique_ptr<HeldWorkFolder> TakeWorkFolder(const std::string& root, std::string* refusal) {
  if (root.empty()) return nullptr;
  for (int n = 1; n <= kMaxWorkFolders; ++n) {
    const std::string dir = (fs::path(root) / WorkFolderName(n)).string();
    for (int attempt = 0; attempt < 3; ++attempt) {
      std::string why;
      const OpenFolder folder = OpenWorkFolder(dir, &why);
      const int fd = folder.Fd;
      if (fd < 0) {
        if (NoRoomToWrite(folder.Error)) {
          *refusal = NoRoomText(dir, folder.Error);
          return nullptr;
        }
        if (n == 1) {
          *refusal = why;
          return nullptr;
        }
        break;  // a folder of its own that cannot be had: the next name
      }
      const ClaimResult claim = ClaimFolder(fd);
      if (claim.Outcome == Claim::Taken && StillNamed(AT_FDCWD, dir.c_str(), fd))
        return std::make_unique<HeldWorkFolder>(dir, fd, claim.OwnerFd, n > 1);
      ReleaseClaim(fd, claim.OwnerFd);
      const bool gone = !StillNamed(AT_FDCWD, dir.c_str(), fd);
      // A folder this start made and could not have is not left behind.
      if (folder.Made && !gone) RemoveEmptyFolder(dir, fd);
      close(fd);
      if (claim.Outcome == Claim::Failed && NoRoomToWrite(claim.Error)) {
        *refusal = NoRoomText(dir, claim.Error);
        return nullptr;
      }
      if (!gone) break;  // held by another instance, or not to be had: the next name
    }
  }
  return nullptr;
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

HeldWorkFolder::HeldWorkFolder(std::string dir, int fd, int ownerFd, bool ownFolder)
    : dir_(std::move(dir)), fd_(fd), ownerFd_(ownerFd), ownFolder_(ownFolder) {
  HoldFolder(dir_, fd_);
}

HeldWorkFolder::~HeldWorkFolder() {
  // The owner file goes first, still locked; then a folder of its own, when empty.
  ReleaseClaim(fd_, ownerFd_);
  if (ownFolder_) RemoveEmptyFolder(dir_, fd_);
  ReleaseFolder(fd_);
  close(fd_);
}

WorkFolders SetUpWorkFolder(const Drives& drives) {
  const char letter = ChooseWorkDrive([&](char l) { return drives.FreeSpace(l); });
  std::string root = drives.Folder(letter);
  WorkFolders out;
  std::string refusal, fallbackRefusal;
  out.Held = TakeWorkFolder(root, &refusal);
  if (!out.Held) {
    root = drives.Folder('D');
    out.Held = TakeWorkFolder(root, &fallbackRefusal);
  }
  if (out.Held) out.WorkDir = out.Held->Dir() + "/";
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
  if (!IsWorkFolderName(dir.filename())) return;
  // A held folder is emptied through the descriptor it was held by; any other is opened without
  // following a link, and emptied through that descriptor only: a link put in the folder's
  // place, even after the check, leads nowhere.
  const int held = FindHeldFolder(dir.string());
  const int fd = held >= 0 ? openat(held, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                           : open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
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
    if (name == kWorkFolderOwnerFile) continue;  // goes as the hold ends, still locked
    unlinkat(fd, name.c_str(), 0);  // a file in use or protected stays; nothing is reported
  }
  closedir(listing);
}

}  // namespace lentora
