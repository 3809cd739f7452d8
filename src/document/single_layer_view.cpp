/*
 * Builds the single-layer view: a checkerboard canvas in the colour mode's pixel format and a
 * fully opaque 8-bit mask, both at preview size, then blends one layer over both with its alpha.
 * The layer's pixels come either from bitmaps held in the document or, when PreviewInWorkFiles
 * says so, from LayerPreviewFiles, read one row at a time. The layer's place is turned into
 * preview coordinates and clipped to the canvas before blending. Any early return leaves the bare
 * checkerboard and the opaque mask.
 */
#include "document/single_layer_view.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/rounding.h"
#include "shared/color_mode.h"
#include "shared/layer_previews.h"
#include "shared/layer_rows.h"
#include "shared/placement.h"

namespace lentora {
namespace {

// Gray gives 8-bit, RGB gives 24-bit, and every other mode 32-bit. A layer preview is drawn only
// when its format equals this one.
PixelFormat CanvasFormat(uint16_t mode) {
  if (mode == kModeGray) return PixelFormat::Bit8;
  if (mode == kModeRgb) return PixelFormat::Bit24;
  return PixelFormat::Bit32;
}

// Every byte of a pixel gets the same value, so the pattern is the same neutral grey and white in
// all three formats.
void FillCheckerboard(Bitmap& b) {
  const int bpp = b.BytesPerPixel();
  for (int y = 0; y < b.Height(); ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x)
      std::fill_n(row + x * bpp, bpp, IsCheckerCell(x, y) ? kCheckerCell : kCheckerFill);
  }
}

}  // namespace

void ComposeSingleLayerView(const Document& doc, int index, Bitmap& composed, Bitmap& mask) {
  composed.Reset(doc.PreviewWidth, doc.PreviewHeight, CanvasFormat(doc.ColorMode));
  mask.Reset(doc.PreviewWidth, doc.PreviewHeight, PixelFormat::Bit8);
  FillCheckerboard(composed);
  mask.Fill(255);
  // The three arrays are checked on their own because their lengths can differ; an index missing
  // from any of them leaves the checkerboard.
  if (index < 0 || index >= static_cast<int>(doc.Layers.size()) ||
      index >= static_cast<int>(doc.LayerBitmaps.size()) ||
      index >= static_cast<int>(doc.LayerAlphas.size()))
    return;
  const Bitmap& src = doc.LayerBitmaps[index];
  const Bitmap& alpha = doc.LayerAlphas[index];
  std::optional<LayerPreviewFiles> files;
  int w = 0, h = 0;
  // Work-file previews report their own size; a format that differs from the canvas draws nothing.
  if (PreviewInWorkFiles(doc, index)) {
    files.emplace(doc, index);
    if (files->Format() != composed.Format()) return;
    w = files->Width();
    h = files->Height();
  } else {
    if (src.Empty() || src.Format() != composed.Format() || alpha.Format() != PixelFormat::Bit8)
      return;
    // Taking the smaller of picture and alpha keeps both scanlines in range for every clipped row
    // and column.
    w = std::min(src.Width(), alpha.Width());
    h = std::min(src.Height(), alpha.Height());
  }
  // The preview may hold only the layer's rows that can show; its height tells where it starts.
  const int64_t top = PreviewPictureTop(doc, doc.Layers[index], h);
  const int64_t left = ScaleToPreview(doc.Layers[index].Left, doc.PreviewScale);
  // Clipping example: top = -5, h = 20, PreviewHeight = 100 gives y0 = 0 and y1 = 15, and canvas
  // row y reads preview row y - top = y + 5.
  const int64_t y0 = std::max<int64_t>(0, top), y1 = std::min<int64_t>(top + h, doc.PreviewHeight);
  const int64_t x0 = std::max<int64_t>(0, left), x1 = std::min<int64_t>(left + w, doc.PreviewWidth);
  // The layer lies wholly outside the canvas.
  if (y0 >= y1 || x0 >= x1) return;
  const int bpp = composed.BytesPerPixel();
  // A preview read from the work files comes a row at a time, only the columns that show.
  const int n = static_cast<int>(x1 - x0);
  std::vector<uint8_t> pictureRow, alphaRow;
  if (files) {
    // Buffers are needed only for the work-file path, sized to the n visible columns.
    pictureRow.resize(static_cast<size_t>(n) * bpp);
    alphaRow.resize(static_cast<size_t>(n));
  }
  for (int64_t y = y0; y < y1; ++y) {
    uint8_t* dst = composed.ScanLine(static_cast<int>(y));
    uint8_t* m = mask.ScanLine(static_cast<int>(y));
    const uint8_t* s;  // the preview's pixels from column x0 on
    const uint8_t* a;
    if (files) {
      // Reads preview row y - top, starting at preview column x0 - left, n columns wide.
      files->ReadRows(static_cast<int>(y - top), 1, static_cast<int>(x0 - left), n,
                      pictureRow.data(), pictureRow.size(), alphaRow.data(), alphaRow.size());
      s = pictureRow.data();
      a = alphaRow.data();
    } else {
      // Points straight into the held bitmaps, already offset to the first visible column.
      s = src.ScanLine(static_cast<int>(y - top)) + (x0 - left) * bpp;
      a = alpha.ScanLine(static_cast<int>(y - top)) + (x0 - left);
    }
    for (int64_t x = x0; x < x1; ++x) {
      const int av = a[x - x0];
      uint8_t* d = dst + x * bpp;
      const uint8_t* sp = s + (x - x0) * bpp;
      for (int c = 0; c < bpp; ++c)
        d[c] = static_cast<uint8_t>(RoundDiv(d[c] * (255 - av) + sp[c] * av, 255));
      // The mask takes the same over blend, with the layer counting as 255 where its alpha covers.
      m[x] = static_cast<uint8_t>(RoundDiv((255 - av) * m[x] + 255 * av, 255));
    }
  }
}

}  // namespace lentora
