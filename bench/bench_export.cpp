// Export tiff without the window, on the synthetic RGB document of five layers
// (bench/synthetic_psd.h) at 6000 x 4000 and at 12000 x 8000 (the argument is the width), read
// by the real reader into a temporary work folder (removed at exit): the seven views composed
// at full size, written as view files with their masks, interlaced into a 60 x 40 cm picture at
// 720 DPI and LPI 42.4775 (17008 x 11338 pixels, 578 MB).
//
// - ExportTiff: ExportViewsAndInterlace, the routine the window's Export tiff runs.
// - Parts: the same three steps called one by one (ComposeView seven times, WriteViewBitmap and
//   the mask's SaveBmp seven times, InterlaceViewsToTiff), each timed: compose_s, write_s,
//   interlace_s and their sum parts_s. Here nothing overlaps; ExportTiff syncs each view file on a
//   helper thread while it composes the next view, so it can take less than parts_s.
// The true floors, the least work the hardware must do; the export is measured against their sum:
// - ComposeFloor: for each of the seven views, every layer's picture and alpha work file read
//   with read() in large calls into one buffer kept across iterations, and one memcpy of the
//   canvas and one of the mask. (An earlier floor loaded each file with the program's own BMP
//   reader into a new picture: the program's slow path, not a floor.)
// - ViewFilesFloor: the bytes of the seven view files (synced and renamed, as the export makes
//   them durable) and of their masks, written with write() in 4 MiB calls from a kept buffer.
// - InterlaceFloor: reads the views' bands with the same band reader and writes as many output
//   bytes through the same atomic, synced writer (the floor of the interlacer benchmark).
// - ReadPsd: the PSD reader on the document (the import that precedes an export).
// added_MB is the peak resident memory of the measured work above what the process held before;
// run one case alone in a fresh process for the peak of that case.
//
//   build/bench_export --benchmark_repetitions=3
//   /usr/bin/time -v build/bench_export --benchmark_filter='^ExportTiff/6000'
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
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
#include "read_whole_file.h"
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

constexpr int kLayers = 5;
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

std::string PsdFile(int width) {
  return bench::SyntheticPsdFile(bench::SyntheticPsd{width, width * 2 / 3, kLayers});
}

// The document of the given width (3:2) as the import leaves it, read once into its own folder.
const Document& Doc(int width) {
  static FolderCleanup cleanup;
  static std::map<int, Document> docs;
  auto it = docs.find(width);
  if (it != docs.end()) return it->second;
  Document d;
  d.WorkDir = Folder() + "w" + std::to_string(width) + "/";
  std::filesystem::create_directories(d.WorkDir);
  ReadPsdFile(PsdFile(width), d.WorkDir, d);
  return docs.emplace(width, std::move(d)).first->second;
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
  const Document& d = Doc(static_cast<int>(state.range(0)));
  const CameraGroups groups = BuildCameraGroups(d.Layers, d.LayerCount);
  const TiffExportJob job = Job();
  Bitmap composed, mask;
  ResetPeak();
  const double before = StatusMb("VmRSS");
  for (auto _ : state) ExportViewsAndInterlace(d, groups, job, composed, mask);
  CountPeak(state, before);
}

void Parts(benchmark::State& state) {
  const Document& d = Doc(static_cast<int>(state.range(0)));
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

// The composite's true floor for the seven views: each view reads every layer's picture and
// alpha work file with read() into one kept buffer, then one memcpy fills the canvas and one
// the mask (kept too).
void ComposeFloor(benchmark::State& state) {
  const Document& d = Doc(static_cast<int>(state.range(0)));
  std::vector<uint8_t> buffer;
  std::vector<uint8_t> canvas(Bitmap::StrideFor(d.ImageWidth, PixelFormat::Bit24) * d.ImageHeight);
  std::vector<uint8_t> mask(Bitmap::StrideFor(d.ImageWidth, PixelFormat::Bit8) * d.ImageHeight);
  for (int i = 0; i < d.LayerCount; ++i) bench::ReadWholeFile(LayerFile(d.WorkDir, i + 1), buffer);
  for (auto _ : state) {
    for (int k = 0; k < kViewCount; ++k) {
      for (int i = 0; i < d.LayerCount; ++i) {
        bench::ReadWholeFile(LayerFile(d.WorkDir, i + 1), buffer);
        bench::ReadWholeFile(LayerAlphaFile(d.WorkDir, i + 1), buffer);
      }
      std::memcpy(canvas.data(), buffer.data(), std::min(canvas.size(), buffer.size()));
      std::memcpy(mask.data(), buffer.data(), std::min(mask.size(), buffer.size()));
      benchmark::DoNotOptimize(canvas.data());
      benchmark::DoNotOptimize(mask.data());
    }
  }
}

// The view files' true floor: the bytes of the seven view files and their masks written with
// write() in 4 MiB calls from one kept buffer. Each view file is synced and renamed into place,
// the durability the export gives it; the masks are written plainly, as the export writes them.
void ViewFilesFloor(benchmark::State& state) {
  const Document& d = Doc(static_cast<int>(state.range(0)));
  // A view file is its rows of B, G, R... plus a header of about 150 bytes.
  const size_t viewBytes =
      150 + static_cast<size_t>(d.ImageWidth) * 3 * static_cast<size_t>(d.ImageHeight);
  const size_t maskBytes =
      54 + 1024 + Bitmap::StrideFor(d.ImageWidth, PixelFormat::Bit8) * d.ImageHeight;
  std::vector<uint8_t> chunk(size_t{4} << 20, 0x5A);
  auto writeFile = [&](const std::string& path, size_t bytes, bool sync) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    for (size_t done = 0; done < bytes;) {
      const ssize_t n = write(fd, chunk.data(), std::min(chunk.size(), bytes - done));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (sync) fdatasync(fd);
    close(fd);
  };
  const std::string tmp = Folder() + "floor.view.tmp";
  for (auto _ : state) {
    for (int k = 0; k < kViewCount; ++k) {
      writeFile(tmp, viewBytes, true);
      std::rename(tmp.c_str(), (Folder() + "floor.view" + std::to_string(k)).c_str());
      writeFile(Folder() + "floor.mask" + std::to_string(k), maskBytes, false);
    }
  }
  for (int k = 0; k < kViewCount; ++k) {
    std::filesystem::remove(Folder() + "floor.view" + std::to_string(k));
    std::filesystem::remove(Folder() + "floor.mask" + std::to_string(k));
  }
}

void InterlaceFloor(benchmark::State& state) {
  const Document& d = Doc(static_cast<int>(state.range(0)));
  const TiffExportJob job = Job();
  std::vector<std::string> views;
  for (int v = kViewCount; v >= 1; --v) views.push_back(FullViewFile(d.WorkDir, v));
  if (!std::filesystem::exists(views.back())) {
    state.SkipWithError("run Parts or ExportTiff first: the view files are missing");
    return;
  }
  const InterlaceGeometry g = ComputeInterlaceGeometry(d.ImageWidth, d.ImageHeight,
                                                       {.Dpi = job.OutDpi,
                                                        .Lpi = kLpi,
                                                        .WidthIn = CmToInches(job.OutWidthCm),
                                                        .HeightIn = CmToInches(job.OutHeightCm),
                                                        .VCompress = 1});
  bench::InterlaceIoFloor(state, views, d.ImageWidth, g, job.OutDpi, Folder() + "floor.tif");
}

void ReadPsd(benchmark::State& state) {
  const std::string path = PsdFile(static_cast<int>(state.range(0)));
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
//
// --write-psd=PATH writes the synthetic 6000 x 4000 document to PATH and ends (the window-level
// measurement, bench/export_window.sh, imports it through the window).
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--write-psd=", 0) == 0) {
      lentora::bench::WriteSyntheticPsd(std::string(argv[i]).substr(12),
                                        lentora::bench::SyntheticPsd{6000, 4000, 5});
      return 0;
    }
  using Fn = void (*)(benchmark::State&);
  const std::pair<const char*, Fn> runs[] = {{"Parts", lentora::Parts},
                                             {"ExportTiff", lentora::ExportTiff},
                                             {"ComposeFloor", lentora::ComposeFloor},
                                             {"ViewFilesFloor", lentora::ViewFilesFloor},
                                             {"InterlaceFloor", lentora::InterlaceFloor},
                                             {"ReadPsd", lentora::ReadPsd}};
  for (const int width : {6000, 12000})
    for (const auto& [name, fn] : runs)
      benchmark::RegisterBenchmark(name, fn)
          ->Arg(width)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
