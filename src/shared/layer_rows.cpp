/*
 * Works out which rows of a layer show and how a layer picture is placed. ShownPreviewRows clips
 * the layer's preview-size rows to the preview picture. KeptRows joins the full-size rows that
 * fall on the picture with the rows those shown preview rows sample. The two Top functions place a
 * picture that holds either every declared row or only the kept ones, and its row count tells
 * which. Every span is built by Span, which gives an empty span whenever the end does not pass the
 * start.
 */
#include "shared/layer_rows.h"

#include <algorithm>

#include "platform/rounding.h"

namespace lentora {
namespace {

RowSpan Span(int64_t first, int64_t end) {
  if (end <= first) return {};
  return {static_cast<int32_t>(first), static_cast<int32_t>(end - first)};
}

}  // namespace

int64_t PreviewRowsOf(int64_t side, Fixed scale) {
  return RoundDiv(side * scale, kFixedOne);
}

RowSpan ShownPreviewRows(const Layer& layer, Fixed scale, int32_t previewHeight) {
  const int64_t rows = PreviewRowsOf(layer.Height, scale);
  const int64_t top = PreviewRowsOf(layer.Top, scale);
  // At half scale, a layer with Top -10 and Height 40 has preview top -5 and 20 preview rows; on
  // an 8-row preview this gives rows 5 to 13, so First 5 and Count 8.
  return Span(std::clamp<int64_t>(-top, 0, rows),
              std::clamp<int64_t>(previewHeight - top, 0, rows));
}

RowSpan KeptRows(const Layer& layer, int32_t imageHeight, Fixed scale, int32_t previewHeight) {
  const int64_t h = layer.Height;
  int64_t first = std::clamp<int64_t>(-int64_t{layer.Top}, 0, h);
  int64_t end = std::clamp<int64_t>(int64_t{imageHeight} - layer.Top, 0, h);
  const RowSpan shown = ShownPreviewRows(layer, scale, previewHeight);
  if (shown.Count > 0) {
    const int64_t rows = PreviewRowsOf(h, scale);
    const int64_t sampledFirst = NearestSourceRow(shown.First, h, rows);
    const int64_t sampledEnd = NearestSourceRow(shown.First + shown.Count - 1, h, rows) + 1;
    // When no full-size row falls on the picture, only the sampled rows are kept; otherwise the
    // span is widened to take them in.
    if (end <= first) {
      first = sampledFirst;
      end = sampledEnd;
    } else {
      first = std::min(first, sampledFirst);
      end = std::max(end, sampledEnd);
    }
  }
  return Span(first, end);
}

RowSpan KeptRows(const Document& doc, const Layer& layer) {
  return KeptRows(layer, doc.ImageHeight, doc.PreviewScale, doc.PreviewHeight);
}

RowSpan ShownPreviewRows(const Document& doc, const Layer& layer) {
  return ShownPreviewRows(layer, doc.PreviewScale, doc.PreviewHeight);
}

int64_t FullPictureTop(const Document& doc, const Layer& layer, int pictureRows) {
  // A picture of every declared row starts at the layer's own top; a cut one starts at its first
  // kept row.
  if (pictureRows == layer.Height) return layer.Top;
  return int64_t{layer.Top} + KeptRows(doc, layer).First;
}

int64_t PreviewPictureTop(const Document& doc, const Layer& layer, int pictureRows) {
  const int64_t top = PreviewRowsOf(layer.Top, doc.PreviewScale);
  if (pictureRows == PreviewRowsOf(layer.Height, doc.PreviewScale)) return top;
  return top + ShownPreviewRows(doc, layer).First;
}

}  // namespace lentora
