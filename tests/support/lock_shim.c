/* Loaded with LD_PRELOAD, makes flock() answer as file systems that lock differently from a local
 * disk do, so that the work folder's and the temporaries' locking is tried on them here:
 *
 *   LENTORA_LOCK_SHIM=nfs   an exclusive lock needs a descriptor open for writing, a shared one a
 *                           descriptor open for reading, as on NFS, where flock() is carried out
 *                           as a whole-file record lock: flock(LOCK_EX) on a folder or on a file
 *                           opened read-only fails with EBADF. Other calls lock for real.
 *   LENTORA_LOCK_SHIM=none  no lock manager (an NFS mount without one): every lock fails with
 *                           ENOLCK; unlocking succeeds.
 *
 * Without the variable every call goes through unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>

typedef int (*FlockFunction)(int, int);

int flock(int fd, int operation) {
  static FlockFunction real = 0;
  if (!real) real = (FlockFunction)dlsym(RTLD_NEXT, "flock");
  const char* mode = getenv("LENTORA_LOCK_SHIM");
  const int kind = operation & (LOCK_SH | LOCK_EX | LOCK_UN);
  if (mode && strcmp(mode, "none") == 0 && kind != LOCK_UN) {
    errno = ENOLCK;
    return -1;
  }
  if (mode && strcmp(mode, "nfs") == 0 && kind != LOCK_UN) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return -1;
    const int access = flags & O_ACCMODE;
    if ((kind == LOCK_EX && access == O_RDONLY) || (kind == LOCK_SH && access == O_WRONLY)) {
      errno = EBADF;
      return -1;
    }
  }
  return real(fd, operation);
}
