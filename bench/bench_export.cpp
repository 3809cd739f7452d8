// Export tiff without the window, on the synthetic 6000 x 4000 RGB document of five layers
// (bench/synthetic_psd.h) read by the real reader into a temporary work folder (removed at exit):
// the seven views composed at full size, written as view files with their masks, interlaced into
// a 60 x 40 cm picture at 720 DPI and LPI 42.4775 (17008 x 11338 pixels, 578 MB).
//
// - ExportTiff: ExportViewsAndInterlace, the routine the window's Export tiff runs.
// - Parts: the same three steps called one by one (ComposeView seven times, WriteViewBitmap and
//   the mask's SaveBmp seven times, InterlaceViewsToTiff), each timed: compose_s, write_s,
//   interlace_s and their sum parts_s. The export should cost no more than parts_s + 10 %.
// - ComposeFloor: for each of the seven views, reads every layer's work files with the same BMP
//   reader and makes one memcpy pass over their bytes (the floor of the composite benchmark).
// - InterlaceFloor: reads the views' bands with the same band reader and writes as many output
//   bytes through the same atomic, synced writer (the floor of the interlacer benchmark).
// - ReadPsd: the PSD reader on the document (the import that precedes an export).
// added_MB is the peak resident memory of the measured work above what the process held before.
//
//   build/bench_export --benchmark_repetitions=3
//   /usr/bin/time -v build/bench_export --benchmark_filter='^ExportTiff/'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/psd_reader.h"
#include "interlace_floor.h"
#include "output/interlacer.h"
#include "output/plain_tiff.h"
#include "output/tiff_export.h"
#include "peak_memory.h"
#include "platform/binary_io.h"
#include "platform/bmp.h"
#include "shared/document.h"
#include "shared/work_files.h"
#include "synthesis/camera_groups.h"
#include "synthesis/layer_shift.h"
#include "synthesis/view_composite.h"
#include "synthetic_psd.h"

namespace lentora {
namespace {

using bench::CountPeak;
using bench::ResetPeak;
using bench::StatusMb;

constexpr int kW = 6000, kH = 4000, kLayers = 5;
constexpr Fixed kLpi = 424775;
const std::vector<int32_t> kOffsets = {0, -40, -80, 60, 120};

std::string Folder() {
  return (std::filesystem::temp_directory_path() / "lentora-bench-export").string() + "/";
}

struct FolderCleanup {
  ~FolderCleanup() {
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
  }
};

std::string PsdFile() {
  return bench::SyntheticPsdFile(bench::SyntheticPsd{kW, kH, kLayers});
}

// The document as the import leaves it, read once.
const Document& Doc() {
  static FolderCleanup cleanup;
  static Document doc = [] {
    Document d;
    d.WorkDir = Folder();
    std::filesystem::create_directories(d.WorkDir);
    ReadPsdFile(PsdFile(), d.WorkDir, d);
    return d;
  }();
  return doc;
}

TiffExportJob Job() {
  TiffExportJob job;
  job.Offsets = kOffsets;
  job.FocusOffset = 0;
  job.GlobalDepth = kFixedOne;
  job.OutFile = Folder() + "out.tif";
  job.Lpi = kLpi;
  job.OutDpi = 720 * kFixedOne;
  job.OutWidthCm = 60 * kFixedOne;
  job.OutHeightCm = 40 * kFixedOne;
  job.VCompress = 1;
  return job;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

void ExportTiff(benchmark::State& state) {
  const Document& d = Doc();
  const CameraGroups groups = BuildCameraGroups(d.Layers, d.LayerCount);
  const TiffExportJob job = Job();
  Bitmap composed, mask;
  ResetPeak();
  const double before = StatusMb("VmRSS");
  for (auto _ : state) ExportViewsAndInterlace(d, groups, job, composed, mask);
  CountPeak(state, before);
}

void Parts(benchmark::State& state) {
  const Document& d = Doc();
  const CameraGroups groups = BuildCameraGroups(d.Layers, d.LayerCount);
  const TiffExportJob job = Job();
  Bitmap composed, mask;
  double compose = 0, write = 0, interlace = 0;
  ResetPeak();
  const double before = StatusMb("VmRSS");
  for (auto _ : state) {
    std::vector<std::string> views;
    for (int k = kViewCount - 1; k >= 0; --k) {
      ViewRequest view;
      view.ViewIndex = k;
      view.LayerX =
          ComputeLayerX(d.Layers, d.LayerCount, kOffsets, 0, k, kCenterView, job.GlobalDepth);
      auto t = Clock::now();
      ComposeView(d, groups, view, ComposeSize::Full, composed, mask);
      compose += Seconds(t);
      t = Clock::now();
      views.push_back(FullViewFile(d.WorkDir, k + 1));
      WriteViewBitmap(composed, views.back(), d.Dpi, d.Dpi);
      SaveBmp(mask, FullViewMaskFile(d.WorkDir, k + 1));
      write += Seconds(t);
    }
    const auto t = Clock::now();
    InterlaceViewsToTiff({.Views = views,
                          .OutFile = job.OutFile,
                          .Print = {.Dpi = job.OutDpi,
                                    .Lpi = job.Lpi,
                                    .WidthIn = CmToInches(job.OutWidthCm),
                                    .HeightIn = CmToInches(job.OutHeightCm),
                                    .VCompress = job.VCompress},
                          .PsdMode = d.ColorMode});
    interlace += Seconds(t);
  }
  CountPeak(state, before);
  const double n = static_cast<double>(state.iterations());
  state.counters["compose_s"] = compose / n;
  state.counters["write_s"] = write / n;
  state.counters["interlace_s"] = interlace / n;
  state.counters["parts_s"] = (compose + write + interlace) / n;
}

void ComposeFloor(benchmark::State& state) {
  const Document& d = Doc();
  Bitmap target;
  for (auto _ : state) {
    for (int k = 0; k < kViewCount; ++k)
      for (int i = 0; i < d.LayerCount; ++i) {
        const Bitmap pic = LoadBmp(LayerFile(d.WorkDir, i + 1));
        const Bitmap alpha = LoadBmp(LayerAlphaFile(d.WorkDir, i + 1));
        for (const Bitmap* b : {&pic, &alpha}) {
          if (target.ByteCount() < b->ByteCount())
            target.Reset(b->Width(), b->Height(), b->Format());
          std::memcpy(target.Bits(), b->Bits(), b->ByteCount());
        }
        benchmark::DoNotOptimize(target.Bits());
      }
  }
}

void InterlaceFloor(benchmark::State& state) {
  const Document& d = Doc();
  const TiffExportJob job = Job();
  std::vector<std::string> views;
  for (int v = kViewCount; v >= 1; --v) views.push_back(FullViewFile(d.WorkDir, v));
  if (!std::filesystem::exists(views.back())) {
    state.SkipWithError("run Parts or ExportTiff first: the view files are missing");
    return;
  }
  const InterlaceGeometry g = ComputeInterlaceGeometry(kW, kH,
                                                       {.Dpi = job.OutDpi,
                                                        .Lpi = kLpi,
                                                        .WidthIn = CmToInches(job.OutWidthCm),
                                                        .HeightIn = CmToInches(job.OutHeightCm),
                                                        .VCompress = 1});
  bench::InterlaceIoFloor(state, views, kW, g, job.OutDpi, Folder() + "floor.tif");
}

void ReadPsd(benchmark::State& state) {
  const std::string path = PsdFile();
  const std::string work = Folder() + "read/";
  std::filesystem::create_directories(work);
  for (auto _ : state) {
    Document doc;
    ReadPsdFile(path, work, doc);
    benchmark::DoNotOptimize(doc.LayerBitmaps.data());
  }
  std::filesystem::remove_all(work);
}

}  // namespace
}  // namespace lentora

// Parts runs right before ExportTiff, so the two see the same state of the machine; the floors
// follow (InterlaceFloor reads the view files the export left).
int main(int argc, char** argv) {
  using Fn = void (*)(benchmark::State&);
  const std::pair<const char*, Fn> runs[] = {{"Parts", lentora::Parts},
                                             {"ExportTiff", lentora::ExportTiff},
                                             {"ComposeFloor", lentora::ComposeFloor},
                                             {"InterlaceFloor", lentora::InterlaceFloor},
                                             {"ReadPsd", lentora::ReadPsd}};
  for (const auto& [name, fn] : runs)
    benchmark::RegisterBenchmark(name, fn)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
