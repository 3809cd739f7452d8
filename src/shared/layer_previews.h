// Which layer previews the document holds in memory, and the preview of a layer it does not
// hold, read from the layer's full-size work files.
//
// A layer's preview is as wide as the layer at preview size, and a layer may be declared up to
// 32767 pixels wide over a picture of a few pixels: held for every layer, previews would make the
// import's memory follow the layers' widths. The import holds the preview of a layer no more than
// twice as wide as the picture (most layers: the same size as the picture or a little wider for
// room to move sideways); a wider layer's preview is sampled from its work files ("ly" + n and
// "lyt" + n) whenever it is needed, as the import samples the previews it holds, so every view
// comes out the same. The memory the previews take is then bounded by the picture: per layer at
// most twice the preview picture's width times its height, in pixels of the document's format
// and an alpha byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bitmap.h"
#include "shared/document.h"
#include "shared/layer.h"
#include "shared/layer_rows.h"

namespace lentora {

class BmpBandReader;

// Layers up to this many times as wide as the picture have their previews held in memory.
constexpr int64_t kHeldPreviewWidths = 2;

// Whether the import holds the preview of a layer layerWidth pixels wide on a picture imageWidth
// pixels wide.
inline bool PreviewHeldInMemory(int64_t layerWidth, int64_t imageWidth) {
  return layerWidth <= kHeldPreviewWidths * imageWidth;
}
// Whether a layer's preview is to be read from its work files: the document holds no picture
// for it (LayerBitmaps[index] is empty), it is one of the layers whose previews are not held,
// and the document's colour mode is one whose layers the import reads.
bool PreviewInWorkFiles(const Document& doc, int index);

// The preview of layer index (PreviewRowsOf(Width) columns, the ShownPreviewRows rows) sampled
// from its work files by nearest neighbour: preview column x takes layer column
// (2x + 1) Width / (2 previewWidth), preview rows the rows NearestSourceRow gives. Raises a
// FileError when a work file cannot be read and a FormatError when it does not match the layer.
class LayerPreviewFiles {
 public:
  LayerPreviewFiles(const Document& doc, int index);
  ~LayerPreviewFiles();
  LayerPreviewFiles(const LayerPreviewFiles&) = delete;
  LayerPreviewFiles& operator=(const LayerPreviewFiles&) = delete;

  int Width() const { return width_; }
  int Height() const { return shown_.Count; }  // the rows a held preview would hold
  PixelFormat Format() const { return format_; }

  // Rows [first, first + count) and columns [x0, x0 + n) of the preview: picture row k goes to
  // picture + k x pictureStride (n pixels), alpha row k to alpha + k x alphaStride (n bytes).
  void ReadRows(int first, int count, int x0, int n, uint8_t* picture, size_t pictureStride,
                uint8_t* alpha, size_t alphaStride);

 private:
  // The row of the work files that preview row y samples.
  int64_t FileRow(int y) const;
  void ReadFrom(BmpBandReader& file, int first, int count, int n, uint8_t* out, size_t outStride);

  std::unique_ptr<BmpBandReader> picture_, alpha_;
  PixelFormat format_;
  int width_;
  int64_t layerWidth_, layerRows_, previewRows_, fileFirst_;
  RowSpan shown_;
  std::vector<int> columns_;  // the layer columns of the columns asked for, from columnsX0_ on
  int columnsX0_ = -1;
  std::vector<uint8_t> row_;  // a part of a work-file row
};

}  // namespace lentora
