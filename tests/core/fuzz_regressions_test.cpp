// Replays every input kept under fuzz/regressions/<target>/ (inputs that once crashed, hung or
// made memory balloon) through the same entry the libFuzzer program runs. Each input runs in a
// child process, so that a crash, a hang (ended by an alarm) or a growth of memory beyond the
// target's budget fails the test with the input's name instead of ending the whole run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "entries/fuzz_entries.h"

namespace {

namespace fs = std::filesystem;
using lentora::fuzz::FuzzEntries;
using lentora::fuzz::FuzzEntry;

constexpr unsigned kHangSeconds = 60;
constexpr int kExitMemory = 3;

const fs::path kRegressions = fs::path(LENTORA_FUZZ_DIR) / "regressions";

// The peak resident size of this process so far, in KiB (VmHWM).
long PeakKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Runs the entry over the file in a child whose scratch files go under tmp; returns the child's
// wait status.
int ReplayInChild(const FuzzEntry& e, const fs::path& file, const fs::path& tmp) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(kHangSeconds);
    setenv("TMPDIR", tmp.c_str(), 1);
    // A copy of the exact size, so that the sanitizers see every read past the input.
    std::vector<uint8_t> input(bytes);
    const long before = PeakKib();
    e.run(input.data(), input.size());
    const long grown = PeakKib() - before;
    if (before >= 0 && grown > long{e.memoryBudgetMb} * 1024) {
      std::fprintf(stderr, "%s: memory grew by %ld MiB (budget %d MiB)\n", file.c_str(),
                   grown / 1024, e.memoryBudgetMb);
      std::fflush(stderr);
      _exit(kExitMemory);
    }
    // Without the exit handlers: the parent's threads are missing here, so a leak check would
    // report what they hold; the parent removes the scratch files.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

std::string Describe(int status) {
  if (WIFSIGNALED(status))
    return WTERMSIG(status) == SIGALRM ? "hung (" + std::to_string(kHangSeconds) + " s)"
                                       : std::string("died of ") + strsignal(WTERMSIG(status));
  if (WEXITSTATUS(status) == kExitMemory) return "made memory grow beyond its budget";
  return "exited with " + std::to_string(WEXITSTATUS(status));
}

TEST(FuzzRegressions, EveryFolderNamesATarget) {
  std::map<std::string, bool> known;
  for (const FuzzEntry& e : FuzzEntries()) known[e.name] = true;
  ASSERT_TRUE(fs::is_directory(kRegressions));
  for (const auto& dir : fs::directory_iterator(kRegressions)) {
    if (!dir.is_directory()) continue;
    EXPECT_TRUE(known.count(dir.path().filename().string()))
        << dir.path() << " is not the folder of a fuzz target";
  }
}

TEST(FuzzRegressions, EveryKeptInputRunsClean) {
  int replayed = 0;
  const fs::path tmp = fs::temp_directory_path() / ("fuzz_replay_" + std::to_string(getpid()));
  fs::create_directories(tmp);
  for (const FuzzEntry& e : FuzzEntries()) {
    const fs::path dir = kRegressions / e.name;
    if (!fs::is_directory(dir)) continue;
    for (const auto& f : fs::directory_iterator(dir)) {
      if (!f.is_regular_file()) continue;
      const int status = ReplayInChild(e, f.path(), tmp);
      const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      EXPECT_TRUE(clean) << e.name << " " << f.path().filename() << " " << Describe(status);
      ++replayed;
    }
  }
  fs::remove_all(tmp);
  EXPECT_GT(replayed, 0);
}

}  // namespace
