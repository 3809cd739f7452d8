#include "platform/binary_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/descriptor_io.h"
#include "platform/errors.h"
#include "platform/held_folder.h"

namespace lentora {

namespace {

bool ClearNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// What lies at name in dir, for a message about what is in a file's way.
std::string WhatIsThere(int dir, const char* name) {
  struct stat st {};
  if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return "something";
  return KindOfFileText(st.st_mode);
}

// The error for what lies in a work file's place and could not be removed (error is the
// removal's errno).
FileError InTheWayError(const std::string& path, const std::string& what, int error) {
  if (error == ENOTEMPTY || error == EEXIST)
    return FileError(CannotCreateText(path, "a folder that is not empty is in its place"));
  return FileError(CannotCreateText(
      path, what + " is in its place and cannot be removed (" + std::strerror(error) + ")"));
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
    if (fd < 0) throw FileError(CannotCreateText(path, errno));
    return fd;
  }
  const int dir = held->DirFd;
  const char* name = held->Name.c_str();
  if (replace) unlinkat(dir, name, 0);
  int error = 0;  // the system's reason, where it gave one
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
      error = errno;
      break;
    }
    // A link (or a pipe or a device) in the work file's place goes; the file is made anew.
    const std::string what = WhatIsThere(dir, name);
    if (unlinkat(dir, name, 0) != 0) throw InTheWayError(path, what, errno);
  }
  throw FileError(CannotCreateText(path, error));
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
  if (ReadFullyAt(fileno(f_), dst, n, static_cast<off_t>(offset)) != static_cast<ssize_t>(n))
    throw FileError(ReadBeyondEndText(path_));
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

FileWriter::FileWriter(const std::string& path, bool atomic) : path_(path) {
  try {
    int fd = -1;
    if (atomic) {
      if (const std::optional<HeldEntry> held = FindHeldEntry(path_)) {
        save_.emplace(path_, held->DirFd, held->Name);
        RemoveFolderInPlace(held->DirFd, held->Name, path_);
      } else {
        save_.emplace(path_);
      }
      fd = save_->OpenTemporary();
    } else {
      fd = CreateFileForWriting(path_, false);
    }
    f_ = fdopen(fd, "wb");
    if (!f_) {
      const int error = errno;
      ::close(fd);
      throw FileError(CannotCreateText(path_, error));
    }
  } catch (...) {
    if (save_) save_->RemoveTemporary();
    throw;
  }
}

FileWriter::~FileWriter() {
  if (f_) {
    std::fclose(f_);
    if (save_) save_->RemoveTemporary();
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

void FileWriter::Close(std::FILE* f, bool written) {
  written = std::fclose(f) == 0 && written;
  if (written) return;
  if (save_) save_->RemoveTemporary();
  throw FileError(WriteErrorText(path_));
}

void FileWriter::PlaceOpen(std::FILE* f, bool written, const std::function<void()>& place) {
  if (!written) return Close(f, false);
  try {
    place();
  } catch (...) {
    std::fclose(f);
    throw;
  }
  std::fclose(f);  // in place and synced there: closing the temporary can lose nothing
}

void FileWriter::Commit() {
  if (!f_) return;
  std::FILE* const f = std::exchange(f_, nullptr);
  const int fd = fileno(f);
  const bool flushed = std::fflush(f) == 0;
  if (!save_) return Close(f, flushed);
  switch (save_->HowPlaced()) {
    case Placement::RenameNamed:
      Close(f, flushed && fdatasync(fd) == 0);
      return save_->RenameNamed();
    case Placement::LinkUnnamed:
      return PlaceOpen(f, flushed && fdatasync(fd) == 0, [&] { save_->LinkUnnamed(fd); });
    case Placement::IntoExisting:  // synced in the file it is copied into
      return PlaceOpen(f, flushed, [&] { save_->WriteIntoExisting(fd); });
  }
}

}  // namespace lentora
