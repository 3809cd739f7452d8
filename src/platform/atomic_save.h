// How a save writes a user's file so that a failed save never leaves a half-written file in place
// of a good one, keeping what the user set on the file it replaces. FileWriter
// (platform/binary_io.h) writes through it; what a save may write, and what it refuses before
// anything is made, is platform/save_target.h.
// - The folder the file lands in is opened once, every file of the save made and renamed
//   relative to it.
// - The content goes to a temporary beside the target: unnamed (O_TMPFILE) where the file system
//   allows, so not even a crash leaves it behind, and linked in place at the end; elsewhere named
//   ".<name>.lentora-<pid>-XXXXXX", shortened to the folder's limit of name length (cut between
//   characters where the name is UTF-8 text, between bytes where it is not), and renamed onto
//   the target. A named temporary whose process is gone (a killed save) is removed by the next
//   atomic save into that folder (judged by platform/processes.h).
// - The new file takes the old one's permission bits, owner and group (a new file is 0644, this
//   user's). Where this user may not give them (another user's file, a group the user is not
//   in), the finished content is written into the existing file instead
//   (platform/in_place_write.h), which keeps its owner, group, mode and other names.
// A file that cannot be made is reported with the system's reason ("Read-only file system").
// A work file in a held folder (platform/held_folder.h) is the exception: it is made 0644 and
// never through a link.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

namespace lentora {

// For tests only: atomic writers take the named temporary file even where the file system could
// give an unnamed one, as on file systems without O_TMPFILE.
void ForceNamedTemporaryFiles(bool force);

// How the finished content takes the target's place.
enum class Placement {
  LinkUnnamed,   // the unnamed temporary is given the target's name
  RenameNamed,   // the named temporary is renamed onto the target
  IntoExisting,  // the content is written into the existing file, the temporary then removed
};

// One atomic save of one file: the folder it lands in and the temporary file the bytes go to.
class AtomicSave {
 public:
  // A save of path, a user's file: the target is resolved and checked (ResolveSaveTarget), its
  // folder opened and what the new file keeps taken from the file it replaces. Raises a
  // FileError naming path when the save cannot be made.
  explicit AtomicSave(const std::string& path);
  // A save of path, the work file name directly in the held folder dirFd (which stays its
  // holder's).
  AtomicSave(const std::string& path, int heldDirFd, const std::string& name);
  ~AtomicSave();
  AtomicSave(const AtomicSave&) = delete;
  AtomicSave& operator=(const AtomicSave&) = delete;

  // Removes the dead temporaries of the folder, then makes the temporary file and returns its
  // descriptor, open for reading and writing, which the caller then owns; decides the placement.
  // Raises a FileError on failure.
  int OpenTemporary();
  Placement HowPlaced() const { return placement_; }

  // Each places the finished content of the temporary fd (its bytes flushed) or raises a
  // FileError naming path, the temporary removed. IntoExisting: copies it into the existing
  // file, synced there. LinkUnnamed: links the synced temporary, still open, in the target's
  // place. RenameNamed: renames the synced and closed temporary onto the target.
  void WriteIntoExisting(int fd);
  void LinkUnnamed(int fd);
  void RenameNamed();
  // Removes the named temporary (nothing for an unnamed one).
  void RemoveTemporary();

 private:
  // Opens the folder the user's file lands in and takes the mode the new file keeps.
  void OpenFolder();
  // Gives the temporary fd the replaced file's owner and group; false where the system refuses.
  bool GiveOwnerAndGroup(int fd) const;
  // Opens the replaced file itself for writing, the content to go into it.
  void OpenExisting();

  std::string path_;
  int dirFd_ = -1;          // the target's folder
  bool ownsDir_ = false;    // false for a held folder's descriptor
  std::string name_;        // the target's name in that folder
  size_t nameLimit_ = 255;  // the longest name that folder takes, in bytes
  mode_t mode_ = 0644;      // the mode the new file takes
  std::string tmp_;         // the named temporary file's name; empty for an unnamed one
  Placement placement_ = Placement::RenameNamed;
  std::optional<struct stat> replaced_;  // the regular file the save replaces, when there is one
  int existingFd_ = -1;  // that file, open for writing, where the content is written into it
};

}  // namespace lentora
