// A save written into an existing file (another user's file in a team folder) against its I/O
// floor. The finished content, 46 MB, lies in a file of its own; the existing file holds 1 MB
// ("Grow") or 46 MB ("Same") of old content, rewritten before each run outside the timing.
// "InPlace" writes the content in as the save does: the free room asked, room reserved, the part
// beyond the old end written and synced first, the rest written over the old content, the file
// cut to length and synced. "Floor" does only the I/O that cannot be avoided: the same bytes read
// and written in 1 MiB calls into the same file, cut to length and synced once. Compare the two
// of one case in the same run.
//
//   build/bench_in_place_save --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/descriptor_io.h"
#include "platform/in_place_write.h"

namespace lentora {
namespace {

constexpr size_t kContent = size_t{46} << 20;

std::string Folder() {
  return (std::filesystem::temp_directory_path() / "lentora-bench-in-place").string() + "/";
}

// The open files of a run: the content, the folder, the existing file.
struct Files {
  Files() {
    std::filesystem::create_directories(Folder());
    const std::vector<char> content(kContent, 'n');
    const int fd = open((Folder() + "content").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    WriteFullyAt(fd, content.data(), content.size(), 0);
    From = fd;
    Dir = open(Folder().c_str(), O_RDONLY | O_DIRECTORY);
    To = open((Folder() + "views.psd").c_str(), O_WRONLY | O_CREAT, 0664);
  }
  ~Files() {
    for (const int fd : {From, Dir, To}) close(fd);
    std::filesystem::remove_all(Folder());
  }
  // The existing file's old content, synced, as another user's file lies before the save.
  void Reset(size_t oldSize) const {
    const std::vector<char> old(oldSize, 'o');
    ftruncate(To, 0);
    WriteFullyAt(To, old.data(), old.size(), 0);
    fdatasync(To);
  }
  int From = -1, Dir = -1, To = -1;
};

void InPlace(benchmark::State& state) {
  const Files files;
  for (auto _ : state) {
    state.PauseTiming();
    files.Reset(static_cast<size_t>(state.range(0)));
    state.ResumeTiming();
    WriteIntoExistingFile(files.From, {files.Dir, "views.psd", files.To}, Folder() + "views.psd");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kContent));
}

void Floor(benchmark::State& state) {
  const Files files;
  std::vector<char> block(size_t{1} << 20);
  for (auto _ : state) {
    state.PauseTiming();
    files.Reset(static_cast<size_t>(state.range(0)));
    state.ResumeTiming();
    for (size_t at = 0; at < kContent; at += block.size()) {
      ReadFullyAt(files.From, block.data(), block.size(), static_cast<off_t>(at));
      WriteFullyAt(files.To, block.data(), block.size(), static_cast<off_t>(at));
    }
    ftruncate(files.To, static_cast<off_t>(kContent));
    fdatasync(files.To);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kContent));
}

BENCHMARK(Floor)->Name("Floor/Grow")->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(InPlace)
    ->Name("InPlace/Grow")
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Floor)->Name("Floor/Same")->Arg(kContent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(InPlace)
    ->Name("InPlace/Same")
    ->Arg(kContent)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace lentora

BENCHMARK_MAIN();
