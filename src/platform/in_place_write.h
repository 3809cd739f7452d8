// Writing a save's finished content into the existing file it replaces, where a new file cannot
// take the old one's place (this user may not give it the old one's owner or group: another
// user's file in a team folder). The file keeps its owner, group, mode and other names.
//
// No byte of the old content changes until room for the new content is sure: what the file
// system can tell of its free room is asked first, room for the whole is reserved where the file
// system can reserve it (fallocate), and the part beyond the old end is written first, where no
// old byte lies, and synced; where any of that fails, what it took beyond the old end is given
// back and the file is as it was, in content and in the room it takes. Only then is the rest
// written over the old content, the file cut to the new length and synced.
//
// The save needs room for the new content twice at once (the finished temporary beside the file,
// and the file). What it cannot promise: on a copy-on-write file system (Btrfs, ZFS, XFS with
// shared extents) writing over old bytes takes new room, which no reservation holds; and a
// program killed, or a disk failing, during the copy over the old content leaves the file part
// new, part old.
//
// The name must still lead to the file opened: it is looked at before the first byte and after
// the last, so a file another program replaced meanwhile (renamed a new one over it, as careful
// programs save) is reported, and that program's file stays.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/descriptor_io.h"

namespace lentora {

// The calls that reserve room and write, as fallocate and pwrite make them; a test gives ones
// that fail part way.
struct FileCalls {
  std::function<int(int fd, int mode, off_t offset, off_t length)> Allocate = SystemAllocate;
  PositionalWrite Write = SystemPositionalWrite;
  static int SystemAllocate(int fd, int mode, off_t offset, off_t length);
};

// The existing file a save writes into.
struct ExistingFile {
  int DirFd = -1;    // the folder it lies in
  std::string Name;  // its name there
  int Fd = -1;       // the file, open for writing
};

// Writes the whole content of the file from (read from its start) into file, as above. Raises a
// FileError naming path, the name the user saved to: the system's reason ("No space left on
// device"), or ReplacedDuringSaveText.
void WriteIntoExistingFile(int from, const ExistingFile& file, const std::string& path,
                           const FileCalls& calls = {});

// The refusal of a file that another program replaced while this save was writing it.
std::string ReplacedDuringSaveText(const std::string& path);

}  // namespace lentora
