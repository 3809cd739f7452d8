// ReadPsdFile against its I/O floor. A 6000 x 4000 RGB document of 5 (and of 10) PackBits layers
// is made once in a temporary folder (bench/synthetic_psd.h) and kept between runs. The floor does
// only the I/O the reader cannot avoid: it reads the document's bytes and writes the bytes of the
// same work files ("ly" and "lyt" for every layer, row by row through the same writer), with no
// decoding. Compare ReadPsdFile/<layers> with IoFloor/<layers> of the same run.
//
//   build/bench_psd_reader --benchmark_repetitions=3
//   /usr/bin/time -v build/bench_psd_reader --benchmark_filter='ReadPsdFile/5/'
//   /usr/bin/time -v build/bench_psd_reader --benchmark_filter='ReadPsdFile/10/'
//
// Any other document (for example one of tests/tools/hostile_psd.py) is imported once by
//   LENTORA_BENCH_PSD=doc.psd /usr/bin/time -v build/bench_psd_reader --benchmark_filter='^File/'
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "document/psd_reader.h"
#include "platform/binary_io.h"
#include "platform/bitmap.h"
#include "shared/work_files.h"
#include "synthetic_psd.h"

namespace lentora {
namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// The work files (about 1 GB for 10 layers) are removed when the program ends; the documents
// are kept for the next run.
std::string WorkFolder() {
  static const struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / "lentora-bench-psd" / "work";
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } folder;
  return folder.path.string() + "/";
}

// The document with this many layers, read once so that both runs find it in the page cache.
std::string DocumentFile(int layers) {
  const std::string path = bench::SyntheticPsdFile({kWidth, kHeight, layers});
  FileReader in(path);
  std::vector<uint8_t> chunk(size_t{1} << 20);
  while (in.ReadSome(chunk.data(), chunk.size()) > 0) {
  }
  return path;
}

void ReadPsd(benchmark::State& state) {
  const std::string path = DocumentFile(int(state.range(0)));
  const std::string work = WorkFolder();
  for (auto _ : state) {
    Document doc;
    ReadPsdFile(path, work, doc);
    benchmark::DoNotOptimize(doc.LayerBitmaps.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}

// Writes a BMP-sized file of `rows` rows of `stride` bytes after a header of `head` bytes.
void WriteLike(const std::string& name, uint64_t head, size_t stride, int rows,
               const std::vector<uint8_t>& row) {
  FileWriter out(name, false);
  out.Write(row.data(), head);
  for (int y = 0; y < rows; ++y) out.Write(row.data(), stride);
  out.Commit();
}

void IoFloor(benchmark::State& state) {
  const int layers = int(state.range(0));
  const std::string path = DocumentFile(layers);
  const std::string work = WorkFolder();
  std::vector<uint8_t> chunk(size_t{1} << 20);
  const size_t pictureStride = Bitmap::StrideFor(kWidth, PixelFormat::Bit24);
  const size_t alphaStride = Bitmap::StrideFor(kWidth, PixelFormat::Bit8);
  std::vector<uint8_t> row(pictureStride + 2048, 0x5A);
  for (auto _ : state) {
    FileReader in(path);
    while (in.ReadSome(chunk.data(), chunk.size()) > 0) {
    }
    for (int n = 1; n <= layers; ++n) {
      WriteLike(LayerFile(work, n), 54, pictureStride, kHeight, row);
      WriteLike(LayerAlphaFile(work, n), 54 + 1024, alphaStride, kHeight, row);
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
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

const bool kNamedRegistered = [] {
  if (std::getenv("LENTORA_BENCH_PSD"))
    benchmark::RegisterBenchmark("File", ReadNamedPsd)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  return true;
}();

BENCHMARK(ReadPsd)
    ->Name("ReadPsdFile")
    ->Arg(5)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(IoFloor)->Name("IoFloor")->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lentora

BENCHMARK_MAIN();
