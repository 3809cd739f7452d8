/*
 * Runs test code as another user in a forked child that sends its error text back through a pipe,
 * and sets up loop-mounted file systems that a test can fill down to a chosen free space.
 * LoopFileSystem shells out to truncate, mkfs and mount, and unmounts in its destructor.
 */
#include "test_users.h"

#include <grp.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/binary_io.h"
#include "platform/errors.h"
#include "test_support.h"

namespace lentora::test {

std::string RunAsUser(const User& user, const std::function<void()>& work) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "(no pipe)";
  // Flushes stdio before fork so that buffered output is not written twice, once by each process.
  fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    std::string error = "(could not become the user)";
    // Groups, then group id, then user id: after setuid the child could no longer change the other
    // two.
    if (setgroups(user.Groups.size(), user.Groups.data()) == 0 && setgid(user.Gid) == 0 &&
        setuid(user.Uid) == 0) {
      try {
        work();
        error = "";
      } catch (const FileError& e) {
        error = e.what();
      }
    }
    const ssize_t written = write(pipeFds[1], error.data(), error.size());
    // _exit skips the atexit handlers and stdio flushing copied from the parent; the exit code
    // only tells whether the whole reply was written.
    _exit(written == static_cast<ssize_t>(error.size()) ? 0 : 1);
  }
  // Without closing its own write end, the parent's read loop would never see end of file.
  close(pipeFds[1]);
  std::string error;
  char buffer[512];
  ssize_t n = 0;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) error.append(buffer, n);
  close(pipeFds[0]);
  // Reaps the child so it does not remain a zombie.
  waitpid(child, nullptr, 0);
  return error;
}

std::string SaveAsUser(const std::string& path, const User& user,
                       const std::vector<uint8_t>& bytes) {
  return RunAsUser(user, [&] {
    FileWriter out(path, true);
    out.Write(bytes.data(), bytes.size());
    // A FileError from the constructor, Write or Commit becomes the returned text.
    out.Commit();
  });
}

LoopFileSystem::LoopFileSystem(const std::string& type, int megabytes, const std::string& image,
                               const std::string& folder)
    : folder_(folder) {
  // Without root nothing is attempted; Mounted() stays false.
  if (geteuid() != 0) {
    why_ = "mounting a file system needs root";
    return;
  }
  std::filesystem::create_directories(folder);
  int status = 0;
  // truncate makes the image of the given size, -F lets mkfs use a plain file, -m 0 reserves no
  // blocks for root, and 2>&1 keeps errors in the captured text.
  RunCommand("truncate -s " + std::to_string(megabytes) + "M '" + image + "' && mkfs." + type +
                 " -q -F -m 0 '" + image + "' 2>&1",
             &status);
  if (status != 0) {
    why_ = "mkfs." + type + " cannot make a file system here";
    return;
  }
  const std::string said =
      RunCommand("mount -o loop -t " + type + " '" + image + "' '" + folder + "' 2>&1", &status);
  mounted_ = status == 0;
  if (!mounted_) why_ = "a loop device cannot be mounted here: " + said;
}

LoopFileSystem::~LoopFileSystem() {
  // MNT_DETACH unmounts lazily, so a file still open under folder does not keep the mount.
  if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
}

void FillUntilFree(const std::string& folder, uint64_t free) {
  struct statvfs vfs {};
  if (statvfs(folder.c_str(), &vfs) != 0) return;
  // f_bavail counts blocks free to unprivileged users, in f_frsize units: 1000 blocks of 4096
  // bytes give 4,096,000 bytes.
  const uint64_t available = uint64_t{vfs.f_bavail} * vfs.f_frsize;
  if (available <= free) return;
  const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char> block(1 << 16, 'f');
  // Writes 64 KiB blocks and a shorter last one; a short write, as when the disk fills first,
  // stops the loop.
  for (uint64_t left = available - free; left > 0;) {
    const size_t n = left < block.size() ? static_cast<size_t>(left) : block.size();
    if (write(fd, block.data(), n) != static_cast<ssize_t>(n)) break;
    left -= n;
  }
  // fsync pushes the filler to the file system so its free space reflects it.
  fsync(fd);
  close(fd);
}

}  // namespace lentora::test
