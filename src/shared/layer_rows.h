// Which rows of a layer the document keeps. Views move layers only sideways, so a row of a
// layer above or below the picture never shows in any view, at full size or at preview size: the
// import keeps only the rows that can show (every column stays, since how far a layer moves
// sideways depends on offsets set later). A layer's memory and work files are then bounded by
// its width times the picture's height, whatever height the document declares.
//
// The layer record keeps the declared rectangle. A layer picture holds either every declared row
// (pictures made before the import kept fewer, as some tests make them) or exactly the kept rows;
// its height tells which, and the placement below follows.
#pragma once

#include <cstdint>

#include "shared/document.h"
#include "shared/layer.h"

namespace lentora {

struct RowSpan {
  int32_t First = 0;  // in rows of the whole declared picture
  int32_t Count = 0;
};

// The preview-size side of a full-size side: Round(side x scale), ties to even.
int64_t PreviewRowsOf(int64_t side, Fixed scale);

// The row a nearest-neighbour stretch from sourceRows to targetRows rows samples for target row
// y: the source row under the target row's centre.
inline int64_t NearestSourceRow(int64_t y, int64_t sourceRows, int64_t targetRows) {
  return ((2 * y + 1) * sourceRows) / (2 * targetRows);
}

// The rows of the layer's declared preview picture (PreviewRowsOf(Height) rows, its top at
// PreviewRowsOf(Top)) that fall on a preview picture previewHeight rows high.
RowSpan ShownPreviewRows(const Layer& layer, Fixed scale, int32_t previewHeight);

// The full-size rows kept: those on a picture imageHeight rows high, and those the shown preview
// rows are sampled from (a row or so beyond the picture, where the preview's rounding reaches).
RowSpan KeptRows(const Layer& layer, int32_t imageHeight, Fixed scale, int32_t previewHeight);
RowSpan KeptRows(const Document& doc, const Layer& layer);
RowSpan ShownPreviewRows(const Document& doc, const Layer& layer);

// The top of a full-size layer picture of pictureRows rows on the picture, and of a preview-size
// one on the preview.
int64_t FullPictureTop(const Document& doc, const Layer& layer, int pictureRows);
int64_t PreviewPictureTop(const Document& doc, const Layer& layer, int pictureRows);

}  // namespace lentora
