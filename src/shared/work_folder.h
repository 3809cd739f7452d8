// The work folder: "pelutemp" at the root of the first of the drives G:, F:, E:, D: with more
// than 10,000,000,000 bytes free, else of C:; it holds the work files and is emptied of files
// when the program closes. It belongs to one running instance: the instance holds it open and
// locked, and a second instance started meanwhile works in a folder of its own beside it
// ("pelutemp.2", "pelutemp.3", ...), which it empties and removes when it closes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lentora {

class Drives;

constexpr int64_t kWorkDriveMinFreeBytes = 10'000'000'000;

// The drive letter ('G', 'F', 'E', 'D' or 'C') whose free space (asked in that order, -1 for a
// missing drive) is the first above kWorkDriveMinFreeBytes; C: is not asked.
char ChooseWorkDrive(const std::function<int64_t(char letter)>& freeSpace);

// A work folder held by this instance: opened once (never through a link, a folder of this
// user), claimed against every other holder (another instance, on this host or another one
// sharing the folder, or another holder in this process) through its owner file, and the
// folder's own lock where it can be had, for as long as this object lives
// (shared/work_folder_owner.h), and registered as a held folder, so that every
// work file in it is made, opened, renamed and removed relative to its descriptor. The owner
// file goes as the hold ends, and a folder of its own ("pelutemp.2" ...) with it, when empty.
class HeldWorkFolder {
 public:
  // fd: the folder, ownerFd: its owner file (shared/work_folder_owner.h), both closed with it.
  HeldWorkFolder(std::string dir, int fd, int ownerFd, bool ownFolder);
  ~HeldWorkFolder();
  HeldWorkFolder(const HeldWorkFolder&) = delete;
  HeldWorkFolder& operator=(const HeldWorkFolder&) = delete;

  const std::string& Dir() const { return dir_; }  // without a trailing '/'

 private:
  std::string dir_;
  int fd_;
  int ownerFd_;
  bool ownFolder_;
};

struct WorkFolders {
  std::string WorkDir;      // ends with '/'; empty when no work folder could be made
  std::string ViewGridDir;  // the drive's "trevotemp/", not created
  std::string Error;        // a text for the user when no work folder could be made, or when
                            // one was refused (see SetUpWorkFolder)
  std::unique_ptr<HeldWorkFolder> Held;  // WorkDir held; empty when there is no work folder
};

// Chooses the work folder on the drives and creates it (one level); when that fails, falls back
// to "pelutemp" on drive D:. An existing "pelutemp" is taken only when it is a real folder of
// this user: a symbolic link or a folder of another user is refused, reported in Error and
// passed over as a folder that cannot be made; one that others may write in (group or other
// write permission) loses that permission before it is used. A "pelutemp" held by another
// instance that may be running is passed over for the first of "pelutemp.2", "pelutemp.3", ...
// beside it that is free (made like "pelutemp"; a refused one is skipped silently); a folder
// whose instance died is free again, and taken over with whatever it holds. A folder this start
// made and could not have is removed again. A file system that takes nothing more (full, over
// quota, read-only) ends the search on its drive at once, and Error says why in the system's
// words.
WorkFolders SetUpWorkFolder(const Drives& drives);

// Deletes every regular file and symbolic link directly in workDir, whatever its name, but the
// owner file of its holder (which goes as the hold ends);
// subfolders and what they hold stay, links are removed as links, never followed, and other
// kinds of entries (named pipes, sockets) stay. Failed deletions are ignored. A folder that is
// not a work folder (its last part is not "pelutemp" nor "pelutemp.<n>") is left alone. A held
// work folder is emptied through its descriptor, whatever is now at its path. Any other work
// folder that is itself a symbolic link, belongs to another user or cannot be listed raises a
// FileError naming it, and nothing is deleted.
void EmptyWorkFolder(const std::string& workDir);

}  // namespace lentora
