// The view synthesis against plain passes over the same bytes, on the synthetic 6000 x 4000 RGB
// document of five layers (bench/synthetic_psd.h: every layer covers the canvas, an opaque disc
// clear outside) read by the real reader into a temporary work folder, removed at exit. The
// bottom layer is made a drawn-depth layer with four paths on four levels (margin 75 at 300 DPI,
// smoothness 5: a 6150 x 4000 widened map smoothed at radius 60).
//
// Pairs to compare within one run:
// - Composite: one full-size composite (view 1) against CompositeFloor, its true floor: the
//   same work files read with read() in large calls into one buffer kept across iterations, and
//   one memcpy of the canvas and one of the mask. (An earlier floor loaded each file with the
//   program's own BMP reader into a new picture, which measured the program's slow path.)
// - CompositeSize: the composite on one thread on plain five-layer documents of 1500 x 1000,
//   6000 x 4000 and 12000 x 8000 against CompositeSizeFloor, the same floor there; ns_per_pixel
//   shows whether the time grows with the pixel count alone.
// - Smooth: SmoothDepthMap on the full-size widened map against SmoothFloor, a plain pass that
//   reads each of the 21 taps of every pixel once.
// - Displace: the seven views' row displacement over the widened layer against DisplaceFloor, a
//   plain pass that reads every map byte, source pixel and mask byte once per view and writes
//   the output pixel.
// PreviewSevenViews is what Preview (F9) computes: seven preview-size composites and their files.
// RenderSevenViews is the whole drawn-depth build (map, smoothing, displacement, 35 work files),
// the work of the single-layer preview.
// The argument is the thread limit (0 = every hardware thread).
//
//   build/bench_synthesis --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//   /usr/bin/time -v build/bench_synthesis --benchmark_filter='^Composite/1/'
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "document/psd_reader.h"
#include "peak_memory.h"
#include "platform/bitmap.h"
#include "platform/bmp.h"
#include "read_whole_file.h"
#include "shared/color_mode.h"
#include "shared/document.h"
#include "shared/work_files.h"
#include "synthesis/camera_groups.h"
#include "synthesis/depth_map.h"
#include "synthesis/depth_views.h"
#include "synthesis/layer_shift.h"
#include "synthesis/parallel_rows.h"
#include "synthesis/view_composite.h"
#include "synthetic_psd.h"

namespace lentora {
namespace {

using bench::CountPeak;
using bench::ResetPeak;
using bench::StatusMb;

constexpr int kW = 6000, kH = 4000;
constexpr int kDrawn = 0;  // layer index of the drawn-depth layer

std::string Folder() {
  return (std::filesystem::temp_directory_path() / "lentora-bench-synthesis").string() + "/";
}

const std::vector<int32_t> kOffsets = {0, -40, -80, 60, 120};

LayerPaths Paths() {
  LayerPaths p(kDepthLevels);
  p[12].push_back({{0, 500}, {1200, 450}, {1200, 800}, {0, 800}});
  p[6].push_back({{200, 150}, {500, 100}, {650, 400}, {300, 600}, {150, 400}});
  p[2].push_back({{700, 200}, {900, 180}, {1000, 500}, {800, 650}, {650, 450}});
  p[0].push_back({{380, 300}, {460, 280}, {480, 380}, {400, 420}});
  return p;
}

// Removes the work folder when the program ends.
struct FolderCleanup {
  ~FolderCleanup() {
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
  }
};

// The synthetic document read by the real reader into the work folder, its bottom layer made a
// drawn-depth layer whose seven views are rendered once.
const Document& Doc() {
  static FolderCleanup cleanup;
  static Document doc = [] {
    Document d;
    d.WorkDir = Folder();
    std::filesystem::create_directories(d.WorkDir);
    ReadPsdFile(bench::SyntheticPsdFile(bench::SyntheticPsd{kW, kH, 5}), d.WorkDir, d);
    for (Layer& l : d.Layers) {
      l.Depth = kFixedOne;
      l.Smooth = 5;
      l.BaseLevel = 7;
    }
    d.Dpi = 300 * kFixedOne;  // margin 75 at depth 1.0
    d.Layers[kDrawn].Kind = kKindDrawnCurrent;
    d.PathsByLayer.assign(d.LayerCount, LayerPaths(kDepthLevels));
    d.PathsByLayer[kDrawn] = Paths();
    BuildDepthLayerViews(d, d.Layers[kDrawn], d.PathsByLayer[kDrawn], kDrawn + 1, kFixedOne);
    return d;
  }();
  return doc;
}

ViewRequest View1(const Document& d) {
  ViewRequest r;
  r.ViewIndex = 0;
  r.LayerX = ComputeLayerX(d.Layers, d.LayerCount, kOffsets, 0, 0, kCenterView, kFixedOne);
  r.ProgressBase = 65;
  r.ProgressSpan = 10;
  return r;
}

void Composite(benchmark::State& state) {
  const Document& d = Doc();
  SetWorkerThreadLimit(static_cast<int>(state.range(0)));
  const CameraGroups groups = BuildCameraGroups(d.Layers, d.LayerCount);
  const ViewRequest r = View1(d);
  Bitmap c, m;
  ResetPeak();
  const double before = StatusMb("VmRSS");
  for (auto _ : state) {
    ComposeView(d, groups, r, ComposeSize::Full, c, m);
    benchmark::DoNotOptimize(c.Bits());
  }
  CountPeak(state, before);
  SetWorkerThreadLimit(0);
}

// The composite's true floor: the bytes it must read and write. Every layer's picture and
// alpha work file is read with read() in large calls into one buffer kept across iterations,
// then one memcpy fills the canvas and one the mask.
struct ReadFloor {
  std::vector<uint8_t> buffer;
  std::vector<uint8_t> canvas, mask;

  void Compose(const Document& d, const std::vector<std::pair<std::string, std::string>>& files) {
    const size_t canvasBytes = Bitmap::StrideFor(d.ImageWidth, PixelFormat::Bit24) * d.ImageHeight;
    const size_t maskBytes = Bitmap::StrideFor(d.ImageWidth, PixelFormat::Bit8) * d.ImageHeight;
    if (canvas.size() < canvasBytes) canvas.resize(canvasBytes);
    if (mask.size() < maskBytes) mask.resize(maskBytes);
    for (const auto& [picture, alpha] : files) {
      bench::ReadWholeFile(picture, buffer);
      bench::ReadWholeFile(alpha, buffer);
    }
    std::memcpy(canvas.data(), buffer.data(), std::min(canvasBytes, buffer.size()));
    std::memcpy(mask.data(), buffer.data(), std::min(maskBytes, buffer.size()));
    benchmark::DoNotOptimize(canvas.data());
    benchmark::DoNotOptimize(mask.data());
  }
};

// The work files view 1 reads: every layer's picture and alpha, the drawn-depth layer's view.
std::vector<std::pair<std::string, std::string>> View1Files(const Document& d, int drawn) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < d.LayerCount; ++i)
    files.emplace_back(
        i == drawn ? DepthViewFile(d.WorkDir, i + 1, 1) : LayerFile(d.WorkDir, i + 1),
        i == drawn ? DepthViewMaskFile(d.WorkDir, i + 1, 1) : LayerAlphaFile(d.WorkDir, i + 1));
  return files;
}

void CompositeFloor(benchmark::State& state) {
  const Document& d = Doc();
  const auto files = View1Files(d, kDrawn);
  ReadFloor floor;
  for (auto _ : state) floor.Compose(d, files);
}

// Plain documents of five layers (no drawn-depth layer) at the width given, 3:2, each read once
// into its own work folder: the composite's cost per pixel at 1500 x 1000, 6000 x 4000 and
// 12000 x 8000 against its true floor there.
const Document& SizedDoc(int width) {
  static FolderCleanup cleanup;
  static std::map<int, Document> docs;
  auto it = docs.find(width);
  if (it != docs.end()) return it->second;
  Document d;
  d.WorkDir = Folder() + "w" + std::to_string(width) + "/";
  std::filesystem::create_directories(d.WorkDir);
  ReadPsdFile(bench::SyntheticPsdFile(bench::SyntheticPsd{width, width * 2 / 3, 5}), d.WorkDir, d);
  return docs.emplace(width, std::move(d)).first->second;
}

void CompositeSize(benchmark::State& state) {
  const Document& d = SizedDoc(static_cast<int>(state.range(0)));
  SetWorkerThreadLimit(static_cast<int>(state.range(1)));
  const CameraGroups groups = BuildCameraGroups(d.Layers, d.LayerCount);
  const ViewRequest r = View1(d);
  Bitmap c, m;
  ComposeView(d, groups, r, ComposeSize::Full, c, m);  // the canvas as a caller keeps it
  ResetPeak();
  const double before = StatusMb("VmRSS");
  for (auto _ : state) {
    ComposeView(d, groups, r, ComposeSize::Full, c, m);
    benchmark::DoNotOptimize(c.Bits());
  }
  CountPeak(state, before);
  state.counters["ns_per_pixel"] = benchmark::Counter(
      static_cast<double>(d.ImageWidth) * d.ImageHeight * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  SetWorkerThreadLimit(0);
}

void CompositeSizeFloor(benchmark::State& state) {
  const Document& d = SizedDoc(static_cast<int>(state.range(0)));
  const auto files = View1Files(d, -1);
  ReadFloor floor;
  floor.Compose(d, files);
  for (auto _ : state) floor.Compose(d, files);
  state.counters["ns_per_pixel"] = benchmark::Counter(
      static_cast<double>(d.ImageWidth) * d.ImageHeight * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// What Preview (F9) computes before its animation: the seven preview-size views composed (the
// drawn-depth layer from its preview work files, the others from the document's previews) and
// written as view files with their masks.
void PreviewSevenViews(benchmark::State& state) {
  const Document& d = Doc();
  const CameraGroups groups = BuildCameraGroups(d.Layers, d.LayerCount);
  Bitmap c, m;
  ResetPeak();
  const double before = StatusMb("VmRSS");
  for (auto _ : state) {
    for (int k = 0; k < kViewCount; ++k) {
      ViewRequest r = View1(d);
      r.ViewIndex = k;
      r.LayerX = ComputeLayerX(d.Layers, d.LayerCount, kOffsets, 0, k, kCenterView, kFixedOne);
      ComposeView(d, groups, r, ComposeSize::Preview, c, m);
      SaveBmp(c, ViewFile(d.WorkDir, k + 1));
      SaveBmp(m, ViewMaskFile(d.WorkDir, k + 1));
    }
  }
  CountPeak(state, before);
}

// The drawn layer's full-size widened map before smoothing.
const Bitmap& WidenedMap() {
  static Bitmap map = [] {
    const Document& d = Doc();
    const Layer& l = d.Layers[kDrawn];
    const Bitmap painted = PaintDepthPaths(d.PathsByLayer[kDrawn], d.PreviewWidth, d.PreviewHeight);
    return WidenedDepthMap(painted, d.PreviewScale, l, 75);
  }();
  return map;
}

void Smooth(benchmark::State& state) {
  SetWorkerThreadLimit(static_cast<int>(state.range(0)));
  const int64_t radius = SmoothRadius(kW, 5);
  for (auto _ : state) {
    state.PauseTiming();
    Bitmap map = WidenedMap();
    state.ResumeTiming();
    SmoothDepthMap(map, radius);
    benchmark::DoNotOptimize(map.Bits());
  }
  SetWorkerThreadLimit(0);
}

void SmoothFloor(benchmark::State& state) {
  const Bitmap& in = WidenedMap();
  const int w = in.Width(), h = in.Height();
  const int r = static_cast<int>(SmoothRadius(kW, 5));
  static const int taps[21][2] = {{-2, -1}, {-2, 0}, {-2, 1}, {-1, -2}, {-1, -1}, {-1, 0}, {-1, 1},
                                  {-1, 2},  {0, -2}, {0, -1}, {0, 0},   {0, 1},   {0, 2},  {1, -2},
                                  {1, -1},  {1, 0},  {1, 1},  {1, 2},   {2, -1},  {2, 0},  {2, 1}};
  std::vector<std::vector<int>> cols(21, std::vector<int>(w));
  for (int t = 0; t < 21; ++t)
    for (int x = 0; x < w; ++x) cols[t][x] = std::clamp(x + taps[t][1] * r, 0, w - 1);
  for (auto _ : state) {
    state.PauseTiming();
    Bitmap out(w, h, PixelFormat::Bit8);
    state.ResumeTiming();
    for (int y = 0; y < h; ++y) {
      const uint8_t* rows[21];
      for (int t = 0; t < 21; ++t) rows[t] = in.ScanLine(std::clamp(y + taps[t][0] * r, 0, h - 1));
      uint8_t* o = out.ScanLine(y);
      for (int x = 0; x < w; ++x) {
        uint32_t sum = 0;
        for (int t = 0; t < 21; ++t) sum += rows[t][cols[t][x]];
        o[x] = static_cast<uint8_t>(sum);
      }
    }
    benchmark::DoNotOptimize(out.Bits());
  }
}

struct Widened {
  Bitmap map, s, a;
};

const Widened& Source() {
  static Widened w = [] {
    Widened v;
    v.map = WidenedMap();
    SmoothDepthMap(v.map, SmoothRadius(kW, 5));
    const Document& d = Doc();
    const Bitmap pic = LoadBmp(LayerFile(d.WorkDir, kDrawn + 1));
    const Bitmap alpha = LoadBmp(LayerAlphaFile(d.WorkDir, kDrawn + 1));
    v.s.Reset(pic.Width() + 150, pic.Height(), PixelFormat::Bit24);
    v.a.Reset(pic.Width() + 150, pic.Height(), PixelFormat::Bit8);
    for (int y = 0; y < pic.Height(); ++y) {
      std::memcpy(v.s.ScanLine(y) + 75 * 3, pic.ScanLine(y), pic.Width() * 3);
      std::memcpy(v.a.ScanLine(y) + 75, alpha.ScanLine(y), pic.Width());
    }
    return v;
  }();
  return w;
}

void Displace(benchmark::State& state) {
  const Widened& src = Source();
  SetWorkerThreadLimit(static_cast<int>(state.range(0)));
  Bitmap o = src.s, t = src.a;
  const Fixed shift = ShiftPerGrey(kW, kFixedOne, kFixedOne);
  for (auto _ : state) {
    for (int v = 1; v <= 7; ++v) DisplaceView(src.map, 150, src.s, src.a, o, t, shift, v);
    benchmark::DoNotOptimize(o.Bits());
  }
  SetWorkerThreadLimit(0);
}

void DisplaceFloor(benchmark::State& state) {
  const Widened& src = Source();
  Bitmap o = src.s, t = src.a;
  const int w = src.s.Width();
  for (auto _ : state) {
    for (int v = 1; v <= 7; ++v)
      for (int y = 0; y < src.s.Height(); ++y) {
        const uint8_t* m = src.map.ScanLine(y);
        const uint8_t* s = src.s.ScanLine(y);
        const uint8_t* a = src.a.ScanLine(y);
        uint8_t* op = o.ScanLine(y);
        uint8_t* tp = t.ScanLine(y);
        for (int x = 0; x < w; ++x) {
          // Reads the map byte like the displacement does, so the loop cannot drop it.
          const int at = (m[x] == 0 && v == 8) ? 0 : x;
          std::memcpy(op + 3 * at, s + 3 * x, 3);
          tp[at] = a[x];
        }
      }
    benchmark::DoNotOptimize(o.Bits());
  }
}

void RenderSevenViews(benchmark::State& state) {
  const Document& d = Doc();
  SetWorkerThreadLimit(static_cast<int>(state.range(0)));
  ResetPeak();
  const double before = StatusMb("VmRSS");
  for (auto _ : state)
    BuildDepthLayerViews(d, d.Layers[kDrawn], d.PathsByLayer[kDrawn], kDrawn + 1, kFixedOne);
  CountPeak(state, before);
  SetWorkerThreadLimit(0);
}

BENCHMARK(Composite)->Arg(0)->Arg(4)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CompositeFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
// Arguments: width, thread limit (1 = one thread, 0 = all hardware threads).
BENCHMARK(CompositeSize)
    ->Args({1500, 1})
    ->Args({1500, 0})
    ->Args({6000, 1})
    ->Args({6000, 0})
    ->Args({12000, 1})
    ->Args({12000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(CompositeSizeFloor)
    ->Arg(1500)
    ->Arg(6000)
    ->Arg(12000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PreviewSevenViews)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Smooth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SmoothFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Displace)->Arg(0)->Arg(4)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DisplaceFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RenderSevenViews)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace lentora

BENCHMARK_MAIN();
