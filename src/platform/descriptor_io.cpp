/*
 * Wraps pread and pwrite in loops that retry after EINTR and go on after short transfers, moving
 * the buffer pointer and the file offset forward together by the bytes done so far.
 */
#include "platform/descriptor_io.h"

#include <unistd.h>

#include <cerrno>

namespace lentora {

ssize_t SystemPositionalWrite(int fd, const void* src, size_t n, off_t offset) {
  return ::pwrite(fd, src, n, offset);
}

ssize_t ReadFullyAt(int fd, void* dst, size_t n, off_t offset) {
  auto* d = static_cast<char*>(dst);
  size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd, d + done, n - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    // A read of zero bytes means end of file, so the count so far is returned instead of an error.
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

int WriteFullyAt(int fd, const void* src, size_t n, off_t offset, const PositionalWrite& write) {
  const auto* s = static_cast<const char*>(src);
  for (size_t done = 0; done < n;) {
    const ssize_t put = write(fd, s + done, n - done, offset + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno, so EIO is given as its reason.
    if (put <= 0) return put < 0 ? errno : EIO;
    done += static_cast<size_t>(put);
  }
  return 0;
}

}  // namespace lentora
