#include "platform/binary_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/held_folder.h"

namespace lentora {

namespace {

std::string LinkedWorkFileText(const std::string& path) {
  return "Cannot open file \"" + path +
         "\": it is a symbolic link in the work folder, and links there are never followed.";
}

bool ClearNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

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
  return "Cannot create file \"" + path + "\": its name is " + std::to_string(bytes) +
         " bytes long, and the folder takes names of at most " + std::to_string(limit) + " bytes.";
}

// What lies at name in dir, for a message about what is in a file's way.
std::string WhatIsThere(int dir, const char* name) {
  struct stat st {};
  if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return "something";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISLNK(st.st_mode)) return "a symbolic link";
  if (S_ISFIFO(st.st_mode)) return "a named pipe";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "a file";
}

// The error for what lies in a work file's place and could not be removed (error is the
// removal's errno).
FileError InTheWayError(const std::string& path, const std::string& what, int error) {
  if (error == ENOTEMPTY || error == EEXIST)
    return FileError("Cannot create file \"" + path +
                     "\": a folder that is not empty is in its place.");
  return FileError("Cannot create file \"" + path + "\": " + what +
                   " is in its place and cannot be removed (" + std::strerror(error) + ").");
}

// An empty folder in a work file's place (nothing makes one there, and the work folder's
// emptying leaves folders alone, so it would stop every later save of that file) is removed; one
// that holds something is left whole and named as what is in the way.
void RemoveFolderInPlace(int dir, const std::string& name, const std::string& path) {
  struct stat st {};
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) return;
  if (unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0) throw InTheWayError(path, "a folder", errno);
}

}  // namespace

void RequireNameWithinLimit(const std::string& path) {
  const std::string name = ExtractFileName(path);
  const size_t limit = NameLimit(pathconf(FolderOf(path).c_str(), _PC_NAME_MAX));
  if (name.size() > limit) throw FileError(NameTooLongText(path, name.size(), limit));
}

int OpenRegularFile(const std::string& path, int accessMode) {
  // Opened without blocking, so a named pipe or a device answers at once instead of waiting for
  // a writer; only then is it known to be a plain file that can be read as one.
  const int flags = accessMode | O_NONBLOCK | O_CLOEXEC;
  const std::optional<HeldEntry> held = FindHeldEntry(path);
  const int fd = held ? ::openat(held->DirFd, held->Name.c_str(), flags | O_NOFOLLOW)
                      : ::open(path.c_str(), flags);
  if (fd < 0) {
    if (held && errno == ELOOP) throw FileError(LinkedWorkFileText(path));
    throw FileError(FileNotFoundText(path));
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    ::close(fd);
    throw FileError(FileNotFoundText(path));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError(NotRegularFileText(path));
  }
  if (!ClearNonBlocking(fd)) {
    ::close(fd);
    throw FileError(FileNotFoundText(path));
  }
  return fd;
}

int CreateFileForWriting(const std::string& path, bool replace) {
  const std::optional<HeldEntry> held = FindHeldEntry(path);
  if (!held) {
    if (replace) ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw FileError(CannotCreateText(path));
    return fd;
  }
  const int dir = held->DirFd;
  const char* name = held->Name.c_str();
  if (replace) unlinkat(dir, name, 0);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = ::openat(
        dir, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) {
      struct stat st {};
      if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ClearNonBlocking(fd)) return fd;
      ::close(fd);
    } else if (errno == EISDIR) {
      RemoveFolderInPlace(dir, held->Name, path);
      continue;
    } else if (errno != ELOOP && errno != ENXIO) {
      break;
    }
    // A link (or a pipe or a device) in the work file's place goes; the file is made anew.
    const std::string what = WhatIsThere(dir, name);
    if (unlinkat(dir, name, 0) != 0) throw InTheWayError(path, what, errno);
  }
  throw FileError(CannotCreateText(path));
}

bool RemoveFile(const std::string& path) {
  const std::optional<HeldEntry> held = FindHeldEntry(path);
  if (held) return unlinkat(held->DirFd, held->Name.c_str(), 0) == 0;
  return ::unlink(path.c_str()) == 0;
}

FileReader::FileReader(const std::string& path) : path_(path) {
  const int fd = OpenRegularFile(path, O_RDONLY);
  struct stat st {};
  f_ = fstat(fd, &st) == 0 ? fdopen(fd, "rb") : nullptr;
  if (!f_) {
    ::close(fd);
    throw FileError(FileNotFoundText(path));
  }
  size_ = static_cast<uint64_t>(st.st_size);
}

std::string ReadWholeFile(const std::string& path) {
  FileReader in(path);
  std::string content(in.Size(), '\0');
  in.Read(content.data(), content.size());
  return content;
}

FileReader::~FileReader() {
  if (f_) std::fclose(f_);
}

void FileReader::Require(uint64_t n) const {
  if (n > size_ - pos_) throw ReadBeyondEndError(ReadBeyondEndText(path_));
}

void FileReader::Seek(uint64_t pos) {
  if (pos > size_) throw ReadBeyondEndError(ReadBeyondEndText(path_));
  if (fseeko(f_, static_cast<off_t>(pos), SEEK_SET) != 0) throw FileError(ReadBeyondEndText(path_));
  pos_ = pos;
}

void FileReader::Skip(uint64_t n) {
  Require(n);
  Seek(pos_ + n);
}

void FileReader::Read(void* dst, uint64_t n) {
  Require(n);
  if (n == 0) return;
  if (std::fread(dst, 1, n, f_) != n) throw FileError(ReadBeyondEndText(path_));
  pos_ += n;
}

uint64_t FileReader::ReadSome(void* dst, uint64_t n) {
  if (n > size_ - pos_) n = size_ - pos_;
  Read(dst, n);
  return n;
}

void FileReader::ReadAt(uint64_t offset, void* dst, uint64_t n) const {
  if (offset > size_ || n > size_ - offset) throw ReadBeyondEndError(ReadBeyondEndText(path_));
  auto* d = static_cast<uint8_t*>(dst);
  while (n > 0) {
    const ssize_t got = ::pread(fileno(f_), d, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw FileError(ReadBeyondEndText(path_));
    d += got;
    offset += static_cast<uint64_t>(got);
    n -= static_cast<uint64_t>(got);
  }
}

uint8_t FileReader::U8() {
  uint8_t b;
  Read(&b, 1);
  return b;
}

uint16_t FileReader::U16BE() {
  uint8_t b[2];
  Read(b, 2);
  return static_cast<uint16_t>(b[0] << 8 | b[1]);
}

uint32_t FileReader::U32BE() {
  uint8_t b[4];
  Read(b, 4);
  return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

uint16_t FileReader::U16LE() {
  uint8_t b[2];
  Read(b, 2);
  return static_cast<uint16_t>(b[1] << 8 | b[0]);
}

uint32_t FileReader::U32LE() {
  uint8_t b[4];
  Read(b, 4);
  return uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0];
}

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
  const int fd = ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return -1;
    throw FileError(CannotCreateText(path));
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
  for (size_t i = digits; i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    pid = pid * 10 + (name[i] - '0');
  }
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
    if (pid <= 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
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
// *tmp receives its name. -1 when none can be made.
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
  tmp->clear();
  return -1;
}

// Gives the unnamed file fd the name name in dirFd: straight away when the name is free (linkat
// cannot replace a file), else under a temporary name that is then renamed onto it.
bool LinkInPlace(int fd, int dirFd, const std::string& name, size_t limit) {
  const std::string source = ProcFdPath(fd);
  if (linkat(AT_FDCWD, source.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != EEXIST) return false;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string tmp = TemporaryName(name, attempt, limit);
    if (linkat(AT_FDCWD, source.c_str(), dirFd, tmp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (renameat(dirFd, tmp.c_str(), dirFd, name.c_str()) == 0) return true;
    unlinkat(dirFd, tmp.c_str(), 0);
    return false;
  }
  return false;
}

constexpr int kMostLinks = 40;  // as the system follows in one path

// The file a save to path writes: path itself, or, where path is a symbolic link, the end of its
// chain of links, each relative one taken from the folder of the link that holds it. The end may
// not exist yet (a dangling link): the save makes it, as an editor does. Taken once, at the
// start of the save, so the links stay links and the user's file behind them is replaced.
std::string SaveTarget(const std::string& path) {
  std::string at = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    if (hops == kMostLinks)
      throw FileError("Cannot create file \"" + path +
                      "\": it is a loop of symbolic links, or a chain of more than " +
                      std::to_string(kMostLinks) + " of them.");
    std::string text(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = -1;
    while ((n = readlink(at.c_str(), text.data(), text.size())) >=
           static_cast<ssize_t>(text.size()))
      text.resize(text.size() * 2);
    if (n <= 0) throw FileError(CannotCreateText(path));
    text.resize(static_cast<size_t>(n));
    at = text[0] == '/' ? text : FolderOf(at) + "/" + text;
  }
}

}  // namespace

void ForceNamedTemporaryFiles(bool force) {
  g_forceNamedTemporaries.store(force);
}

mode_t FileWriter::OpenFolder() {
  // A work file is made as ever, never through a link, whatever was in its place.
  if (const std::optional<HeldEntry> held = FindHeldEntry(path_)) {
    dirFd_ = held->DirFd;
    name_ = held->Name;
    nameLimit_ = NameLimit(fpathconf(dirFd_, _PC_NAME_MAX));
    RemoveFolderInPlace(dirFd_, name_, path_);
    return 0644;
  }
  const std::string target = SaveTarget(path_);
  const std::string folder = FolderOf(target);
  name_ = ExtractFileName(target);
  dirFd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder this user may write in but not list is still a place to save into.
  if (dirFd_ < 0 && errno == EACCES)
    dirFd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ownsDir_ = dirFd_ >= 0;
  if (dirFd_ < 0 || name_.empty()) throw FileError(CannotCreateText(path_));
  nameLimit_ = NameLimit(fpathconf(dirFd_, _PC_NAME_MAX));
  if (name_.size() > nameLimit_) throw FileError(NameTooLongText(target, name_.size(), nameLimit_));
  // The file replaced keeps the permissions its user gave it; a new one is made as before.
  struct stat st {};
  if (fstatat(dirFd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
    return st.st_mode & 07777;
  return 0644;
}

void FileWriter::RemoveTemporary() {
  if (!tmp_.empty()) unlinkat(dirFd_, tmp_.c_str(), 0);
}

FileWriter::FileWriter(const std::string& path, bool atomic) : path_(path), atomic_(atomic) {
  try {
    int fd = -1;
    if (atomic_) {
      const mode_t mode = OpenFolder();
      RemoveDeadTemporaries(dirFd_);
      fd = OpenUnnamedFile(dirFd_, path_);
      unnamed_ = fd >= 0;
      if (!unnamed_) fd = OpenNamedTemporary(dirFd_, name_, nameLimit_, &tmp_);
      if (fd < 0) throw FileError(CannotCreateText(path_));
      fchmod(fd, mode);
    } else {
      fd = CreateFileForWriting(path_, false);
    }
    f_ = fdopen(fd, "wb");
    if (!f_) {
      ::close(fd);
      throw FileError(CannotCreateText(path_));
    }
  } catch (...) {
    RemoveTemporary();
    if (ownsDir_) ::close(dirFd_);
    throw;
  }
}

FileWriter::~FileWriter() {
  if (f_) {
    std::fclose(f_);
    if (atomic_) RemoveTemporary();
  }
  if (ownsDir_) ::close(dirFd_);
}

void FileWriter::Seek(uint64_t pos) {
  if (fseeko(f_, static_cast<off_t>(pos), SEEK_SET) != 0) throw FileError(WriteErrorText(path_));
  pos_ = pos;
}

void FileWriter::Write(const void* src, uint64_t n) {
  if (n == 0) return;
  if (std::fwrite(src, 1, n, f_) != n) throw FileError(WriteErrorText(path_));
  pos_ += n;
}

void FileWriter::U16BE(uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  Write(b, 2);
}

void FileWriter::U32BE(uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  Write(b, 4);
}

void FileWriter::U16LE(uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  Write(b, 2);
}

void FileWriter::U32LE(uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  Write(b, 4);
}

void FileWriter::Zeros(uint64_t n) {
  static const uint8_t zero[4096] = {};
  while (n > 0) {
    const uint64_t k = n < sizeof zero ? n : sizeof zero;
    Write(zero, k);
    n -= k;
  }
}

void FileWriter::StartWriteBack(uint64_t from, uint64_t to) {
  if (std::fflush(f_) != 0) throw FileError(WriteErrorText(path_));
  // Only a hint: a failure to write shows at the sync that Commit makes.
  if (to > from)
    sync_file_range(fileno(f_), static_cast<off_t>(from), static_cast<off_t>(to - from),
                    SYNC_FILE_RANGE_WRITE);
}

void FileWriter::Commit() {
  if (!f_) return;
  bool ok = std::fflush(f_) == 0;
  if (ok && atomic_) ok = fdatasync(fileno(f_)) == 0;
  // The unnamed file is linked while its descriptor is still open.
  const bool placed = ok && unnamed_ && LinkInPlace(fileno(f_), dirFd_, name_, nameLimit_);
  ok = (std::fclose(f_) == 0) && ok;
  f_ = nullptr;
  if (placed) return;  // synced and in place: closing it can lose nothing
  if (!ok) {
    if (atomic_) RemoveTemporary();
    throw FileError(WriteErrorText(path_));
  }
  if (unnamed_) throw FileError(CannotCreateText(path_));
  if (atomic_ && renameat(dirFd_, tmp_.c_str(), dirFd_, name_.c_str()) != 0) {
    RemoveTemporary();
    throw FileError(CannotCreateText(path_));
  }
}

}  // namespace lentora
