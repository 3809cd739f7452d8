// Small documents for the synthesis tests, built in memory with their work files written into a
// temporary folder, and an independent per-pixel reference of the view composite.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "platform/bitmap.h"
#include "platform/bmp.h"
#include "shared/color_mode.h"
#include "shared/document.h"
#include "shared/work_files.h"

namespace lentora::test {

inline Bitmap RandomPicture(std::mt19937& rng, int w, int h, PixelFormat f) {
  Bitmap b(w, h, f);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * b.BytesPerPixel(); ++x)
      b.ScanLine(y)[x] = static_cast<uint8_t>(byte(rng));
  return b;
}

// Alpha with many 0 and 255 values and the rest random, as real layers have.
inline Bitmap RandomAlpha(std::mt19937& rng, int w, int h) {
  Bitmap b(w, h, PixelFormat::Bit8);
  std::uniform_int_distribution<int> byte(0, 255), kind(0, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int k = kind(rng);
      b.ScanLine(y)[x] = static_cast<uint8_t>(k == 0 ? 0 : k == 1 ? 255 : byte(rng));
    }
  return b;
}

inline Bitmap Filled(int w, int h, PixelFormat f, uint8_t v) {
  Bitmap b(w, h, f);
  b.Fill(v);
  return b;
}

// A document of the given size and mode in workDir, without layers yet.
inline Document EmptyDocument(const std::string& workDir, uint16_t mode, int w, int h,
                              Fixed previewScale) {
  Document d;
  d.WorkDir = workDir;
  d.ColorMode = mode;
  d.ImageWidth = w;
  d.ImageHeight = h;
  d.PreviewScale = previewScale;
  d.PreviewWidth = static_cast<int32_t>(std::nearbyint(w * (previewScale / 10000.0)));
  d.PreviewHeight = static_cast<int32_t>(std::nearbyint(h * (previewScale / 10000.0)));
  d.Dpi = 300 * kFixedOne;
  return d;
}

// Adds a layer as the reader would: record, work files "ly"/"lyt", preview pictures.
inline void AddLayer(Document& d, const Bitmap& picture, const Bitmap& alpha, int top, int left,
                     uint8_t kind = kKindOrdinary) {
  Layer l;
  l.Top = top;
  l.Left = left;
  l.Width = picture.Width();
  l.Height = picture.Height();
  l.Bottom = top + l.Height;
  l.Right = left + l.Width;
  l.Kind = kind;
  l.Depth = kFixedOne;
  l.Smooth = 5;
  l.BaseLevel = 7;
  const int n = static_cast<int>(d.Layers.size()) + 1;
  SaveBmp(picture, LayerFile(d.WorkDir, n));
  SaveBmp(alpha, LayerAlphaFile(d.WorkDir, n));
  const int pw = static_cast<int>(std::nearbyint(picture.Width() * (d.PreviewScale / 10000.0)));
  const int ph = static_cast<int>(std::nearbyint(picture.Height() * (d.PreviewScale / 10000.0)));
  Bitmap pp(pw, ph, picture.Format()), pa(pw, ph, PixelFormat::Bit8);
  StretchNearest(picture, pp);
  StretchNearest(alpha, pa);
  d.Layers.push_back(l);
  d.LayerBitmaps.push_back(pp);
  d.LayerAlphas.push_back(pa);
  d.LayerCount = static_cast<uint16_t>(d.Layers.size());
}

// The composite, pixel by pixel in floating point: c' = Round((c (255 - a) + s a) / 255),
// m' = Round(a + m (255 - a) / 255), the source's top-left corner at (left, top).
inline void ReferenceBlend(Bitmap& canvas, Bitmap& mask, const Bitmap& src, const Bitmap& alpha,
                           int64_t left, int64_t top) {
  const int bpp = canvas.BytesPerPixel();
  for (int sy = 0; sy < src.Height(); ++sy)
    for (int sx = 0; sx < src.Width(); ++sx) {
      const int64_t x = left + sx, y = top + sy;
      if (x < 0 || y < 0 || x >= canvas.Width() || y >= canvas.Height()) continue;
      const double a = alpha.ScanLine(sy)[sx];
      for (int b = 0; b < bpp; ++b) {
        uint8_t& c = canvas.ScanLine(static_cast<int>(y))[x * bpp + b];
        c = static_cast<uint8_t>(
            std::nearbyint((c * (255 - a) + src.ScanLine(sy)[sx * bpp + b] * a) / 255.0));
      }
      uint8_t& m = mask.ScanLine(static_cast<int>(y))[x];
      m = static_cast<uint8_t>(std::nearbyint(a + m * (255 - a) / 255.0));
    }
}

inline bool SamePixels(const Bitmap& a, const Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Format() != b.Format()) return false;
  const size_t row = static_cast<size_t>(a.Width()) * a.BytesPerPixel();
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), row) != 0) return false;
  return true;
}

}  // namespace lentora::test
