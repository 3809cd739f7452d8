// ReadPsdFile against its true floor. Synthetic RGB documents of PackBits layers (every layer
// covers the canvas) are made once in a temporary folder (bench/synthetic_psd.h) and kept between
// runs: 1500 x 1000, 6000 x 4000 and 12000 x 8000 of 5 layers, and 6000 x 4000 of 10 layers.
//
// The floor is the least work the hardware must do for an import: read the document's bytes and
// write the bytes of the same work files ("ly" and "lyt" for every layer, header and rows), both
// in 1 MiB calls from buffers kept across iterations, with plain system calls and no decoding;
// each work file is a new file in place of the last iteration's.
// Each size runs its floor right before the reader; compare ReadPsdFile/<size> with
// IoFloor/<size> of the same run. ns_per_px is the time per pixel of every layer (linearity).
//
//   build/bench_psd_reader --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//   /usr/bin/time -v build/bench_psd_reader --benchmark_filter='ReadPsdFile/6000/4000/5/'
//
// Any other document (for example one of tests/tools/hostile_psd.py) is imported once by
//   LENTORA_BENCH_PSD=doc.psd /usr/bin/time -v build/bench_psd_reader --benchmark_filter='^File/'
// and its seven preview views composed (FilePreviews: each run composes all seven) by
//   LENTORA_BENCH_PSD=doc.psd build/bench_psd_reader --benchmark_filter='^FilePreviews'
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/psd_reader.h"
#include "platform/binary_io.h"
#include "platform/bitmap.h"
#include "shared/work_files.h"
#include "synthesis/camera_groups.h"
#include "synthesis/view_composite.h"
#include "synthetic_psd.h"

namespace lentora {
namespace {

// The work files (about 1 GB for 10 layers) are removed when the program ends; the documents
// are kept for the next run. The folder is the process's own, so that runs at the same time do
// not share work files.
std::string WorkFolder() {
  static const struct Folder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "lentora-bench-psd" /
                                 ("work-" + std::to_string(getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } folder;
  return folder.path.string() + "/";
}

bench::SyntheticPsd DescOf(const benchmark::State& state) {
  return {int(state.range(0)), int(state.range(1)), int(state.range(2))};
}

// The document, read once so that both runs find it in the page cache.
std::string DocumentFile(const bench::SyntheticPsd& desc) {
  const std::string path = bench::SyntheticPsdFile(desc);
  FileReader in(path);
  std::vector<uint8_t> chunk(size_t{1} << 20);
  while (in.ReadSome(chunk.data(), chunk.size()) > 0) {
  }
  return path;
}

void Count(benchmark::State& state, const bench::SyntheticPsd& d, const std::string& path) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
  const double pixels = double(d.width) * d.height * d.layers * double(state.iterations());
  state.counters["ns_per_px"] =
      benchmark::Counter(pixels * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

long MinorFaults() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return use.ru_minflt;
}

// faults: first touches of fresh memory per import (each costs microseconds on a virtual
// machine).
void ReadPsd(benchmark::State& state) {
  const bench::SyntheticPsd desc = DescOf(state);
  const std::string path = DocumentFile(desc);
  const std::string work = WorkFolder();
  const long faults = MinorFaults();
  for (auto _ : state) {
    Document doc;
    ReadPsdFile(path, work, doc);
    benchmark::DoNotOptimize(doc.LayerBitmaps.data());
  }
  state.counters["faults"] = double(MinorFaults() - faults) / double(state.iterations());
  Count(state, desc, path);
}

// What Open project reads of the document before it imports it: the layer count and width, from
// the structure alone.
void ReadOutline(benchmark::State& state) {
  const bench::SyntheticPsd desc = DescOf(state);
  const std::string path = DocumentFile(desc);
  for (auto _ : state) benchmark::DoNotOptimize(ReadPsdOutline(path));
}

// The floor's I/O: whole files in 1 MiB system calls from one kept buffer.
constexpr size_t kCall = size_t{1} << 20;

void ReadWhole(const std::string& path, std::vector<uint8_t>& buffer) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  while (read(fd, buffer.data(), kCall) > 0) {
  }
  close(fd);
}

// A new file in place of the last iteration's: rewriting a file truncated to nothing would make
// ext4 send it to the disk when it is closed (auto_da_alloc).
void WriteBytes(const std::string& path, uint64_t bytes, const std::vector<uint8_t>& buffer) {
  unlink(path.c_str());
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  for (uint64_t left = bytes; left > 0;) {
    const ssize_t n = write(fd, buffer.data(), size_t(std::min<uint64_t>(left, kCall)));
    if (n <= 0) throw std::runtime_error("cannot write " + path);
    left -= uint64_t(n);
  }
  close(fd);
}

void IoFloor(benchmark::State& state) {
  const bench::SyntheticPsd desc = DescOf(state);
  const std::string path = DocumentFile(desc);
  const std::string work = WorkFolder();
  // The work files' sizes: BMP headers (with the grey colour table for alphas) and padded rows.
  const uint64_t pictureBytes =
      54 + uint64_t(Bitmap::StrideFor(desc.width, PixelFormat::Bit24)) * uint64_t(desc.height);
  const uint64_t alphaBytes =
      54 + 1024 +
      uint64_t(Bitmap::StrideFor(desc.width, PixelFormat::Bit8)) * uint64_t(desc.height);
  std::vector<uint8_t> buffer(kCall, 0x5A);
  for (auto _ : state) {
    ReadWhole(path, buffer);
    for (int n = 1; n <= desc.layers; ++n) {
      WriteBytes(LayerFile(work, n), pictureBytes, buffer);
      WriteBytes(LayerAlphaFile(work, n), alphaBytes, buffer);
    }
  }
  Count(state, desc, path);
}

// The document named by LENTORA_BENCH_PSD, imported once.
void ReadNamedPsd(benchmark::State& state) {
  const char* path = std::getenv("LENTORA_BENCH_PSD");
  const std::string work = WorkFolder();
  for (auto _ : state) {
    Document doc;
    ReadPsdFile(path, work, doc);
    benchmark::DoNotOptimize(doc.LayerBitmaps.data());
  }
  uint64_t written = 0;
  for (const auto& e : std::filesystem::directory_iterator(work)) written += e.file_size();
  state.counters["work_MB"] = double(written) / 1e6;
}

// The seven preview-size views of the document named by LENTORA_BENCH_PSD, imported once before:
// what Preview composes, each layer at its own place.
void ComposeNamedPsdPreviews(benchmark::State& state) {
  Document doc;
  doc.WorkDir = WorkFolder();
  ReadPsdFile(std::getenv("LENTORA_BENCH_PSD"), doc.WorkDir, doc);
  const CameraGroups groups = BuildCameraGroups(doc.Layers, doc.LayerCount);
  Bitmap composed, mask;
  for (auto _ : state)
    for (int v = 0; v < kViewCount; ++v) {
      ViewRequest view;
      view.ViewIndex = v;
      for (const Layer& l : doc.Layers) view.LayerX.push_back(l.Left + 3 * (v - kCenterView));
      ComposeView(doc, groups, view, ComposeSize::Preview, composed, mask);
    }
}

// Each size's floor right before its reader.
const bool kRegistered = [] {
  if (std::getenv("LENTORA_BENCH_PSD"))
    benchmark::RegisterBenchmark("File", ReadNamedPsd)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  if (std::getenv("LENTORA_BENCH_PSD"))
    benchmark::RegisterBenchmark("FileOutline", [](benchmark::State& state) {
      for (auto _ : state)
        benchmark::DoNotOptimize(ReadPsdOutline(std::getenv("LENTORA_BENCH_PSD")));
    })->Unit(benchmark::kMillisecond);
  if (std::getenv("LENTORA_BENCH_PSD"))
    benchmark::RegisterBenchmark("FilePreviews", ComposeNamedPsdPreviews)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  const std::vector<std::vector<int64_t>> sizes = {
      {1500, 1000, 5}, {6000, 4000, 5}, {6000, 4000, 10}, {12000, 8000, 5}};
  // A warm-up first, so that the work files the run replaces are there as in the program.
  for (const auto& size : sizes) {
    benchmark::RegisterBenchmark("IoFloor", IoFloor)
        ->Args(size)
        ->MinWarmUpTime(0.5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ReadPsdFile", ReadPsd)
        ->Args(size)
        ->MinWarmUpTime(0.5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ReadPsdOutline", ReadOutline)
        ->Args(size)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  return true;
}();

}  // namespace
}  // namespace lentora

BENCHMARK_MAIN();
