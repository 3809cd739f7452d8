// A synthetic layered PSD for the benchmarks, streamed to disk row by row so that even a
// 6000 x 4000 document of many layers is written without holding a layer in memory.
//
// Every layer covers the whole canvas. Its transparency is a disc (opaque inside, clear outside,
// so PackBits finds long runs there) and its colours a pattern that changes from pixel to pixel
// (literal runs), so that the packed data is about half the raw size, as in a real document
// with partly transparent layers. Header-only so that any benchmark can include it.
//
//   lentora::bench::SyntheticPsd desc{6000, 4000, 5};
//   const std::string path = lentora::bench::SyntheticPsdFile(desc);  // made once, then reused
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/binary_io.h"

namespace lentora::bench {

struct SyntheticPsd {
  int width = 6000;
  int height = 4000;
  int layers = 5;
  uint16_t mode = 3;   // 1 Gray, 3 RGB, 4 CMYK
  bool packed = true;  // PackBits, otherwise raw
};

namespace synthetic_detail {

inline int Colours(uint16_t mode) {
  return mode == 1 ? 1 : mode == 4 ? 4 : 3;
}

// Row y of channel `id` (-1 transparency) of layer k.
inline void FillRow(const SyntheticPsd& s, int k, int id, int y, std::vector<uint8_t>& row) {
  const int64_t cx = s.width / 2 + (k - s.layers / 2) * s.width / (4 * (s.layers + 1));
  const int64_t cy = s.height / 2;
  const int64_t r = (s.width < s.height ? s.width : s.height) * (3 + k % 3) / 10;
  const int64_t dy = y - cy;
  for (int x = 0; x < s.width; ++x) {
    const int64_t dx = x - cx;
    const bool inside = dx * dx + dy * dy <= r * r;
    if (id < 0)
      row[size_t(x)] = inside ? 255 : 0;
    else
      row[size_t(x)] = inside ? uint8_t((x * (id + 3) + y * (k + 1) + (x >> 4) * 7) & 0xFF) : 0;
  }
}

// PackBits of one row as Photoshop packs it (runs of 3 or more repeat, the rest literal); with
// out null only the size is counted.
inline size_t PackRow(const uint8_t* row, size_t n, uint8_t* out) {
  size_t o = 0, i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      if (out) {
        out[o] = uint8_t(1 - int(run));
        out[o + 1] = row[i];
      }
      o += 2;
      i += run;
      continue;
    }
    const size_t start = i;
    size_t lit = 0;
    while (i < n && lit < 128 && !(i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2])) {
      ++i;
      ++lit;
    }
    if (out) {
      out[o] = uint8_t(lit - 1);
      std::copy(row + start, row + start + lit, out + o + 1);
    }
    o += 1 + lit;
  }
  return o;
}

inline std::vector<int> ChannelIds(const SyntheticPsd& s) {
  std::vector<int> ids = {-1};
  for (int c = 0; c < Colours(s.mode); ++c) ids.push_back(c);
  return ids;
}

// Bytes of one channel in the file: compression word, row counts and rows (or raw rows).
inline uint64_t ChannelLength(const SyntheticPsd& s, int k, int id, std::vector<uint8_t>& row) {
  if (!s.packed) return 2 + uint64_t(s.width) * uint64_t(s.height);
  uint64_t n = 2 + 2 * uint64_t(s.height);
  for (int y = 0; y < s.height; ++y) {
    FillRow(s, k, id, y, row);
    n += PackRow(row.data(), row.size(), nullptr);
  }
  return n;
}

inline void WriteChannel(FileWriter& out, const SyntheticPsd& s, int k, int id,
                         std::vector<uint8_t>& row, std::vector<uint8_t>& packed) {
  out.U16BE(s.packed ? 1 : 0);
  if (!s.packed) {
    for (int y = 0; y < s.height; ++y) {
      FillRow(s, k, id, y, row);
      out.Write(row.data(), row.size());
    }
    return;
  }
  for (int y = 0; y < s.height; ++y) {
    FillRow(s, k, id, y, row);
    out.U16BE(uint16_t(PackRow(row.data(), row.size(), nullptr)));
  }
  for (int y = 0; y < s.height; ++y) {
    FillRow(s, k, id, y, row);
    out.Write(packed.data(), PackRow(row.data(), row.size(), packed.data()));
  }
}

}  // namespace synthetic_detail

// Writes the document to path (atomically).
inline void WriteSyntheticPsd(const std::string& path, const SyntheticPsd& s) {
  using namespace synthetic_detail;
  std::vector<uint8_t> row(size_t(s.width));
  std::vector<uint8_t> packed(size_t(s.width) * 2 + 16);
  const std::vector<int> ids = ChannelIds(s);
  std::vector<std::vector<uint64_t>> lengths(size_t(s.layers));
  uint64_t pixelBytes = 0;
  for (int k = 0; k < s.layers; ++k) {
    for (int id : ids) {
      lengths[size_t(k)].push_back(ChannelLength(s, k, id, row));
      pixelBytes += lengths[size_t(k)].back();
    }
  }
  const uint64_t recordBytes = uint64_t(s.layers) * (16 + 2 + 6 * ids.size() + 12 + 4 + 12);
  uint64_t info = 2 + recordBytes + pixelBytes;
  info += info & 1;

  FileWriter out(path, true);
  out.Write("8BPS", 4);
  out.U16BE(1);
  out.Zeros(6);
  out.U16BE(uint16_t(Colours(s.mode)));
  out.U32BE(uint32_t(s.height));
  out.U32BE(uint32_t(s.width));
  out.U16BE(8);
  out.U16BE(s.mode);
  out.U32BE(0);  // colour mode data
  // Resources: 300 DPI, no groups.
  out.U32BE(12 + 16);
  out.Write("8BIM", 4);
  out.U16BE(1005);
  out.U16BE(0);
  out.U32BE(16);
  for (int i = 0; i < 2; ++i) {
    out.U32BE(300u << 16);
    out.U16BE(1);
    out.U16BE(1);
  }
  out.U32BE(uint32_t(4 + info + 4));
  out.U32BE(uint32_t(info));
  out.U16BE(uint16_t(s.layers));
  for (int k = 0; k < s.layers; ++k) {
    out.U32BE(0);
    out.U32BE(0);
    out.U32BE(uint32_t(s.height));
    out.U32BE(uint32_t(s.width));
    out.U16BE(uint16_t(ids.size()));
    for (size_t j = 0; j < ids.size(); ++j) {
      out.U16BE(uint16_t(int16_t(ids[j])));
      out.U32BE(uint32_t(lengths[size_t(k)][j]));
    }
    out.Write("8BIMnorm", 8);
    out.Write("\xff\0\0\0", 4);  // opacity, clipping, flags, filler
    out.U32BE(12);               // extra data: no mask, no blending ranges, empty name
    out.U32BE(0);
    out.U32BE(0);
    out.Write("\0\0\0\0", 4);
  }
  for (int k = 0; k < s.layers; ++k)
    for (int id : ids) WriteChannel(out, s, k, id, row, packed);
  if ((2 + recordBytes + pixelBytes) & 1) out.U8(0);
  out.U32BE(0);  // global layer mask
  // Merged image: white, packed.
  out.U16BE(1);
  std::vector<uint8_t> white(size_t(s.width), 255);
  const size_t whiteRow = PackRow(white.data(), white.size(), packed.data());
  for (int i = 0; i < s.height * Colours(s.mode); ++i) out.U16BE(uint16_t(whiteRow));
  for (int i = 0; i < s.height * Colours(s.mode); ++i) out.Write(packed.data(), whiteRow);
  out.Commit();
}

// The document for desc in the temporary folder, written on first use and reused by later runs.
inline std::string SyntheticPsdFile(const SyntheticPsd& s) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "lentora-bench-psd";
  fs::create_directories(folder);
  const std::string name =
      (folder / ("synthetic_" + std::to_string(s.width) + "x" + std::to_string(s.height) + "_" +
                 std::to_string(s.layers) + "_m" + std::to_string(s.mode) +
                 (s.packed ? "_rle" : "_raw") + "_v1.psd"))
          .string();
  std::error_code ec;
  if (!fs::exists(name, ec)) WriteSyntheticPsd(name, s);
  return name;
}

}  // namespace lentora::bench
