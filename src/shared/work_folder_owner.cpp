#include "shared/work_folder_owner.h"

#include <unistd.h>

#include <charconv>
#include <climits>
#include <fstream>
#include <sstream>

namespace lentora {
namespace {

constexpr const char* kStampHeading = "Lentora work folder holder";

std::string FirstLineOf(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

// A value may hold no line end, or the stamp could not be read back.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

}  // namespace

OwnerStamp ThisProcessStamp(bool locked) {
  OwnerStamp s;
  s.Host = OneLine(HostName());
  s.Machine = OneLine(FirstLineOf("/etc/machine-id"));
  s.Boot = OneLine(FirstLineOf("/proc/sys/kernel/random/boot_id"));
  s.Pid = getpid();
  s.Start = LookUpProcess(s.Pid).Start.value_or(0);
  s.Locked = locked;
  return s;
}

std::string FormatOwnerStamp(const OwnerStamp& s) {
  return std::string(kStampHeading) + "\nhost " + s.Host + "\nmachine " + s.Machine + "\nboot " +
         s.Boot + "\npid " + std::to_string(s.Pid) + "\nstart " + std::to_string(s.Start) +
         "\nlocked " + (s.Locked ? "yes" : "no") + "\n";
}

std::optional<OwnerStamp> ParseOwnerStamp(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kStampHeading) return std::nullopt;
  const char* keys[] = {"host ", "machine ", "boot ", "pid ", "start ", "locked "};
  std::string values[6];
  for (int i = 0; i < 6; ++i) {
    if (!std::getline(in, line) || line.rfind(keys[i], 0) != 0) return std::nullopt;
    values[i] = line.substr(std::string(keys[i]).size());
  }
  // A stamp is written whole before it is put in place: one cut short is not one.
  if (!in.eof() && in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  if (text.empty() || text.back() != '\n') return std::nullopt;
  OwnerStamp s;
  s.Host = values[0];
  s.Machine = values[1];
  s.Boot = values[2];
  if (!ParseNumber(values[3], s.Pid) || s.Pid <= 0 || !ParseNumber(values[4], s.Start))
    return std::nullopt;
  if (values[5] != "yes" && values[5] != "no") return std::nullopt;
  s.Locked = values[5] == "yes";
  return s;
}

bool OwnerMayBeRunning(const OwnerStamp& stamp, const OwnerStamp& self,
                       const ProcessLookUp& lookUp) {
  // A host without a name cannot be told from another one.
  if (stamp.Host.empty() || stamp.Host != self.Host || stamp.Machine != self.Machine) return true;
  if (!stamp.Boot.empty() && !self.Boot.empty() && stamp.Boot != self.Boot) return false;
  return ProcessMayBeRunning(stamp.Pid, stamp.Start, lookUp);
}

bool OwnerMayBeRunning(const OwnerStamp& stamp) {
  return OwnerMayBeRunning(stamp, ThisProcessStamp(false), LookUpProcess);
}

}  // namespace lentora
