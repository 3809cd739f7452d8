#include "platform/binary_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/errors.h"

namespace lentora {

int OpenRegularFile(const std::string& path, int accessMode) {
  // Opened without blocking, so a named pipe or a device answers at once instead of waiting for
  // a writer; only then is it known to be a plain file that can be read as one.
  const int fd = ::open(path.c_str(), accessMode | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw FileError(FileNotFoundText(path));
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    ::close(fd);
    throw FileError(FileNotFoundText(path));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError(NotRegularFileText(path));
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    throw FileError(FileNotFoundText(path));
  }
  return fd;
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

void FileReader::ReadAt(uint64_t pos, void* dst, uint64_t n) const {
  if (pos > size_ || n > size_ - pos) throw ReadBeyondEndError(ReadBeyondEndText(path_));
  auto* at = static_cast<uint8_t*>(dst);
  const int fd = fileno(f_);
  while (n > 0) {
    const ssize_t got = ::pread(fd, at, n, static_cast<off_t>(pos));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw FileError(ReadBeyondEndText(path_));
    at += got;
    pos += static_cast<uint64_t>(got);
    n -= static_cast<uint64_t>(got);
  }
}

uint64_t FileReader::ReadSome(void* dst, uint64_t n) {
  if (n > size_ - pos_) n = size_ - pos_;
  Read(dst, n);
  return n;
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

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ProcFdPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// An unnamed file in the target's folder: it vanishes with the process unless it is linked in
// place, so a crash mid-export leaves nothing behind. -1 where the file system or the system
// cannot do it (no O_TMPFILE, or no /proc to link it through); other failures raise.
int OpenUnnamedFile(const std::string& path) {
  const int fd = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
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

// A name beside path that no file has: path + ".XXXXXX", as the named temporary files have.
std::string UniqueSibling(const std::string& path, unsigned attempt) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint64_t x = (static_cast<uint64_t>(getpid()) << 32) ^ static_cast<uint64_t>(time(nullptr)) ^
               (uint64_t{attempt} * 0x9E3779B97F4A7C15ull) ^ reinterpret_cast<uintptr_t>(&path);
  std::string name = path + ".";
  for (int i = 0; i < 6; ++i) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    name += kChars[(x >> 33) % (sizeof kChars - 1)];
  }
  return name;
}

// Gives the unnamed file fd the name path: straight away when path is free (linkat cannot
// replace a file), else under a unique name beside it that is then renamed onto path.
bool LinkInPlace(int fd, const std::string& path) {
  const std::string source = ProcFdPath(fd);
  if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != EEXIST) return false;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string tmp = UniqueSibling(path, attempt);
    if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, tmp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) == 0) return true;
    std::remove(tmp.c_str());
    return false;
  }
  return false;
}

}  // namespace

FileWriter::FileWriter(const std::string& path, bool atomic) : path_(path), atomic_(atomic) {
  if (atomic_) {
    int fd = OpenUnnamedFile(path);
    if (fd >= 0) {
      unnamed_ = true;
    } else {
      std::string templ = path + ".XXXXXX";
      std::vector<char> buf(templ.begin(), templ.end());
      buf.push_back('\0');
      fd = mkstemp(buf.data());
      if (fd < 0) throw FileError(CannotCreateText(path));
      tmp_ = buf.data();
    }
    fchmod(fd, 0644);
    f_ = fdopen(fd, "wb");
    if (!f_) {
      ::close(fd);
      if (!unnamed_) std::remove(tmp_.c_str());
      throw FileError(CannotCreateText(path));
    }
  } else {
    f_ = std::fopen(path.c_str(), "wb");
    if (!f_) throw FileError(CannotCreateText(path));
  }
}

FileWriter::~FileWriter() {
  if (f_) {
    std::fclose(f_);
    if (atomic_ && !unnamed_) std::remove(tmp_.c_str());
  }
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
  const bool placed = ok && unnamed_ && LinkInPlace(fileno(f_), path_);
  ok = (std::fclose(f_) == 0) && ok;
  f_ = nullptr;
  if (placed) return;  // synced and in place: closing it can lose nothing
  if (!ok) {
    if (atomic_ && !unnamed_) std::remove(tmp_.c_str());
    throw FileError(WriteErrorText(path_));
  }
  if (unnamed_) throw FileError(CannotCreateText(path_));
  if (atomic_ && std::rename(tmp_.c_str(), path_.c_str()) != 0) {
    std::remove(tmp_.c_str());
    throw FileError(CannotCreateText(path_));
  }
}

}  // namespace lentora
