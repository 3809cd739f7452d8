// Users of their own for the tests of saves into other users' files: a child process that
// becomes the user by setgroups/setgid/setuid (no entry in the user database is needed), and
// file systems of a given kind and size mounted on a loop device. Both need root.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace lentora::test {

struct User {
  uid_t Uid;
  gid_t Gid;
  std::vector<gid_t> Groups = {};  // supplementary groups
};

// Runs work as user in a child process and returns the text of the FileError it raised, empty
// when none ("(could not become the user)" when the child could not).
std::string RunAsUser(const User& user, const std::function<void()>& work);

// The save of bytes to path through an atomic writer as user; its error text, empty when it
// saved.
std::string SaveAsUser(const std::string& path, const User& user,
                       const std::vector<uint8_t>& bytes);

// A file system of type ("ext2", "ext4") and megabytes made in an image file and mounted on
// folder for as long as the object lives. Mounted() is false, with Why() telling, where making
// or mounting it is refused here (no root, no loop device, no mkfs).
class LoopFileSystem {
 public:
  LoopFileSystem(const std::string& type, int megabytes, const std::string& image,
                 const std::string& folder);
  ~LoopFileSystem();
  LoopFileSystem(const LoopFileSystem&) = delete;
  LoopFileSystem& operator=(const LoopFileSystem&) = delete;
  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }

 private:
  std::string folder_;
  bool mounted_ = false;
  std::string why_;
};

// Fills the file system under folder with a file of its own until at most free bytes are left
// for this process's users.
void FillUntilFree(const std::string& folder, uint64_t free);

}  // namespace lentora::test
