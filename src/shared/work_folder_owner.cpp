#include "shared/work_folder_owner.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <fstream>
#include <sstream>

#include "platform/descriptor_io.h"
#include "platform/plain_text.h"

namespace lentora {
namespace {

constexpr const char* kStampHeading = "Lentora work folder holder";

std::string FirstLineOf(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

// A value may hold no line end, or the stamp could not be read back.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

// ---- Claiming a folder

// The owner file's text: all of it up to a few kilobytes (a stamp is far shorter; a longer file
// is no stamp, whatever follows).
std::string ReadWhole(int fd) {
  std::string text(4608, '\0');
  const ssize_t got = ReadFullyAt(fd, text.data(), text.size(), 0);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

// Replaces the owner file's text; false with errno saying why.
bool WriteWhole(int fd, const std::string& text) {
  if (ftruncate(fd, 0) != 0) return false;
  const int error = WriteFullyAt(fd, text.data(), text.size(), 0);
  if (error != 0) errno = error;
  return error == 0;
}

// flock, again when a signal interrupted it; errno tells why it failed.
bool LockExclusive(int fd) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// A name of this process's own beside the owner file, for a file not yet (or no longer) in place.
std::string OwnName() {
  static std::atomic<unsigned> made{0};
  return std::string(kWorkFolderOwnerFile) + "." + std::to_string(getpid()) + "-" +
         std::to_string(++made);
}

// Whether a file was last changed a minute ago or more. A stamp is written in microseconds, and a
// takeover made and gone as fast: an owner file that cannot be read, or a takeover file, that
// old was left by a holder, or a takeover, killed while writing.
bool UnchangedForAMinute(const struct stat& st) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - st.st_mtim.tv_sec > 60 ||
         (now.tv_sec - st.st_mtim.tv_sec == 60 && now.tv_nsec >= st.st_mtim.tv_nsec);
}

// Removes a takeover file left by a killed takeover. It is moved under a name of this process's
// own first, then removed: if the name was cleared and made again meanwhile (by another process
// that judged the same file left), the one moved is a newer takeover's, which once it lost its
// name can never be put in place (TakeOver renames only its own), so its maker ends as busy and
// this process takes its place. False when a takeover file that may be in use stays.
bool ClearTakeOverFileLeft(int dirFd) {
  struct stat left {};
  if (fstatat(dirFd, kWorkFolderTakeOverFile, &left, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT;
  if (!S_ISREG(left.st_mode) || left.st_uid != geteuid() || !UnchangedForAMinute(left))
    return false;
  const std::string moved = OwnName();
  if (renameat(dirFd, kWorkFolderTakeOverFile, dirFd, moved.c_str()) != 0) return errno == ENOENT;
  unlinkat(dirFd, moved.c_str(), 0);
  return true;
}

// Replaces the stamp of a holder that is gone (read from ownerFd as seen) by this process's, where
// no lock can be had. Two processes taking over the one folder at once are kept apart by a file
// only one of them can make, the takeover file; the one that makes it writes its stamp in it,
// checks that the owner file is still the one it read, and renames the takeover file over it, so
// that a reader of the owner file finds the stamp it replaces or this one, whole, never an empty
// or half written one. Taken: the new owner file, open.
ClaimResult TakeOver(int dirFd, int ownerFd, const std::string& seen) {
  int guard = -1;
  int made = 0;  // the system's reason when the takeover file cannot be made
  for (int attempt = 0; attempt < 2 && guard < 0; ++attempt) {
    guard = openat(dirFd, kWorkFolderTakeOverFile,
                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    made = guard < 0 ? errno : 0;
    if (guard < 0 && (made != EEXIST || !ClearTakeOverFileLeft(dirFd))) break;
  }
  if (guard < 0) return {NoRoomToWrite(made) ? Claim::Failed : Claim::Busy, -1, made};
  const bool written = WriteWhole(guard, FormatOwnerStamp(ThisProcessStamp(false)));
  const int error = written ? 0 : errno;
  bool taken =
      written && StillNamed(dirFd, kWorkFolderOwnerFile, ownerFd) && ReadWhole(ownerFd) == seen;
  // Only a takeover file that still has its name is put in place; over NFS a rename that was made
  // can still answer with an error: the name tells.
  if (taken && StillNamed(dirFd, kWorkFolderTakeOverFile, guard))
    renameat(dirFd, kWorkFolderTakeOverFile, dirFd, kWorkFolderOwnerFile);
  taken = taken && StillNamed(dirFd, kWorkFolderOwnerFile, guard);
  if (taken) return {Claim::Taken, guard};
  if (StillNamed(dirFd, kWorkFolderTakeOverFile, guard))
    unlinkat(dirFd, kWorkFolderTakeOverFile, 0);
  close(guard);
  if (NoRoomToWrite(error)) return {Claim::Failed, -1, error};
  return {Claim::Busy, -1};
}

// Whether the folder of this owner file, now locked by this process, is free: free unless a holder
// that took it without a lock (another host without a lock manager) may still be running.
bool FreeOnceLocked(int ownerFd) {
  const std::optional<OwnerStamp> stamp = ParseOwnerStamp(ReadWhole(ownerFd));
  return !stamp || stamp->Locked || !OwnerMayBeRunning(*stamp);
}

// Claims the existing owner file on fd for this process. Taken: the owner file to hold, fd itself
// or, where a takeover replaced it, the new one.
ClaimResult ClaimExisting(int dirFd, int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) return {};
  if (LockExclusive(fd)) {
    if (!StillNamed(dirFd, kWorkFolderOwnerFile, fd)) return {};  // its holder quit
    if (!FreeOnceLocked(fd)) return {Claim::Busy, -1};
    if (!WriteWhole(fd, FormatOwnerStamp(ThisProcessStamp(true))))
      return {Claim::Failed, -1, errno};
    return {Claim::Taken, fd};
  }
  if (errno == EWOULDBLOCK) return {Claim::Busy, -1};
  // No lock can be had here: the stamp tells whether its holder may still be running. One that
  // cannot be read (empty or cut short) may be one still being written in place, unless it has
  // not changed for a minute.
  const std::string seen = ReadWhole(fd);
  const std::optional<OwnerStamp> stamp = ParseOwnerStamp(seen);
  if (stamp ? OwnerMayBeRunning(*stamp) : !UnchangedForAMinute(st)) return {Claim::Busy, -1};
  return TakeOver(dirFd, fd, seen);
}

// Makes the owner file of a folder that has none: written whole under a name of this process's
// own, locked where that can be done, then linked in place, which fails if another process put
// one there first. Busy then, so that the caller looks at that one.
ClaimResult ClaimNew(int dirFd) {
  const std::string tmp = OwnName();
  const int fd =
      openat(dirFd, tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return {Claim::Failed, -1, errno};
  const bool locked = LockExclusive(fd);
  bool placed = WriteWhole(fd, FormatOwnerStamp(ThisProcessStamp(locked)));
  int error = placed ? 0 : errno;
  if (placed && linkat(dirFd, tmp.c_str(), dirFd, kWorkFolderOwnerFile, 0) != 0) {
    error = errno;
    // Over NFS a link that was made can still answer with an error: the count of names tells.
    struct stat st {};
    placed = error != EEXIST && fstat(fd, &st) == 0 && st.st_nlink == 2;
  }
  unlinkat(dirFd, tmp.c_str(), 0);
  if (placed) return {Claim::Taken, fd};
  close(fd);
  if (error == EEXIST) return {Claim::Busy, -1};
  return {Claim::Failed, -1, error};
}

}  // namespace

OwnerStamp ThisProcessStamp(bool locked) {
  OwnerStamp s;
  s.Host = OneLine(HostName());
  s.Machine = OneLine(FirstLineOf("/etc/machine-id"));
  s.Boot = OneLine(FirstLineOf("/proc/sys/kernel/random/boot_id"));
  s.Pid = getpid();
  s.Start = LookUpProcess(s.Pid).Start.value_or(0);
  s.Locked = locked;
  s.PidNamespace = OneLine(ThisPidNamespace());
  return s;
}

std::string FormatOwnerStamp(const OwnerStamp& s) {
  return std::string(kStampHeading) + "\nhost " + s.Host + "\nmachine " + s.Machine + "\nboot " +
         s.Boot + "\npid " + std::to_string(s.Pid) + "\nstart " + std::to_string(s.Start) +
         (s.PidNamespace.empty() ? "" : "\npidns " + s.PidNamespace) + "\nlocked " +
         (s.Locked ? "yes" : "no") + "\n";
}

std::optional<OwnerStamp> ParseOwnerStamp(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kStampHeading) return std::nullopt;
  // The namespace's line may be left out; it comes before the last one, so that a stamp cut
  // short after its process lines is still no stamp.
  const char* keys[] = {"host ", "machine ", "boot ", "pid ", "start ", "pidns ", "locked "};
  constexpr int kOptional = 5;
  std::string values[7];
  bool read = static_cast<bool>(std::getline(in, line));
  for (int i = 0; i < 7; ++i) {
    if (!read || line.rfind(keys[i], 0) != 0) {
      if (i == kOptional) continue;
      return std::nullopt;
    }
    values[i] = line.substr(std::string(keys[i]).size());
    if (i == kOptional && values[i].empty()) return std::nullopt;
    read = static_cast<bool>(std::getline(in, line));
  }
  // A stamp is written whole before it is put in place: one cut short, or followed by more, is
  // not one.
  if (read || text.back() != '\n') return std::nullopt;
  OwnerStamp s;
  s.Host = values[0];
  s.Machine = values[1];
  s.Boot = values[2];
  if (!ParseDecimal(values[3], s.Pid) || s.Pid <= 0 || !ParseDecimal(values[4], s.Start))
    return std::nullopt;
  s.PidNamespace = values[5];
  if (values[6] != "yes" && values[6] != "no") return std::nullopt;
  s.Locked = values[6] == "yes";
  return s;
}

bool OwnerMayBeRunning(const OwnerStamp& stamp, const OwnerStamp& self,
                       const ProcessLookUp& lookUp) {
  // A host without a name cannot be told from another one.
  if (stamp.Host.empty() || stamp.Host != self.Host || stamp.Machine != self.Machine) return true;
  if (!stamp.Boot.empty() && !self.Boot.empty() && stamp.Boot != self.Boot) return false;
  return ProcessMayBeRunning(stamp.Pid, stamp.Start, stamp.PidNamespace, self.PidNamespace, lookUp);
}

bool OwnerMayBeRunning(const OwnerStamp& stamp) {
  return OwnerMayBeRunning(stamp, ThisProcessStamp(false), LookUpProcess);
}

bool StillNamed(int dirFd, const char* name, int fd) {
  struct stat open {};
  struct stat named {};
  return fstat(fd, &open) == 0 && fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

namespace {

// Claims the folder through its owner file.
ClaimResult ClaimOwnerFile(int dirFd) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd =
        openat(dirFd, kWorkFolderOwnerFile, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      // A link or something else in the owner file's place, or a file system that takes nothing.
      if (errno != ENOENT) return {Claim::Failed, -1, errno};
      const ClaimResult made = ClaimNew(dirFd);
      if (made.Outcome == Claim::Busy) continue;  // another one was made meanwhile: look at it
      return made;
    }
    const ClaimResult claim = ClaimExisting(dirFd, fd);
    if (claim.OwnerFd != fd) close(fd);
    if (claim.Outcome != Claim::Failed || claim.Error != 0) return claim;
    // Failed: its holder removed it as it quit, or it is not a file of this user. The next look
    // tells which.
    struct stat st {};
    if (fstatat(dirFd, kWorkFolderOwnerFile, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        (!S_ISREG(st.st_mode) || st.st_uid != geteuid()))
      return {};
  }
  return {Claim::Busy, -1};
}

}  // namespace

bool NoRoomToWrite(int error) {
  return error == ENOSPC || error == EDQUOT || error == EROFS;
}

ClaimResult ClaimFolder(int dirFd) {
  // The folder's own lock, where it can be had, is what still tells that the folder is held once
  // a cleaner has removed its holder's owner file. Where it cannot (NFS refuses it on a descriptor
  // not open for writing; a mount without a lock manager refuses every lock), the owner file alone
  // tells.
  const bool folderLocked = LockExclusive(dirFd);
  if (!folderLocked && errno == EWOULDBLOCK) return {Claim::Busy, -1};
  const ClaimResult claim = ClaimOwnerFile(dirFd);
  if (claim.Outcome != Claim::Taken && folderLocked) flock(dirFd, LOCK_UN);
  return claim;
}

void ReleaseClaim(int dirFd, int ownerFd) {
  if (ownerFd < 0) return;
  if (StillNamed(dirFd, kWorkFolderOwnerFile, ownerFd)) unlinkat(dirFd, kWorkFolderOwnerFile, 0);
  close(ownerFd);
}

}  // namespace lentora
