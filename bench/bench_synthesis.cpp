// The view synthesis against plain passes over the same bytes, on a 6000 x 4000 RGB document of
// five layers whose bottom layer (6000 x 4000) is a drawn-depth layer with a few paths. The work
// files live in a temporary folder, written on first use and reused while they exist.
//
// Pairs to compare within one run:
// - Composite: one full-size composite (view 1) against CompositeFloor, which reads the same work
//   files with the same BMP reader and makes one memcpy pass over their bytes.
// - Smooth: SmoothDepthMap on the full-size widened map (6150 x 4000, radius 60) against
//   SmoothFloor, a plain pass that reads each of the 21 taps of every pixel once.
// - Displace: the seven views' row displacement over the widened layer against DisplaceFloor, a
//   plain pass that reads every map byte, source pixel and mask byte once per view and writes
//   the output pixel.
// RenderSevenViews is the whole drawn-depth build (map, smoothing, displacement, 35 work files).
// The argument is the thread limit (0 = every hardware thread, 1 = one thread).
//
//   build/bench_synthesis --benchmark_repetitions=3
//   /usr/bin/time -v build/bench_synthesis --benchmark_filter='Composite/0'
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/bmp.h"
#include "shared/color_mode.h"
#include "shared/document.h"
#include "shared/work_files.h"
#include "synthesis/camera_groups.h"
#include "synthesis/depth_map.h"
#include "synthesis/depth_views.h"
#include "synthesis/layer_shift.h"
#include "synthesis/parallel_rows.h"
#include "synthesis/view_composite.h"

namespace lentora {
namespace {

constexpr int kW = 6000, kH = 4000;
constexpr int kDrawn = 0;  // layer index of the drawn-depth layer

std::string Folder() {
  return (std::filesystem::temp_directory_path() / "lentora-bench-synthesis").string() + "/";
}

struct Rect {
  int left, top, width, height;
};
constexpr std::array<Rect, 5> kLayers = {{{0, 0, 6000, 4000},
                                          {500, 400, 4000, 3000},
                                          {1500, 1000, 3000, 2500},
                                          {-300, 2000, 2500, 2200},
                                          {3800, -200, 2500, 2000}}};
const std::vector<int32_t> kOffsets = {0, -40, -80, 60, 120};

Tnlayer Paths() {
  Tnlayer p(kDepthLevels);
  p[12].push_back({{0, 500}, {1200, 450}, {1200, 800}, {0, 800}});
  p[6].push_back({{200, 150}, {500, 100}, {650, 400}, {300, 600}, {150, 400}});
  p[2].push_back({{700, 200}, {900, 180}, {1000, 500}, {800, 650}, {650, 450}});
  p[0].push_back({{380, 300}, {460, 280}, {480, 380}, {400, 420}});
  return p;
}

Document MakeDocument() {
  Document d;
  d.WorkDir = Folder();
  d.ColorMode = kModeRgb;
  d.ImageWidth = kW;
  d.ImageHeight = kH;
  d.PreviewScale = 2000;  // 1200 / 6000
  d.PreviewWidth = 1200;
  d.PreviewHeight = 800;
  d.Dpi = 300 * kFixedOne;  // margin 75 at depth 1.0
  for (size_t i = 0; i < kLayers.size(); ++i) {
    Tlayer l;
    l.Left = kLayers[i].left;
    l.Top = kLayers[i].top;
    l.Width = kLayers[i].width;
    l.Height = kLayers[i].height;
    l.Right = l.Left + l.Width;
    l.Bottom = l.Top + l.Height;
    l.Depth = kFixedOne;
    l.Smooth = 5;
    l.BaseLevel = 7;
    l.Kind = i == kDrawn ? kKindDrawnCurrent : kKindOrdinary;
    d.Layers.push_back(l);
  }
  d.LayerCount = static_cast<uint16_t>(d.Layers.size());
  d.LayerPaths.assign(d.LayerCount, Tnlayer(kDepthLevels));
  d.LayerPaths[kDrawn] = Paths();
  return d;
}

// Writes the layer work files and the drawn-depth views once.
const Document& Doc() {
  static Document doc = [] {
    Document d = MakeDocument();
    std::filesystem::create_directories(d.WorkDir);
    const std::string marker = d.WorkDir + "complete";
    if (!std::filesystem::exists(marker)) {
      for (int i = 0; i < d.LayerCount; ++i) {
        const Tlayer& l = d.Layers[i];
        Bitmap pic(l.Width, l.Height, PixelFormat::Bit24),
            alpha(l.Width, l.Height, PixelFormat::Bit8);
        for (int y = 0; y < l.Height; ++y) {
          uint8_t* p = pic.ScanLine(y);
          uint8_t* a = alpha.ScanLine(y);
          for (int x = 0; x < l.Width; ++x) {
            p[3 * x] = static_cast<uint8_t>(x * 3 + i * 40);
            p[3 * x + 1] = static_cast<uint8_t>(y * 5 + x);
            p[3 * x + 2] = static_cast<uint8_t>((x ^ y) + i);
            // Opaque inside, soft towards the edges, transparent in a few holes.
            const int edge = std::min(std::min(x, l.Width - 1 - x), std::min(y, l.Height - 1 - y));
            a[x] = i == 0 ? 255
                          : static_cast<uint8_t>(
                                ((x / 64 + y / 64) % 7 == 0) ? 0 : std::min(255, edge * 2));
          }
        }
        SaveBmp(pic, LayerFile(d.WorkDir, i + 1));
        SaveBmp(alpha, LayerAlphaFile(d.WorkDir, i + 1));
      }
      BuildDepthLayerViews(d, d.Layers[kDrawn], d.LayerPaths[kDrawn], kDrawn + 1, kFixedOne);
      std::FILE* f = std::fopen(marker.c_str(), "w");
      if (f) std::fclose(f);
    }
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
  for (auto _ : state) {
    ComposeView(d, groups, r, ComposeSize::Full, c, m);
    benchmark::DoNotOptimize(c.Bits());
  }
  SetWorkerThreadLimit(0);
}

void CompositeFloor(benchmark::State& state) {
  const Document& d = Doc();
  Bitmap target;
  for (auto _ : state) {
    for (int i = 0; i < d.LayerCount; ++i) {
      const bool drawn = i == kDrawn;
      Bitmap pic =
          LoadBmp(drawn ? DepthViewFile(d.WorkDir, i + 1, 1) : LayerFile(d.WorkDir, i + 1));
      Bitmap alpha = LoadBmp(drawn ? DepthViewMaskFile(d.WorkDir, i + 1, 1)
                                   : LayerAlphaFile(d.WorkDir, i + 1));
      for (const Bitmap* b : {&pic, &alpha}) {
        if (target.ByteCount() < b->ByteCount()) target.Reset(b->Width(), b->Height(), b->Format());
        std::memcpy(target.Bits(), b->Bits(), b->ByteCount());
      }
      benchmark::DoNotOptimize(target.Bits());
    }
  }
}

// The drawn layer's full-size widened map before smoothing.
const Bitmap& WidenedMap() {
  static Bitmap map = [] {
    const Document& d = Doc();
    const Tlayer& l = d.Layers[kDrawn];
    const Bitmap painted = PaintDepthPaths(d.LayerPaths[kDrawn], d.PreviewWidth, d.PreviewHeight);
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
  for (auto _ : state)
    BuildDepthLayerViews(d, d.Layers[kDrawn], d.LayerPaths[kDrawn], kDrawn + 1, kFixedOne);
  SetWorkerThreadLimit(0);
}

BENCHMARK(Composite)->Arg(0)->Arg(4)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CompositeFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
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
