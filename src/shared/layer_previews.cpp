#include "shared/layer_previews.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/bmp.h"
#include "platform/errors.h"
#include "shared/color_mode.h"
#include "shared/work_files.h"

namespace lentora {
namespace {

// Work-file bytes read at a time.
constexpr size_t kReadBytes = size_t{2} << 20;

}  // namespace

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
  const Tlayer& layer = doc.Layers.at(static_cast<size_t>(index));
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
  columns_.resize(static_cast<size_t>(n));
  const int64_t dw = width_;
  for (int k = 0; k < n; ++k)
    columns_[size_t(k)] = int(((2 * int64_t{x0 + k} + 1) * layerWidth_) / (2 * dw));
  ReadFrom(*picture_, first, count, n, picture, pictureStride);
  ReadFrom(*alpha_, first, count, n, alpha, alphaStride);
}

// Reads the file rows the preview rows sample, as many at a time as fit kReadBytes, and picks
// the sampled columns out of them.
void LayerPreviewFiles::ReadFrom(BmpBandReader& file, int first, int count, int n, uint8_t* out,
                                 size_t outStride) {
  const size_t stride = file.Stride();
  const int bpp = BytesPerPixel(file.Format());
  const int64_t most = std::max<int64_t>(1, int64_t(kReadBytes / std::max<size_t>(1, stride)));
  const int* sx = columns_.data();
  // The columns at full size are the ones asked for when the preview is the layer's own size.
  const bool sameColumns = sx[n - 1] - sx[0] == n - 1;
  for (int y = first; y < first + count;) {
    const int64_t r0 = FileRow(y);
    int end = y + 1;
    while (end < first + count && FileRow(end) - r0 < most) ++end;
    const int64_t span = FileRow(end - 1) - r0 + 1;
    if (rows_.size() < stride * size_t(span)) rows_.resize(stride * size_t(span));
    const uint8_t* top = file.ReadBand(int(r0), int(span), rows_.data());
    for (int k = y; k < end; ++k) {
      const uint8_t* s = top + (FileRow(k) - r0) * file.Step();
      uint8_t* d = out + size_t(k - first) * outStride;
      if (sameColumns) {
        std::memcpy(d, s + size_t(sx[0]) * bpp, size_t(n) * bpp);
        continue;
      }
      switch (bpp) {
        case 1:
          for (int x = 0; x < n; ++x) d[x] = s[sx[x]];
          break;
        case 3:
          for (int x = 0; x < n; ++x) std::memcpy(d + 3 * x, s + 3 * size_t(sx[x]), 3);
          break;
        default:
          for (int x = 0; x < n; ++x) std::memcpy(d + 4 * x, s + 4 * size_t(sx[x]), 4);
          break;
      }
    }
    y = end;
  }
}

}  // namespace lentora
