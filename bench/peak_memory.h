// Peak resident memory of a measured piece of work, from /proc/self/status, for the benchmarks.
//
//   ResetPeak();
//   const double before = StatusMb("VmRSS");
//   ... work ...
//   CountPeak(state, before);  // before_MB, peak_MB, added_MB
#pragma once

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace lentora::bench {

// Resident memory in MB: "VmRSS" now, "VmHWM" the peak since the last ResetPeak().
inline double StatusMb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  return 0;
}

inline void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak of the measured work above what the process held before it.
inline void CountPeak(benchmark::State& state, double before) {
  state.counters["before_MB"] = before;
  state.counters["peak_MB"] = StatusMb("VmHWM");
  state.counters["added_MB"] = StatusMb("VmHWM") - before;
}

}  // namespace lentora::bench
