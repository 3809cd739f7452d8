// Whether a process may still be running on this host, judged alike wherever a file names the
// process that made it (a work folder's holder, a dead save's temporary): a process is gone only
// when that is known, never because it cannot be seen well.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace lentora {

// What this host knows of a process id: whether a process has it, and when that one started.
struct ProcessSeen {
  bool Exists = false;  // false also for a process that has ended and not yet been waited for
  std::optional<uint64_t> Start;  // nothing when it cannot be read
};
ProcessSeen LookUpProcess(int64_t pid);

using ProcessLookUp = std::function<ProcessSeen(int64_t pid)>;

// Whether the process pid of this host, started at start (clock ticks after boot; 0 when
// unknown), may still be running: true unless there is no process of that id, or the one that
// has it started at another time (the id was given again).
bool ProcessMayBeRunning(int64_t pid, uint64_t start = 0);
// The same, with what lookUp tells of the id.
bool ProcessMayBeRunning(int64_t pid, uint64_t start, const ProcessLookUp& lookUp);

}  // namespace lentora
