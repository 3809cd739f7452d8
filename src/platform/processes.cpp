/*
 * Judges from kill and /proc whether a process id still names a live process: LookUpProcess
 * reports existence and start time, and ProcessMayBeRunning answers false only when the id lies in
 * this namespace and is known free or reused.
 */
#include "platform/processes.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/plain_text.h"

namespace lentora {

ProcessSeen LookUpProcess(int64_t pid) {
  ProcessSeen seen;
  if (pid <= 0 || pid > INT_MAX) return seen;
  // Signal 0 sends nothing; EPERM means a process this user may not signal exists, so only ESRCH
  // counts as absent.
  seen.Exists = kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
  if (!seen.Exists) return seen;
  // Fields 3 (the state) and 22 (the start) of /proc/<pid>/stat, counted after the command's
  // closing parenthesis (the command itself may hold blanks and parentheses).
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return seen;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // The first field after the parenthesis is field 3, so i counts from there and stops at 22 or
  // when the fields run out.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    uint64_t start = 0;
    // A process that has ended but not yet been waited for holds nothing any more.
    if (i == 3 && (field == "Z" || field == "X")) seen.Exists = false;
    if (i == 22 && ParseDecimal(field, start)) seen.Start = start;
  }
  return seen;
}

std::string ThisPidNamespace() {
  char name[128];
  const ssize_t n = readlink("/proc/self/ns/pid", name, sizeof name);
  // A link that fills the whole buffer may have been cut short, so it counts as unreadable.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof name) return "";
  return std::string(name, static_cast<size_t>(n));
}

bool ProcessMayBeRunning(int64_t pid, uint64_t start, const std::string& pidNamespace,
                         const std::string& ownNamespace, const ProcessLookUp& lookUp) {
  if (!pidNamespace.empty() && pidNamespace != ownNamespace) return true;
  const ProcessSeen seen = lookUp(pid);
  if (!seen.Exists) return false;
  // A start of 0 or an unreadable one cannot prove reuse, so the id is then taken as still held.
  if (start != 0 && seen.Start && *seen.Start != start) return false;
  return true;
}

bool ProcessMayBeRunning(int64_t pid, uint64_t start, const std::string& pidNamespace) {
  return ProcessMayBeRunning(pid, start, pidNamespace,
                             pidNamespace.empty() ? std::string() : ThisPidNamespace(),
                             LookUpProcess);
}

}  // namespace lentora
