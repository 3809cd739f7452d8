#include "platform/atomic_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/in_place_write.h"
#include "platform/plain_text.h"
#include "platform/processes.h"
#include "platform/save_target.h"

namespace lentora {

namespace {

std::atomic<bool> g_forceNamedTemporaries{false};

std::string ProcFdPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// An unnamed file in the folder dirFd: it vanishes with the process unless it is linked in
// place, so a crash mid-export leaves nothing behind. -1 where the file system or the system
// cannot do it (no O_TMPFILE, or no /proc to link it through); other failures raise.
int OpenUnnamedFile(int dirFd, const std::string& path) {
  if (g_forceNamedTemporaries.load()) return -1;
  // Open for reading too: a save written into the existing file reads its content back from it.
  const int fd = ::openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return -1;
    throw FileError(CannotCreateText(path, errno));
  }
  struct stat st {};
  if (stat(ProcFdPath(fd).c_str(), &st) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

constexpr char kTemporaryMark[] = ".lentora-";
constexpr int kTemporarySuffix = 6;

bool IsSuffixChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The first bytes of name, at most room of them but at least its first piece: cut between UTF-8
// characters, so that a shortened name still reads as text, and between bytes where the name
// holds bytes that are no characters (a name from another system's encoding).
std::string NameHead(const std::string& name, size_t room) {
  if (name.size() <= room) return name;
  const auto pieceAt = [&](size_t i) { return std::max<size_t>(Utf8CharacterAt(name, i), 1); };
  // At least the first piece: where the limit leaves no room at all, the system refuses the name.
  size_t keep = pieceAt(0);
  while (keep < name.size() && keep + pieceAt(keep) <= room) keep += pieceAt(keep);
  return name.substr(0, keep);
}

// A name for a temporary file of this process beside the file called name:
// ".<name>.lentora-<pid>-XXXXXX", within the folder's limit of limit bytes. The temporary is 23
// or so bytes longer than the target, so a long name is shortened; the sweep knows the file by
// the part after the name, which stays whole.
std::string TemporaryName(const std::string& name, unsigned attempt, size_t limit) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint64_t x = (static_cast<uint64_t>(getpid()) << 32) ^ static_cast<uint64_t>(time(nullptr)) ^
               (uint64_t{attempt} * 0x9E3779B97F4A7C15ull) ^ reinterpret_cast<uintptr_t>(&name);
  const std::string mark = kTemporaryMark + std::to_string(getpid()) + "-";
  const size_t fixed = 1 + mark.size() + kTemporarySuffix;
  std::string tmp = "." + NameHead(name, limit > fixed ? limit - fixed : 0) + mark;
  for (int i = 0; i < kTemporarySuffix; ++i) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    tmp += kChars[(x >> 33) % (sizeof kChars - 1)];
  }
  return tmp;
}

// The process id in a name made by TemporaryName, or 0 when name is not one.
pid_t TemporaryOwner(const std::string& name) {
  const size_t mark = name.rfind(kTemporaryMark);
  if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2) return 0;
  const size_t digits = mark + sizeof kTemporaryMark - 1;
  const size_t dash = name.size() - kTemporarySuffix - 1;
  if (dash <= digits || dash - digits > 9 || name[dash] != '-') return 0;
  pid_t pid = 0;
  if (!ParseDecimal(std::string_view(name).substr(digits, dash - digits), pid) || pid <= 0)
    return 0;
  for (size_t i = dash + 1; i < name.size(); ++i)
    if (!IsSuffixChar(name[i])) return 0;
  return pid;
}

// Removes the temporary files of atomic saves killed before they ended: regular files named as
// TemporaryName names them whose process is gone. A live process's file stays, and so does one
// still locked (its owner runs on another machine sharing the folder); links are never followed.
void RemoveDeadTemporaries(int dirFd) {
  const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* listing = fdopendir(listFd);
  if (!listing) {
    ::close(listFd);
    return;
  }
  while (const dirent* entry = readdir(listing)) {
    const pid_t pid = TemporaryOwner(entry->d_name);
    // Judged gone as a work folder's holder is (one that ended unwaited-for is gone); a
    // temporary of another PID namespace's process that shares the id is still kept by its lock.
    if (pid <= 0 || pid == getpid() || ProcessMayBeRunning(pid)) continue;
    // Open for writing: on NFS an exclusive lock needs it (a temporary is this user's own).
    const int fd = ::openat(dirFd, entry->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
      unlinkat(dirFd, entry->d_name, 0);
    ::close(fd);
  }
  closedir(listing);
}

// Opens a new temporary file of this process beside name in dirFd, locked while it lives;
// *tmp receives its name. -1 when none can be made, errno saying why.
int OpenNamedTemporary(int dirFd, const std::string& name, size_t limit, std::string* tmp) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    *tmp = TemporaryName(name, attempt, limit);
    const int fd =
        ::openat(dirFd, tmp->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      flock(fd, LOCK_EX | LOCK_NB);  // a file system without locks still gets the file
      return fd;
    }
    if (errno != EEXIST) break;
  }
  const int error = errno;
  tmp->clear();
  errno = error;
  return -1;
}

// Gives the unnamed file fd the name name in dirFd: straight away when the name is free (linkat
// cannot replace a file), else under a temporary name that is then renamed onto it. 0 when it is
// in place, else the system's reason.
int LinkInPlace(int fd, int dirFd, const std::string& name, size_t limit) {
  const std::string source = ProcFdPath(fd);
  if (linkat(AT_FDCWD, source.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != EEXIST) return errno;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string tmp = TemporaryName(name, attempt, limit);
    if (linkat(AT_FDCWD, source.c_str(), dirFd, tmp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    if (renameat(dirFd, tmp.c_str(), dirFd, name.c_str()) == 0) return 0;
    const int error = errno;
    unlinkat(dirFd, tmp.c_str(), 0);
    return error;
  }
  return EEXIST;
}

}  // namespace

void ForceNamedTemporaryFiles(bool force) {
  g_forceNamedTemporaries.store(force);
}

AtomicSave::AtomicSave(const std::string& path) : path_(path) {
  try {
    OpenFolder();
  } catch (...) {  // a constructor that raises is not destroyed: the folder is closed here
    if (ownsDir_) ::close(dirFd_);
    throw;
  }
}

void AtomicSave::OpenFolder() {
  const SaveTarget resolved = ResolveSaveTarget(path_);
  const std::string& target = resolved.Path;
  name_ = ExtractFileName(target);
  if (resolved.FolderFd < 0) throw FileError(CannotCreateText(path_, resolved.OpenError));
  // The folder the target was found in, opened again from its descriptor to be listed; a folder
  // this user may write in but not list is still a place to save into.
  dirFd_ = ::openat(resolved.FolderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int error = errno;
  if (dirFd_ < 0 && error == EACCES) {
    dirFd_ = resolved.FolderFd;
  } else {
    ::close(resolved.FolderFd);
  }
  ownsDir_ = dirFd_ >= 0;
  if (dirFd_ < 0) throw FileError(CannotCreateText(path_, error));
  if (name_.empty()) throw FileError(CannotCreateText(path_));
  nameLimit_ = NameLimit(fpathconf(dirFd_, _PC_NAME_MAX));
  if (name_.size() > nameLimit_) throw FileError(NameTooLongText(target, name_.size(), nameLimit_));
  // The file replaced keeps the permissions, owner and group its user gave it (as the look at
  // the target found it in this folder); a new one is made 0644, this user's.
  replaced_ = resolved.File;
  if (replaced_) mode_ = replaced_->st_mode & 07777;
}

AtomicSave::AtomicSave(const std::string& path, int heldDirFd, const std::string& name)
    : path_(path), dirFd_(heldDirFd), name_(name) {
  // A work file is made never through a link, whatever was in its place.
  nameLimit_ = NameLimit(fpathconf(dirFd_, _PC_NAME_MAX));
}

AtomicSave::~AtomicSave() {
  if (existingFd_ >= 0) ::close(existingFd_);
  if (ownsDir_) ::close(dirFd_);
}

bool AtomicSave::GiveOwnerAndGroup(int fd) const {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  if (st.st_uid == replaced_->st_uid && st.st_gid == replaced_->st_gid) return true;
  return fchown(fd, replaced_->st_uid, replaced_->st_gid) == 0;
}

void AtomicSave::OpenExisting() {
  const int fd = ::openat(dirFd_, name_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw FileError(CannotCreateText(path_, errno));
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_dev != replaced_->st_dev || st.st_ino != replaced_->st_ino) {
    ::close(fd);
    throw FileError(ReplacedDuringSaveText(path_));
  }
  existingFd_ = fd;
}

int AtomicSave::OpenTemporary() {
  RemoveDeadTemporaries(dirFd_);
  int fd = OpenUnnamedFile(dirFd_, path_);
  placement_ = fd >= 0 ? Placement::LinkUnnamed : Placement::RenameNamed;
  if (fd < 0) fd = OpenNamedTemporary(dirFd_, name_, nameLimit_, &tmp_);
  if (fd < 0) throw FileError(CannotCreateText(path_, errno));
  // A new file cannot take the replaced one's owner or group: the content goes into that file.
  if (replaced_ && !GiveOwnerAndGroup(fd)) {
    try {
      OpenExisting();
    } catch (...) {
      ::close(fd);
      RemoveTemporary();
      throw;
    }
    placement_ = Placement::IntoExisting;
    return fd;  // it stays private: only its content goes anywhere
  }
  fchmod(fd, mode_);  // after the owner: a change of owner clears the set-id bits
  return fd;
}

void AtomicSave::WriteIntoExisting(int fd) {
  try {
    WriteIntoExistingFile(fd, {dirFd_, name_, existingFd_}, path_);
  } catch (...) {
    RemoveTemporary();
    throw;
  }
  RemoveTemporary();
}

void AtomicSave::LinkUnnamed(int fd) {
  if (const int error = LinkInPlace(fd, dirFd_, name_, nameLimit_))
    throw FileError(CannotCreateText(path_, error));
}

void AtomicSave::RenameNamed() {
  if (renameat(dirFd_, tmp_.c_str(), dirFd_, name_.c_str()) != 0) {
    const int error = errno;
    RemoveTemporary();
    throw FileError(CannotCreateText(path_, error));
  }
  tmp_.clear();
}

void AtomicSave::RemoveTemporary() {
  if (!tmp_.empty()) unlinkat(dirFd_, tmp_.c_str(), 0);
  tmp_.clear();
}

}  // namespace lentora
