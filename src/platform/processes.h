// Whether a process may still be running on this host, judged alike wherever a file names the
// process that made it (a work folder's holder, a dead save's temporary): a process is gone only
// when that is known, never because it cannot be seen well.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace lentora {

// What this host knows of a process id: whether a process has it, and when that one started.
struct ProcessSeen {
  bool Exists = false;  // false also for a process that has ended and not yet been waited for
  std::optional<uint64_t> Start;  // nothing when it cannot be read
};
ProcessSeen LookUpProcess(int64_t pid);

// The identity of this process's PID namespace, as the kernel names it ("pid:[4026531836]"); empty
// when it cannot be read. A process id means one process only within its namespace: a sandbox
// has ids of its own, which name other processes, or none, outside it.
std::string ThisPidNamespace();

using ProcessLookUp = std::function<ProcessSeen(int64_t pid)>;

// Whether the process pid of this host may still be running, from what is known of it: when it
// started (clock ticks after boot; 0 when unknown) and the identity of its PID namespace (empty
// when unknown: taken as this process's own). True unless it is known to be gone: in this
// process's namespace, and no process has its id, or the one that has it started at another
// time (the id was given again). A process of another namespace cannot be looked up from here:
// it may always be running.
bool ProcessMayBeRunning(int64_t pid, uint64_t start = 0, const std::string& pidNamespace = "");
// The same, seen from the namespace ownNamespace, with what lookUp tells of the id.
bool ProcessMayBeRunning(int64_t pid, uint64_t start, const std::string& pidNamespace,
                         const std::string& ownNamespace, const ProcessLookUp& lookUp);

}  // namespace lentora
