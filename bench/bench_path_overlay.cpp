// The path editor's redraw after every edit: the tint mask of a 1200 x 800 preview with 60
// paths over all levels and the tinted picture made from it (Overlay), the per-pixel tint alone
// (Tint), against a floor that fills the mask white and copies the picture once (the least a
// redraw that touches every pixel must do). The hit maps are measured on their own. Compare
// Overlay and Tint with Floor of the same run.
//
//   build/bench_path_overlay --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "editor/hit_maps.h"

namespace lentora {
namespace {

constexpr int kW = 1200, kH = 800;

Bitmap Picture() {
  Bitmap b(kW, kH, PixelFormat::Bit24);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < 3 * kW; ++x) b.ScanLine(y)[x] = static_cast<uint8_t>(x * 7 + y * 3);
  return b;
}

// 60 paths of 40 vertices, four per level, scattered over the picture.
LayerPaths Paths() {
  LayerPaths paths(kDepthLevels);
  for (int i = 0; i < 60; ++i) {
    DepthPath path;
    const double cx = 100 + (i * 173) % 1000, cy = 80 + (i * 97) % 640, r = 40 + (i * 31) % 120;
    for (int k = 0; k < 40; ++k) {
      const double a = k * 2 * M_PI / 40, rr = r * (k % 2 ? 0.8 : 1.0);
      path.push_back({static_cast<int32_t>(cx + rr * std::cos(a)),
                      static_cast<int32_t>(cy + rr * std::sin(a))});
    }
    paths[i % kDepthLevels].push_back(path);
  }
  return paths;
}

void Overlay(benchmark::State& state) {
  const Bitmap picture = Picture();
  const LayerPaths paths = Paths();
  ShownLevels shown;
  shown.fill(true);
  Bitmap mask;
  for (auto _ : state) {
    BuildTintMask(mask, kW, kH, paths, shown, 2);
    QImage tinted = TintPicture(picture, mask);
    benchmark::DoNotOptimize(tinted.constBits());
  }
}
BENCHMARK(Overlay)->Unit(benchmark::kMillisecond);

// The per-pixel tint alone, on the mask of the paths above.
void Tint(benchmark::State& state) {
  const Bitmap picture = Picture();
  ShownLevels shown;
  shown.fill(true);
  Bitmap mask;
  BuildTintMask(mask, kW, kH, Paths(), shown, 2);
  for (auto _ : state) {
    QImage tinted = TintPicture(picture, mask);
    benchmark::DoNotOptimize(tinted.constBits());
  }
}
BENCHMARK(Tint)->Unit(benchmark::kMillisecond);

void Floor(benchmark::State& state) {
  const Bitmap picture = Picture();
  Bitmap mask(kW, kH, PixelFormat::Bit24);
  for (auto _ : state) {
    mask.Fill(255);
    QImage copy(kW, kH, QImage::Format_BGR888);
    for (int y = 0; y < kH; ++y) std::memcpy(copy.scanLine(y), picture.ScanLine(y), 3 * kW);
    benchmark::DoNotOptimize(copy.constBits());
    benchmark::DoNotOptimize(mask.Bits());
  }
}
BENCHMARK(Floor)->Unit(benchmark::kMillisecond);

void PathMap(benchmark::State& state) {
  const LayerPaths paths = Paths();
  Bitmap map(kW, kH, PixelFormat::Bit24);
  for (auto _ : state) {
    BuildPathHitMap(map, kW, kH, paths, 2);
    benchmark::DoNotOptimize(map.Bits());
  }
}
BENCHMARK(PathMap)->Unit(benchmark::kMillisecond);

void PointMap(benchmark::State& state) {
  const LayerPaths paths = Paths();
  Bitmap map;
  for (auto _ : state) {
    BuildPointHitMap(map, kW, kH, paths, 2);
    benchmark::DoNotOptimize(map.Bits());
  }
}
BENCHMARK(PointMap)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lentora

BENCHMARK_MAIN();
