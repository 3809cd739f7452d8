// The interlacer against its I/O floor. Seven 6000 x 4000 RGB views (made once, streamed to disk
// with the PlainTiff writer, kept in a temporary folder between runs) are interlaced into a
// 60 x 40 cm picture at 720 DPI and at "(Auto)" (7 x 42.4775 LPI). The floor does only the I/O
// the interlacer cannot avoid: it reads the same bands of the views with the same band reader and
// writes the same number of output bytes sequentially through the same atomic, synced writer.
// Compare Interlace/<case> with Floor/<case> of the same run.
//
//   build/bench_interlacer --benchmark_repetitions=3
//   /usr/bin/time -v build/bench_interlacer --benchmark_filter='Interlace/720dpi_40cm'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "interlace_floor.h"
#include "output/interlacer.h"
#include "output/plain_tiff.h"
#include "platform/binary_io.h"
#include "platform/rounding.h"
#include "shared/layer.h"

namespace lentora {
namespace {

constexpr int kViewW = 6000, kViewH = 4000;
constexpr Fixed kLpi = 424775;

std::string Folder() {
  return (std::filesystem::temp_directory_path() / "lentora-bench-interlacer").string() + "/";
}

// The view files, written on first use and reused while they have the right size.
const std::vector<std::string>& Views() {
  static std::vector<std::string> files = [] {
    std::filesystem::create_directories(Folder());
    std::vector<std::string> names;
    const uint64_t want = PlainTiffDataOffset(3) + uint64_t{kViewW} * kViewH * 3;
    std::vector<uint8_t> row(static_cast<size_t>(kViewW) * 3);
    for (int v = 1; v <= 7; ++v) {
      const std::string name = Folder() + "vwd00" + std::to_string(v) + ".gjs";
      names.push_back(name);
      std::error_code ec;
      if (std::filesystem::file_size(name, ec) == want) continue;
      FileWriter out(name, true);
      WriteTiffHeader(out, 3, kViewW, kViewH, 300 * kFixedOne, 300 * kFixedOne);
      for (int y = 0; y < kViewH; ++y) {
        for (size_t i = 0; i < row.size(); ++i)
          row[i] = static_cast<uint8_t>((i * 7 + y * 13 + v * 31) ^ (i >> 5));
        out.Write(row.data(), row.size());
      }
      out.Commit();
    }
    std::reverse(names.begin(), names.end());  // list item i is view 7 - i
    // Read every file once so that the floor and the interlacer both find them in the cache.
    std::vector<uint8_t> chunk(size_t{1} << 20);
    for (const auto& n : names) {
      FileReader in(n);
      while (in.ReadSome(chunk.data(), chunk.size()) > 0) {
      }
    }
    return names;
  }();
  return files;
}

Fixed Dpi(int64_t mode) {
  return mode == 0 ? 7 * kLpi : 720 * kFixedOne;
}
// Centimetres to inches, four decimals, as the export converts them.
Fixed Inches(int64_t cm) {
  return RoundDiv(cm * kFixedOne * 100, 254);
}

// 60 cm wide by range(1) cm high at the resolution that range(0) picks.
InterlacePrint Print(const benchmark::State& state) {
  return {.Dpi = Dpi(state.range(0)),
          .Lpi = kLpi,
          .WidthIn = Inches(60),
          .HeightIn = Inches(state.range(1)),
          .VCompress = 1};
}

}  // namespace

void Interlace(benchmark::State& state) {
  const InterlaceJob job{
      .Views = Views(), .OutFile = Folder() + "out.tif", .Print = Print(state), .PsdMode = 3};
  for (auto _ : state) {
    InterlaceViewsToTiff(job);
  }
  std::filesystem::remove(job.OutFile);
}

// The same reads and writes without the weaving.
void Floor(benchmark::State& state) {
  const InterlaceGeometry g = ComputeInterlaceGeometry(kViewW, kViewH, Print(state));
  bench::InterlaceIoFloor(state, Views(), kViewW, g, Dpi(state.range(0)), Folder() + "floor.tif");
}

}  // namespace lentora

// Each case runs its floor and then the interlacer, so both see the same state of the machine.
// Args: resolution (0 = "(Auto)", 1 = 720 DPI), output height in cm.
int main(int argc, char** argv) {
  const int64_t cases[][2] = {{1, 40}, {0, 40}, {1, 20}};
  for (const auto& c : cases) {
    const std::string name =
        std::string(c[0] == 0 ? "auto" : "720dpi") + "_" + std::to_string(c[1]) + "cm";
    using Fn = void (*)(benchmark::State&);
    const std::pair<std::string, Fn> runs[] = {{"Floor/", lentora::Floor},
                                               {"Interlace/", lentora::Interlace}};
    for (const auto& [what, fn] : runs)
      benchmark::RegisterBenchmark((what + name).c_str(), fn)
          ->Args({c[0], c[1]})
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(3);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
