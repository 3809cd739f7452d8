// The bodies of the fuzz targets, one function per target, so that the libFuzzer programs and the
// core tests' replay of fuzz/regressions run exactly the same code. Each takes the raw input,
// returns 0, and stops the process (FuzzFail) when a property does not hold; an error the
// program would show as a message (PlatformError) is an accepted outcome.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lentora::fuzz {

int FuzzBmp(const uint8_t* data, size_t size);
int FuzzDrives(const uint8_t* data, size_t size);
int FuzzFileReader(const uint8_t* data, size_t size);
int FuzzInterlacer(const uint8_t* data, size_t size);
int FuzzPackBits(const uint8_t* data, size_t size);
int FuzzPlainTiff(const uint8_t* data, size_t size);
int FuzzProject(const uint8_t* data, size_t size);
int FuzzProjectPsd(const uint8_t* data, size_t size);
int FuzzPsd(const uint8_t* data, size_t size);
int FuzzSettings(const uint8_t* data, size_t size);

struct FuzzEntry {
  const char* name;  // the libFuzzer program and its folders under fuzz/: "fuzz_bmp"
  int (*run)(const uint8_t*, size_t);
  // How much the process may grow while one input runs, in MiB: the replay checks it, and the
  // libFuzzer options of the target set the matching limits.
  int memoryBudgetMb;
};
const std::vector<FuzzEntry>& FuzzEntries();

// Reports a broken property and aborts, so libFuzzer keeps the input and a replay fails.
[[noreturn]] void FuzzFail(const char* what);
inline void FuzzCheck(bool ok, const char* what) {
  if (!ok) FuzzFail(what);
}

// A folder of this process's own (ending in '/'), removed at exit.
const std::string& ScratchFolder();
// Writes bytes to a file in the scratch folder and returns its path.
std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size);

}  // namespace lentora::fuzz
