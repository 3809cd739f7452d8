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
#include <vector>

#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/held_folder.h"
#include "platform/plain_text.h"
#include "platform/processes.h"

namespace lentora {

namespace {

// The folder part of path ("." for a bare name).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// The longest name the file system under the folder takes, in bytes; 255 (ext4 and most others)
// where it does not say.
size_t NameLimit(long answer) {
  return answer > 0 ? static_cast<size_t>(answer) : 255;
}

std::string NameTooLongText(const std::string& path, size_t bytes, size_t limit) {
  return CannotCreateText(path, "its name is " + std::to_string(bytes) +
                                    " bytes long, and the folder takes names of at most " +
                                    std::to_string(limit) + " bytes");
}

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

// The first bytes of name, at most room of them but at least its first character, cut between
// UTF-8 characters so that a shortened name still reads as text.
std::string NameHead(const std::string& name, size_t room) {
  if (name.size() <= room) return name;
  size_t keep = room;
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  if (keep == 0) {  // a limit that leaves no room at all: the system refuses the name
    keep = 1;
    while (keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) ++keep;
  }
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

constexpr int kMostLinks = 40;  // as the system follows in one path

// Whether this user may follow the link, or replace the regular file, entry, held in the folder
// folder, by the rule the kernel keeps for sticky folders that others may write in
// (fs.protected_symlinks and fs.protected_regular, and their exact test): only this user's own
// there, or the folder owner's, root included. The program applies it itself, whatever the
// system's setting, since a save that follows a link with its own code steps around the kernel's
// check: in /tmp another user could otherwise plant "pic.rimo2" as a link to this user's
// ~/.bashrc and have the next Save project replace it (and, run as root, any file). A file of
// another user there is refused before the work of an export, not found in the way after it.
bool StickyRuleAllows(const struct stat& entry, const struct stat& folder) {
  if (entry.st_uid == geteuid()) return true;
  if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return entry.st_uid == folder.st_uid;
}

constexpr char kAnotherUsers[] =
    " to another user and lies in a folder where others may write, so it is not ";

std::string AnotherUsersLinkText(const std::string& path, const std::string& link) {
  const std::string what = path == link ? "it is a symbolic link that belongs"
                                        : "the symbolic link \"" + link + "\" belongs";
  return CannotCreateText(path, what + kAnotherUsers + "followed");
}

// What the chain of links from path ends at, for a message: "it is" where path is the file.
std::string EndOfChain(const std::string& path, const std::string& target,
                       const std::string& verb) {
  return path == target ? "it " + verb : "its link leads to \"" + target + "\", which " + verb;
}

std::string AnotherUsersFileText(const std::string& path, const std::string& target) {
  return CannotCreateText(path, EndOfChain(path, target, "belongs") + kAnotherUsers + "replaced");
}

std::string NotRegularText(const std::string& path, const std::string& target, mode_t mode) {
  return CannotCreateText(path, EndOfChain(path, target, "is") + " " + KindOfFileText(mode) +
                                    ", not a regular file, and is not replaced");
}

// The file a save writes, and the folder it lies in.
struct ResolvedTarget {
  std::string Path;
  int FolderFd = -1;  // its folder, opened O_PATH, the caller's to close; -1 when it could not be
  int OpenError = 0;  // why the folder could not be opened
  std::optional<struct stat> File;  // the regular file there, when there is one
};

// The file a save to path writes: path itself, or, where path is a symbolic link, the end of its
// chain of links, each relative one taken from the folder of the link that holds it. The end may
// not exist yet (a dangling link): the save makes it, as an editor does. Taken once, at the
// start of the save, so the links stay links and the user's file behind them is replaced.
//
// Every link of the chain is looked at through a descriptor of the folder that holds it, so that
// the folder judged by StickyRuleAllows is the one the link lies in, and the folder the end was
// found in is the one the save writes in; a link that may not be followed is refused before
// anything is made. Links among the folders on the way are followed as the system follows them: the
// kernel's rule, too, judges only the links at the end of a path, and a save makes its file with
// the name at the end. What the chain ends at must be a regular file or nothing: a device, a pipe,
// a socket or a folder is refused, never replaced.
ResolvedTarget SaveTarget(const std::string& path) {
  std::string at = path;
  for (int hops = 0;; ++hops) {
    const std::string name = ExtractFileName(at);
    const int dir = ::open(FolderOf(at).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return {at, -1, errno, {}};
    struct stat st {};
    if (name.empty() || fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return {at, dir, 0, {}};
    if (!S_ISLNK(st.st_mode) && !S_ISREG(st.st_mode)) {
      ::close(dir);
      throw FileError(NotRegularText(path, at, st.st_mode));
    }
    struct stat folder {};
    if (fstat(dir, &folder) != 0 || !StickyRuleAllows(st, folder)) {
      ::close(dir);
      throw FileError(S_ISREG(st.st_mode) ? AnotherUsersFileText(path, at)
                                          : AnotherUsersLinkText(path, at));
    }
    if (S_ISREG(st.st_mode)) return {at, dir, 0, st};
    if (hops == kMostLinks) {
      ::close(dir);
      throw FileError(
          CannotCreateText(path, "it is a loop of symbolic links, or a chain of more than " +
                                     std::to_string(kMostLinks) + " of them"));
    }
    std::string text(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = -1;
    while ((n = readlinkat(dir, name.c_str(), text.data(), text.size())) >=
           static_cast<ssize_t>(text.size()))
      text.resize(text.size() * 2);
    const int error = n < 0 ? errno : 0;
    ::close(dir);
    if (n <= 0) throw FileError(CannotCreateText(path, error));
    text.resize(static_cast<size_t>(n));
    at = text[0] == '/' ? text : FolderOf(at) + "/" + text;
  }
}

// Whether this user may give a new file the owner and group of st: root may; a user only their
// own files, of a group they are in. A guess made before the save's work; the save itself asks
// the system (GiveOwnerAndGroup).
bool MayGiveOwnerAndGroup(const struct stat& st) {
  if (geteuid() == 0) return true;
  if (st.st_uid != geteuid()) return false;
  if (st.st_gid == getegid()) return true;
  const int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? static_cast<size_t>(count) : 0);
  if (count <= 0 || getgroups(count, groups.data()) != count) return false;
  for (gid_t g : groups)
    if (g == st.st_gid) return true;
  return false;
}

// Writes the whole content of the file from into the file to, from its start, cut to that length
// and synced. Room for all of it is asked for first, so that a full disk is found before a byte of
// the file changes. 0 when it is written, else the system's reason.
int CopyInto(int from, int to) {
  struct stat st {};
  if (fstat(from, &st) != 0) return errno;
  const off_t size = st.st_size;
  if (size > 0 && fallocate(to, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
      errno != ENOSYS)
    return errno;
  std::vector<char> buffer(size_t{1} << 20);
  for (off_t at = 0; at < size;) {
    const ssize_t got = pread(from, buffer.data(),
                              static_cast<size_t>(std::min<off_t>(buffer.size(), size - at)), at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? errno : EIO;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put =
          pwrite(to, buffer.data() + done, static_cast<size_t>(got - done), at + done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return put < 0 ? errno : EIO;
      done += put;
    }
    at += got;
  }
  if (ftruncate(to, size) != 0 || fdatasync(to) != 0) return errno;
  return 0;
}

// Raises the error for a name longer than target's folder takes, the folder asked by its path
// (it may not exist yet).
void RequireTargetNameWithinLimit(const std::string& target) {
  const std::string name = ExtractFileName(target);
  const size_t limit = NameLimit(pathconf(FolderOf(target).c_str(), _PC_NAME_MAX));
  if (name.size() > limit) throw FileError(NameTooLongText(target, name.size(), limit));
}

}  // namespace

void CheckSaveTarget(const std::string& path) {
  // A work file is made whatever is in its place (platform/binary_io.h): only its name counts.
  if (FindHeldEntry(path)) return RequireTargetNameWithinLimit(path);
  const ResolvedTarget target = SaveTarget(path);
  // A file whose owner or group this user may not give a new file is written in place: that
  // needs leave to write it.
  int error = 0;
  if (target.File && !MayGiveOwnerAndGroup(*target.File) &&
      faccessat(target.FolderFd, ExtractFileName(target.Path).c_str(), W_OK, AT_EACCESS) != 0)
    error = errno;
  if (target.FolderFd >= 0) ::close(target.FolderFd);
  if (error != 0) throw FileError(CannotCreateText(path, error));
  RequireTargetNameWithinLimit(target.Path);
}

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
  const ResolvedTarget resolved = SaveTarget(path_);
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
  // The file replaced keeps the permissions, owner and group its user gave it (as SaveTarget
  // found it in this folder); a new one is made 0644, this user's.
  replaced_ = resolved.File;
  if (replaced_) mode_ = replaced_->st_mode & 07777;
}

bool AtomicSave::GiveOwnerAndGroup(int fd) const {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  if (st.st_uid == replaced_->st_uid && st.st_gid == replaced_->st_gid) return true;
  return fchown(fd, replaced_->st_uid, replaced_->st_gid) == 0;
}

void AtomicSave::OpenInPlace() {
  const int fd = ::openat(dirFd_, name_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw FileError(CannotCreateText(path_, errno));
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_dev != replaced_->st_dev || st.st_ino != replaced_->st_ino) {
    ::close(fd);
    throw FileError(CannotCreateText(path_, "another program replaced it during the save"));
  }
  inPlaceFd_ = fd;
}

AtomicSave::AtomicSave(const std::string& path, int heldDirFd, const std::string& name)
    : path_(path), dirFd_(heldDirFd), name_(name) {
  // A work file is made as ever, never through a link, whatever was in its place.
  nameLimit_ = NameLimit(fpathconf(dirFd_, _PC_NAME_MAX));
}

AtomicSave::~AtomicSave() {
  if (inPlaceFd_ >= 0) ::close(inPlaceFd_);
  if (ownsDir_) ::close(dirFd_);
}

int AtomicSave::OpenTemporary() {
  RemoveDeadTemporaries(dirFd_);
  int fd = OpenUnnamedFile(dirFd_, path_);
  unnamed_ = fd >= 0;
  if (!unnamed_) fd = OpenNamedTemporary(dirFd_, name_, nameLimit_, &tmp_);
  if (fd < 0) throw FileError(CannotCreateText(path_, errno));
  if (replaced_ && !GiveOwnerAndGroup(fd)) {
    try {
      OpenInPlace();
    } catch (...) {
      ::close(fd);
      RemoveTemporary();
      throw;
    }
    return fd;  // it stays private: only its content goes anywhere
  }
  fchmod(fd, mode_);  // after the owner: a change of owner clears the set-id bits
  return fd;
}

bool AtomicSave::PlaceOpen(int fd) {
  if (inPlaceFd_ >= 0) {
    placeError_ = CopyInto(fd, inPlaceFd_);
    RemoveTemporary();
    return placeError_ == 0;
  }
  if (!unnamed_) return false;
  placeError_ = LinkInPlace(fd, dirFd_, name_, nameLimit_);
  return placeError_ == 0;
}

void AtomicSave::PlaceNamed() {
  if (unnamed_ || inPlaceFd_ >= 0) throw FileError(CannotCreateText(path_, placeError_));
  if (renameat(dirFd_, tmp_.c_str(), dirFd_, name_.c_str()) != 0) {
    const int error = errno;
    RemoveTemporary();
    throw FileError(CannotCreateText(path_, error));
  }
}

void AtomicSave::RemoveTemporary() {
  if (!tmp_.empty()) unlinkat(dirFd_, tmp_.c_str(), 0);
}

}  // namespace lentora
