#include "shared/work_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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

// Opens the folder dir, creating it when it is missing (one level only, so a drive root that is
// gone is not made up). Returns the descriptor, or -1 when it cannot be made or opened; a folder
// that exists but is refused is also -1, with the reason in *refusal.
int OpenWorkFolder(const std::string& dir, std::string* refusal) {
  if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return -1;
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd < 0) {
    if (lstat(dir.c_str(), &st) == 0) *refusal = RefusalOf(st, dir);
    return -1;
  }
  *refusal = fstat(fd, &st) == 0 ? RefusalOf(st, dir) : "";
  if (!refusal->empty()) {
    close(fd);
    return -1;
  }
  // A folder others may write in could have its work files, or its holder's owner file, removed
  // or replaced under the program: it is made this user's alone first, or not used.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 &&
      fchmod(fd, st.st_mode & 07777 & ~(S_IWGRP | S_IWOTH)) != 0) {
    *refusal = "The work folder \"" + dir +
               "\" can be written by other users, and that cannot be changed: it is not used "
               "and nothing in it is touched.";
    close(fd);
    return -1;
  }
  return fd;
}

// ---- Holding a folder: its owner file

std::string ReadWhole(int fd) {
  std::string text;
  char buf[512];
  off_t at = 0;
  for (;;) {
    const ssize_t got = pread(fd, buf, sizeof buf, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || text.size() > 4096) break;
    text.append(buf, static_cast<size_t>(got));
    at += got;
  }
  return text;
}

bool WriteWhole(int fd, const std::string& text) {
  if (ftruncate(fd, 0) != 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t put =
        pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// Whether name in dirFd (AT_FDCWD: a path) still leads to the file or folder open on fd, not
// through a link: a holder that quits removes its owner file, and a folder of its own.
bool StillNamed(int dirFd, const char* name, int fd) {
  struct stat open {};
  struct stat named {};
  return fstat(fd, &open) == 0 && fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// flock, again when a signal interrupted it; errno tells why it failed.
bool LockExclusive(int fd) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}

enum class Claim { Taken, Busy, Failed };

struct ClaimResult {
  Claim Outcome = Claim::Failed;
  int OwnerFd = -1;  // Taken: the owner file, open for as long as the folder is held
};

// Replaces the stamp of a holder that is gone (read from ownerFd as seen) by this process's, where
// no lock can be had. Two processes taking over the one folder at once are kept apart by a file
// only one of them can make; the one that makes it checks that the stamp is still the one it read.
Claim TakeOver(int dirFd, int ownerFd, const std::string& seen) {
  const int guard = openat(dirFd, kWorkFolderTakeOverFile,
                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (guard < 0) return Claim::Busy;
  const bool same = StillNamed(dirFd, kWorkFolderOwnerFile, ownerFd) && ReadWhole(ownerFd) == seen;
  const bool written = same && WriteWhole(ownerFd, FormatOwnerStamp(ThisProcessStamp(false)));
  unlinkat(dirFd, kWorkFolderTakeOverFile, 0);
  close(guard);
  return written ? Claim::Taken : Claim::Busy;
}

// Whether the folder of this owner file, now locked by this process, is free: free unless a holder
// that took it without a lock (another host without a lock manager) may still be running.
bool FreeOnceLocked(int ownerFd) {
  const std::optional<OwnerStamp> stamp = ParseOwnerStamp(ReadWhole(ownerFd));
  return !stamp || stamp->Locked || !OwnerMayBeRunning(*stamp);
}

// Claims the existing owner file on fd for this process.
Claim ClaimExisting(int dirFd, int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) return Claim::Failed;
  if (LockExclusive(fd)) {
    if (!StillNamed(dirFd, kWorkFolderOwnerFile, fd)) return Claim::Failed;  // its holder quit
    if (!FreeOnceLocked(fd)) return Claim::Busy;
    return WriteWhole(fd, FormatOwnerStamp(ThisProcessStamp(true))) ? Claim::Taken : Claim::Failed;
  }
  if (errno == EWOULDBLOCK) return Claim::Busy;
  // No lock can be had here: the stamp tells whether its holder may still be running. One that
  // cannot be read (being written, or damaged) is taken as running.
  const std::string seen = ReadWhole(fd);
  const std::optional<OwnerStamp> stamp = ParseOwnerStamp(seen);
  if (!stamp || OwnerMayBeRunning(*stamp)) return Claim::Busy;
  return TakeOver(dirFd, fd, seen);
}

// Makes the owner file of a folder that has none: written whole under a name of this process's
// own, locked where that can be done, then linked in place, which fails if another process put
// one there first. Busy then, so that the caller looks at that one.
ClaimResult ClaimNew(int dirFd) {
  static std::atomic<unsigned> made{0};
  const std::string tmp = std::string(kWorkFolderOwnerFile) + "." + std::to_string(getpid()) + "-" +
                          std::to_string(++made);
  const int fd =
      openat(dirFd, tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return {};
  const bool locked = LockExclusive(fd);
  bool placed = WriteWhole(fd, FormatOwnerStamp(ThisProcessStamp(locked)));
  int linkError = 0;
  if (placed && linkat(dirFd, tmp.c_str(), dirFd, kWorkFolderOwnerFile, 0) != 0) {
    linkError = errno;
    // Over NFS a link that was made can still answer with an error: the count of names tells.
    struct stat st {};
    placed = linkError != EEXIST && fstat(fd, &st) == 0 && st.st_nlink == 2;
  }
  unlinkat(dirFd, tmp.c_str(), 0);
  if (placed) return {Claim::Taken, fd};
  close(fd);
  return {linkError == EEXIST ? Claim::Busy : Claim::Failed, -1};
}

// Claims the open folder dirFd for this process: through its owner file, locked where the file
// system can lock it, else decided by the stamp of the holder it names.
ClaimResult ClaimFolder(int dirFd) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd =
        openat(dirFd, kWorkFolderOwnerFile, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno != ENOENT) return {};  // a link or something else in the owner file's place
      const ClaimResult made = ClaimNew(dirFd);
      if (made.Outcome == Claim::Busy) continue;  // another one was made meanwhile: look at it
      return made;
    }
    const Claim claim = ClaimExisting(dirFd, fd);
    if (claim == Claim::Taken) return {Claim::Taken, fd};
    close(fd);
    if (claim == Claim::Busy) return {Claim::Busy, -1};
    // Failed: its holder removed it as it quit, or it is not a file of this user. The next look
    // tells which.
    struct stat st {};
    if (fstatat(dirFd, kWorkFolderOwnerFile, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        (!S_ISREG(st.st_mode) || st.st_uid != geteuid()))
      return {};
  }
  return {Claim::Busy, -1};
}

// Lets go of a held folder: the owner file goes while it is still locked, so that no one finds
// a stamp of a holder that quit.
void ReleaseClaim(int dirFd, int ownerFd) {
  if (ownerFd < 0) return;
  if (StillNamed(dirFd, kWorkFolderOwnerFile, ownerFd)) unlinkat(dirFd, kWorkFolderOwnerFile, 0);
  close(ownerFd);
}

// Takes the work folder in root: "pelutemp", or when another instance holds it, the first free
// "pelutemp.<n>". Null when there is none; a "pelutemp" that exists but is refused leaves its
// reason in *refusal.
std::unique_ptr<HeldWorkFolder> TakeWorkFolder(const std::string& root, std::string* refusal) {
  if (root.empty()) return nullptr;
  for (int n = 1; n <= kMaxWorkFolders; ++n) {
    const std::string dir = (fs::path(root) / WorkFolderName(n)).string();
    for (int attempt = 0; attempt < 3; ++attempt) {
      std::string why;
      const int fd = OpenWorkFolder(dir, &why);
      if (fd < 0) {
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
      close(fd);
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
  // The owner file goes first, still locked; then a folder of its own, only when the name still
  // leads to it (rmdir takes an empty folder only: one that another instance has claimed
  // meanwhile holds that one's owner file and stays).
  ReleaseClaim(fd_, ownerFd_);
  if (ownFolder_) {
    const fs::path dir(dir_);
    const int parent = open(dir.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent >= 0 && StillNamed(parent, dir.filename().c_str(), fd_))
      unlinkat(parent, dir.filename().c_str(), AT_REMOVEDIR);
    if (parent >= 0) close(parent);
  }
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
