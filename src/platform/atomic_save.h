// The atomic save: how a file is replaced so that a failed save never leaves a half-written file
// in place of a good one, and what the save keeps of the file it replaces. FileWriter
// (platform/binary_io.h) writes through it; everything of the save that is not the writing lives
// here:
// - the folder the file lands in, opened once, every file of the save made and renamed relative
//   to it; a target that is a symbolic link is followed to the end of its chain (SaveTarget),
//   but only through links the kernel's rule for sticky shared folders lets this user follow, and
//   by the same rule another user's file in such a folder is not replaced (StickyRuleAllows); a
//   device, pipe, socket or folder at the end is refused, never replaced; CheckSaveTarget makes
//   these checks before a save's work;
// - the new file takes the old one's permission bits, owner and group (a new file is 0644, this
//   user's). Where this user may not give them (another user's file, a group the user is not
//   in), the new content, once whole, is written into the existing file instead, which keeps its
//   owner, group, mode and other names; that save is not atomic: a failure part way (a disk
//   failing; room is asked for first) leaves the file part written;
// - the temporary: unnamed (O_TMPFILE) where the file system allows, so not even a crash leaves
//   it behind, and linked in place at the end; elsewhere named ".<name>.lentora-<pid>-XXXXXX"
//   beside the target, shortened to the folder's limit of name length, and renamed onto it;
// - the sweep: a named temporary whose process is gone (a killed save) is removed by the next
//   atomic save into that folder (RemoveDeadTemporaries, judged by platform/processes.h).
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

// What a save of path would refuse, checked before the work that goes into the file (views
// composed, frames read), not after: raises the FileError the save would raise when path, or the
// file its links lead to, has a name longer than its folder takes; when a link on the way, or the
// file at its end, is another user's in a folder others may write in; when what is there is not a
// regular file; or when it is a file the save must write in place and this user may not write.
// A work file in a held folder is checked for its name only.
void CheckSaveTarget(const std::string& path);

// For tests only: atomic writers take the named temporary file even where the file system could
// give an unnamed one, as on file systems without O_TMPFILE.
void ForceNamedTemporaryFiles(bool force);

// One atomic save of one file: the folder it lands in and the temporary file the bytes go to.
class AtomicSave {
 public:
  // A save of path, a user's file: the folder is opened and what the new file keeps is taken
  // from the file it replaces. Raises a FileError naming path when the save cannot be made.
  explicit AtomicSave(const std::string& path);
  // A save of path, the work file name directly in the held folder dirFd (which stays its
  // holder's).
  AtomicSave(const std::string& path, int heldDirFd, const std::string& name);
  ~AtomicSave();
  AtomicSave(const AtomicSave&) = delete;
  AtomicSave& operator=(const AtomicSave&) = delete;

  // Removes the dead temporaries of the folder, then makes the temporary file and returns its
  // descriptor, open for writing, which the caller then owns. Raises a FileError on failure.
  int OpenTemporary();
  // Whether the content goes into the existing file instead of replacing it (its owner or group
  // cannot be given to a new file); the temporary then need not be synced.
  bool WritesInPlace() const { return inPlaceFd_ >= 0; }
  // While the written temporary fd is still open, its bytes flushed: writes them into the
  // existing file (WritesInPlace: synced there, the temporary removed), or links the unnamed,
  // synced temporary in the target's place. True when the content is in place; false for a named
  // temporary, and when either could not be done.
  bool PlaceOpen(int fd);
  // After the temporary is closed: renames the named temporary onto the target. Raises a
  // FileError (the temporary removed) when that fails, and for a content PlaceOpen could not
  // place.
  void PlaceNamed();
  // Removes the named temporary (nothing for an unnamed one).
  void RemoveTemporary();

 private:
  // Opens the folder the user's file lands in and takes the mode the new file keeps.
  void OpenFolder();
  // Gives the temporary fd the replaced file's owner and group; false where the system refuses.
  bool GiveOwnerAndGroup(int fd) const;
  // Opens the replaced file itself for writing, the content to go into it; raises the FileError
  // of a file this user may not write.
  void OpenInPlace();

  std::string path_;
  int dirFd_ = -1;          // the target's folder
  bool ownsDir_ = false;    // false for a held folder's descriptor
  std::string name_;        // the target's name in that folder
  size_t nameLimit_ = 255;  // the longest name that folder takes, in bytes
  mode_t mode_ = 0644;      // the mode the new file takes
  std::string tmp_;         // the named temporary file's name; empty for an unnamed one
  bool unnamed_ = false;
  std::optional<struct stat> replaced_;  // the regular file the save replaces, when there is one
  int inPlaceFd_ = -1;  // that file, open for writing, where the content is written into it
  int placeError_ = 0;  // why PlaceOpen could not put the content in place
};

}  // namespace lentora
