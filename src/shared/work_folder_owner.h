// Who holds a work folder. The holder keeps a small file ".lentora-owner" in the folder, opened for
// reading and writing for as long as it holds the folder, and locked with flock where the file
// system can lock it (on NFS an exclusive lock needs a descriptor open for writing, which is why
// it is this file that is locked and not the folder). Where the folder itself can be locked too
// (a local disk), the holder also holds the folder's lock, so that a folder whose owner file was
// removed under its holder (a cleaner going through a cache) is still found held. The file names
// the holder: its host, the host's boot, its process id, the process's start time and its PID
// namespace. Where no lock can be taken at all (a mount without a lock manager), the name
// decides: a folder whose holder may still be running is never shared, and one whose holder is
// known to be gone (same host, and that process is no more) is taken over. A holder on another
// host, or in another PID namespace, without locks cannot be known to be gone: its folder is left
// to it. Where it decides, a stamp is put in place whole (written under another name, then
// linked or renamed in place), so an owner file that cannot be read (empty, cut short) and a
// takeover file, each unchanged for a minute, were left by a process killed while writing one:
// the folder is taken over.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/processes.h"

namespace lentora {

constexpr const char* kWorkFolderOwnerFile = ".lentora-owner";
// Made by a process taking over the folder of a holder that is gone, where no lock can be had, so
// that two taking over one folder at once cannot both have it: the taker writes its stamp in it
// and renames it over the owner file.
constexpr const char* kWorkFolderTakeOverFile = ".lentora-owner.takeover";

struct OwnerStamp {
  std::string Host;     // the host's name
  std::string Machine;  // the installation's machine id (/etc/machine-id), empty when none
  std::string Boot;     // the running kernel's boot id: another boot means the holder is gone
  int64_t Pid = 0;      // the holder's process id
  uint64_t Start = 0;   // the process's start time in clock ticks after boot (0 when unknown)
  bool Locked = false;  // the holder holds the file's lock
  // The identity of the holder's PID namespace (platform/processes.h); empty in a stamp that
  // does not name it: its process id is then judged as one of this namespace.
  std::string PidNamespace;
  bool operator==(const OwnerStamp&) const = default;
};

// This process's stamp.
OwnerStamp ThisProcessStamp(bool locked);

std::string FormatOwnerStamp(const OwnerStamp& s);
// The stamp the text holds; nothing when it is not one (empty, cut short, garbage).
std::optional<OwnerStamp> ParseOwnerStamp(const std::string& text);

// Whether the holder the stamp names may still be running, seen from self: true unless it is
// known to be gone: on self's host (same name and machine id), and either another boot, or no
// process of that id, or a process of that id that started at another time (the id was given
// again). A holder on another host may always be running.
bool OwnerMayBeRunning(const OwnerStamp& stamp, const OwnerStamp& self,
                       const ProcessLookUp& lookUp);
bool OwnerMayBeRunning(const OwnerStamp& stamp);

// ---- Claiming a folder

enum class Claim { Taken, Busy, Failed };

struct ClaimResult {
  Claim Outcome = Claim::Failed;
  int OwnerFd = -1;  // Taken: the owner file, open for as long as the folder is held
  int Error = 0;     // Failed: the system's reason (errno) where the system refused a step
};

// Whether the system's reason error says that the file system takes nothing more: full, over
// the user's quota, or read-only. No other folder on it can be had either.
bool NoRoomToWrite(int error);

// Claims the open folder dirFd for this process: through its owner file, locked where the file
// system can lock it, else decided by the stamp of the holder it names.
ClaimResult ClaimFolder(int dirFd);

// Lets go of a held folder: the owner file goes while it is still locked, so that no one finds
// a stamp of a holder that quit. Closes ownerFd (nothing when it is -1).
void ReleaseClaim(int dirFd, int ownerFd);

// Whether name in dirFd (AT_FDCWD: a path) still leads to the file or folder open on fd, not
// through a link: a holder that quits removes its owner file, and a folder of its own.
bool StillNamed(int dirFd, const char* name, int fd);

}  // namespace lentora
