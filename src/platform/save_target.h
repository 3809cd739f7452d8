// What a save may write: the file a save of a path lands in, and what it refuses there before
// anything is made.
// - A target that is a symbolic link is followed to the end of its chain, but only through links
//   the kernel's rule for sticky shared folders lets this user follow; by the same rule another
//   user's file in such a folder is not replaced (the program applies the rule itself, whatever
//   the system's setting and for root too).
// - A device, pipe, socket or folder at the end is refused, never replaced.
// - A file this user may not write, by the system's answer, is refused as read-only (root writes
//   what the system lets it).
// - A name longer than its folder takes is refused with both lengths.
// CheckSaveTarget makes these checks before a save's work (views composed, frames read);
// AtomicSave (platform/atomic_save.h) makes them again when the save begins.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

namespace lentora {

// The file a save writes, and the folder it lies in.
struct SaveTarget {
  std::string Path;   // path itself, or the end of its chain of links
  int FolderFd = -1;  // its folder, opened O_PATH, the caller's to close; -1 when it could not be
  int OpenError = 0;  // why the folder could not be opened
  std::optional<struct stat> File;  // the regular file there, when there is one
};

// The file a save to path writes: path itself, or, where path is a symbolic link, the end of its
// chain of links, each relative one taken from the folder of the link that holds it. The end may
// not exist yet (a dangling link): the save makes it, as an editor does. Raises the FileError of
// every refusal above but the name's length.
SaveTarget ResolveSaveTarget(const std::string& path);

// What a save of path would refuse, checked before the work that goes into the file: raises the
// FileError the save would raise. A work file in a held folder (platform/held_folder.h) is
// checked for its name only: it is made whatever is in its place.
void CheckSaveTarget(const std::string& path);

// The folder part of path ("." for a bare name, "/" for a name in the root).
std::string FolderOf(const std::string& path);
// The longest name a folder takes, in bytes, from fpathconf's or pathconf's answer (255 where it
// does not say).
size_t NameLimit(long answer);
// The refusal of a name of bytes bytes in a folder taking at most limit.
std::string NameTooLongText(const std::string& path, size_t bytes, size_t limit);

}  // namespace lentora
