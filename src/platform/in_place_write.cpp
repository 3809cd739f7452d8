#include "platform/in_place_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/errors.h"

namespace lentora {

namespace {

constexpr off_t kCopyBlock = off_t{1} << 20;

// Copies bytes [begin, end) of from to the same place in to: 0, or the system's reason.
int CopyRange(int from, int to, off_t begin, off_t end, const PositionalWrite& write) {
  if (end <= begin) return 0;
  std::vector<char> buffer(static_cast<size_t>(std::min(kCopyBlock, end - begin)));
  for (off_t at = begin; at < end;) {
    const size_t n = static_cast<size_t>(std::min<off_t>(kCopyBlock, end - at));
    const ssize_t got = ReadFullyAt(from, buffer.data(), n, at);
    if (got < 0) return errno;
    if (static_cast<size_t>(got) != n) return EIO;  // the temporary ends before its size
    if (const int error = WriteFullyAt(to, buffer.data(), n, at, write)) return error;
    at += static_cast<off_t>(n);
  }
  return 0;
}

// Whether the name still leads to the file opened, whose status is opened.
bool StillNamed(const ExistingFile& file, const struct stat& opened) {
  struct stat named {};
  return fstatat(file.DirFd, file.Name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Whether the file system of fd tells of room for more bytes: false only where it says there is
// less (a file system that cannot say is asked by the reservation and the writes instead).
bool MayHaveRoomFor(int fd, uint64_t more) {
  struct statvfs vfs {};
  if (fstatvfs(fd, &vfs) != 0) return true;
  const uint64_t blocks = geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
  return blocks >= (more + vfs.f_frsize - 1) / vfs.f_frsize;
}

// Gives back what a reservation or a write took beyond the old end: cutting the file to its own
// length frees the blocks held past it (ext4, XFS and tmpfs free them also when the length stays).
void GiveBack(int fd, off_t oldSize) {
  if (ftruncate(fd, oldSize) == 0) fdatasync(fd);
}

// Makes room for newSize bytes in the file to, whose status before the save is old, sure before
// any old byte changes, the part beyond the old end written from from: 0, or the system's reason,
// the file then as it was.
int TakeRoom(int from, int to, const struct stat& old, off_t newSize, const FileCalls& calls) {
  const off_t oldSize = old.st_size;
  const uint64_t held = static_cast<uint64_t>(old.st_blocks) * 512;
  if (static_cast<uint64_t>(newSize) > held && !MayHaveRoomFor(to, newSize - held)) return ENOSPC;
  if (newSize > 0 && calls.Allocate(to, FALLOC_FL_KEEP_SIZE, 0, newSize) != 0) {
    const int error = errno;
    if (error != EOPNOTSUPP && error != ENOSYS) {
      GiveBack(to, oldSize);
      return error;
    }
  }
  // Where nothing could be reserved, writing the part beyond the old end is what takes its room;
  // and a file system that reserved it may still refuse a write (a quota, a server's disk).
  int error = CopyRange(from, to, oldSize, newSize, calls.Write);
  if (error == 0 && newSize > oldSize && fdatasync(to) != 0) error = errno;
  if (error != 0) GiveBack(to, oldSize);
  return error;
}

}  // namespace

int FileCalls::SystemAllocate(int fd, int mode, off_t offset, off_t length) {
  return fallocate(fd, mode, offset, length);
}

std::string ReplacedDuringSaveText(const std::string& path) {
  return CannotCreateText(path,
                          "another program replaced it during the save, so this save is not in "
                          "it; the file there is that program's");
}

void WriteIntoExistingFile(int from, const ExistingFile& file, const std::string& path,
                           const FileCalls& calls) {
  struct stat content {};
  struct stat old {};
  if (fstat(from, &content) != 0 || fstat(file.Fd, &old) != 0)
    throw FileError(CannotCreateText(path, errno));
  if (!StillNamed(file, old)) throw FileError(ReplacedDuringSaveText(path));
  const off_t newSize = content.st_size, oldSize = old.st_size;
  int error = TakeRoom(from, file.Fd, old, newSize, calls);
  if (error == 0) error = CopyRange(from, file.Fd, 0, std::min(oldSize, newSize), calls.Write);
  if (error == 0 && ftruncate(file.Fd, newSize) != 0) error = errno;
  if (error == 0 && fdatasync(file.Fd) != 0) error = errno;
  if (error != 0) throw FileError(CannotCreateText(path, error));
  if (!StillNamed(file, old)) throw FileError(ReplacedDuringSaveText(path));
}

}  // namespace lentora
