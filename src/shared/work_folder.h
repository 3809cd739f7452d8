// The work folder: "pelutemp" at the root of the first of the drives G:, F:, E:, D: with more
// than 10,000,000,000 bytes free, else of C:; it holds the work files and is emptied of files
// when the program closes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace lentora {

class Drives;

constexpr int64_t kWorkDriveMinFreeBytes = 10'000'000'000;

// The drive letter ('G', 'F', 'E', 'D' or 'C') whose free space (asked in that order, -1 for a
// missing drive) is the first above kWorkDriveMinFreeBytes; C: is not asked.
char ChooseWorkDrive(const std::function<int64_t(char letter)>& freeSpace);

struct WorkFolders {
  std::string WorkDir;      // ends with '/'; empty when no work folder could be made
  std::string ViewGridDir;  // the drive's "trevotemp/", not created
  std::string Error;        // a text for the user when no work folder could be made, or when
                            // one was refused (see SetUpWorkFolder)
};

// Chooses the work folder on the drives and creates it (one level); when that fails, falls back
// to "pelutemp" on drive D:. An existing "pelutemp" is taken only when it is a real folder of
// this user: a symbolic link or a folder of another user is refused, reported in Error and
// passed over as a folder that cannot be made.
WorkFolders SetUpWorkFolder(const Drives& drives);

// Deletes every regular file and symbolic link directly in workDir, whatever its name;
// subfolders and what they hold stay, links are removed as links, never followed, and other
// kinds of entries (named pipes, sockets) stay. Failed deletions are ignored. A folder that is
// not a work folder (its last part is not "pelutemp") is left alone. A work folder that is
// itself a symbolic link, belongs to another user or cannot be listed raises a FileError naming
// it, and nothing is deleted.
void EmptyWorkFolder(const std::string& workDir);

}  // namespace lentora
