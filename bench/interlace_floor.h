// The interlacer's I/O floor, for the benchmarks: the reads and writes the interlacer cannot
// avoid, without the weaving. It reads the same bands of the seven 24-bit views with the same band
// reader and writes as many output bytes sequentially through the same atomic, synced writer.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "output/interlacer.h"
#include "output/plain_tiff.h"
#include "platform/binary_io.h"
#include "shared/document.h"
#include "shared/fixed_point.h"
#include "shared/layer.h"

namespace lentora::bench {

// views: the seven view files in the interlacer's order; viewWidth their width in pixels.
inline void InterlaceIoFloor(benchmark::State& state, const std::vector<std::string>& views,
                             int32_t viewWidth, const InterlaceGeometry& g, Fixed dpi,
                             const std::string& out) {
  std::vector<ViewFileLayout> layout(kViewCount);
  for (int i = 0; i < kViewCount; ++i) ReadTiffLayout(views[i], layout[i]);
  std::vector<std::vector<uint8_t>> bands(kViewCount,
                                          std::vector<uint8_t>(size_t(viewWidth) * 3 * g.Band));
  const size_t rowBytes = static_cast<size_t>(g.W) * 3;
  const int32_t batchRows = static_cast<int32_t>(std::max<size_t>(1, (size_t{4} << 20) / rowBytes));
  std::vector<uint8_t> batch(rowBytes * batchRows, 0x5A);
  for (auto _ : state) {
    FileWriter w(out, true);
    WriteTiffHeader(w, 3, g.W, g.H, dpi, dpi);
    int32_t current = -1;
    for (int32_t y0 = 0; y0 < g.H;) {
      const int32_t band = InterlaceSourceRow(g, y0) / g.Band;
      if (band > current) {
        for (int i = 0; i < kViewCount; ++i)
          ReadTiffBand24(layout[i], band, bands[i].data(), g.Band);
        current = band;
      }
      int32_t rows = 0;
      while (y0 + rows < g.H && rows < batchRows &&
             InterlaceSourceRow(g, y0 + rows) / g.Band == current)
        ++rows;
      w.Write(batch.data(), rowBytes * rows);
      y0 += rows;
    }
    w.Commit();
    benchmark::DoNotOptimize(bands[0].data());
  }
  std::filesystem::remove(out);
}

}  // namespace lentora::bench
