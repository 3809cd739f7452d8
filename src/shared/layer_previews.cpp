#include "shared/layer_previews.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/bmp.h"
#include "platform/errors.h"
#include "shared/color_mode.h"
#include "shared/work_files.h"

namespace lentora {
bool PreviewInWorkFiles(const Document& doc, int index) {
  // Documents of other colour modes have no layer pictures at all.
  if (!IsRenderedMode(doc.ColorMode)) return false;
  if (index < 0 || static_cast<size_t>(index) >= doc.Layers.size()) return false;
  if (static_cast<size_t>(index) < doc.LayerBitmaps.size() && !doc.LayerBitmaps[index].Empty())
    return false;
  return !PreviewHeldInMemory(doc.Layers[index].Width, doc.ImageWidth);
}

LayerPreviewFiles::LayerPreviewFiles(const Document& doc, int index)
    : format_(FormatForMode(doc.ColorMode)) {
  const Layer& layer = doc.Layers.at(static_cast<size_t>(index));
  const std::string pictureName = LayerFile(doc.WorkDir, index + 1);
  picture_ = std::make_unique<BmpBandReader>(pictureName);
  alpha_ = std::make_unique<BmpBandReader>(LayerAlphaFile(doc.WorkDir, index + 1));
  layerWidth_ = layer.Width;
  layerRows_ = layer.Height;
  previewRows_ = PreviewRowsOf(layer.Height, doc.PreviewScale);
  width_ = static_cast<int>(PreviewRowsOf(layer.Width, doc.PreviewScale));
  shown_ = ShownPreviewRows(doc, layer);
  // The files hold the rows the import kept, or every row of the layer.
  const RowSpan kept = KeptRows(doc, layer);
  const int rows = picture_->Height();
  fileFirst_ = rows == layer.Height ? 0 : kept.First;
  if (picture_->Format() != format_ || alpha_->Format() != PixelFormat::Bit8 ||
      picture_->Width() != layer.Width || alpha_->Width() != layer.Width ||
      alpha_->Height() != rows || (rows != layer.Height && rows != kept.Count) ||
      (shown_.Count > 0 && (FileRow(0) < 0 || FileRow(shown_.Count - 1) >= rows)))
    throw FormatError("The picture of " + pictureName + " does not match the document.");
}

LayerPreviewFiles::~LayerPreviewFiles() = default;

int64_t LayerPreviewFiles::FileRow(int y) const {
  return NearestSourceRow(shown_.First + int64_t{y}, layerRows_, previewRows_) - fileFirst_;
}

void LayerPreviewFiles::ReadRows(int first, int count, int x0, int n, uint8_t* picture,
                                 size_t pictureStride, uint8_t* alpha, size_t alphaStride) {
  if (count <= 0 || n <= 0) return;
  if (first < 0 || count > shown_.Count - first || x0 < 0 || n > width_ - x0)
    throw PlatformError("Stretch outside the source rows.");
  // The single-layer view asks for the same columns row after row: they are worked out once.
  if (x0 != columnsX0_ || n != static_cast<int>(columns_.size())) {
    columns_.resize(static_cast<size_t>(n));
    const int64_t dw = width_;
    for (int k = 0; k < n; ++k)
      columns_[size_t(k)] = int(((2 * int64_t{x0 + k} + 1) * layerWidth_) / (2 * dw));
    columnsX0_ = x0;
  }
  ReadFrom(*picture_, first, count, n, picture, pictureStride);
  ReadFrom(*alpha_, first, count, n, alpha, alphaStride);
}

// Reads, of each file row a preview row samples, only the bytes from the first sampled column
// to the last, and picks the sampled columns out of them.
void LayerPreviewFiles::ReadFrom(BmpBandReader& file, int first, int count, int n, uint8_t* out,
                                 size_t outStride) {
  const int bpp = BytesPerPixel(file.Format());
  const int* sx = columns_.data();
  const int from = sx[0], span = sx[n - 1] - sx[0] + 1;
  // A preview of the layer's own size samples every column: they are read straight into place.
  const bool everyColumn = span == n;
  if (!everyColumn && row_.size() < size_t(span) * bpp) row_.resize(size_t(span) * bpp);
  for (int k = 0; k < count; ++k) {
    uint8_t* d = out + size_t(k) * outStride;
    const int row = static_cast<int>(FileRow(first + k));
    if (everyColumn) {
      file.ReadRowPart(row, from, n, d);
      continue;
    }
    file.ReadRowPart(row, from, span, row_.data());
    const uint8_t* s = row_.data();
    switch (bpp) {
      case 1:
        for (int x = 0; x < n; ++x) d[x] = s[sx[x] - from];
        break;
      case 3:
        for (int x = 0; x < n; ++x) std::memcpy(d + 3 * x, s + 3 * size_t(sx[x] - from), 3);
        break;
      default:
        for (int x = 0; x < n; ++x) std::memcpy(d + 4 * x, s + 4 * size_t(sx[x] - from), 4);
        break;
    }
  }
}

}  // namespace lentora
