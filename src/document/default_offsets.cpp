/*
 * The import lists the Kind 0 layers from the top, picks the focus among them and spreads their
 * offsets around it. The table texts show the layers top row first, so table row r holds layer
 * index count - r.
 */
#include "document/default_offsets.h"

#include "platform/rounding.h"

namespace lentora {
namespace {

// The character with code 64 + kind (A for group 1), as UTF-8.
std::string GroupLetter(uint8_t kind) {
  // Kinds from 64 up give codes of 128 or more, which take two UTF-8 bytes.
  const unsigned code = 64u + kind;
  if (code < 0x80) return std::string(1, static_cast<char>(code));
  return {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
}

}  // namespace

std::vector<uint16_t> FindUngroupedLayers(const std::vector<Layer>& layers) {
  std::vector<uint16_t> out;
  for (int i = static_cast<int>(layers.size()) - 1; i >= 0; --i)
    if (layers[i].Kind == kKindOrdinary) out.push_back(static_cast<uint16_t>(i));
  return out;
}

int DefaultFocusPick(int ungroupedCount) {
  if (ungroupedCount <= 0) return 0;
  // Five ungrouped layers give Round(4 x 0.4) = Round(1.6) = 2, the third layer from the top.
  return static_cast<int>(Round((ungroupedCount - 1) * 2.0 / 5.0));
}

int DefaultFocusRow(int layerCount, const std::vector<uint16_t>& ungrouped, int focusPick) {
  if (ungrouped.empty()) return 0;
  // Layer index i sits in table row layerCount - i, so index 7 of 10 layers is row 3.
  return layerCount - ungrouped[focusPick];
}

DefaultOffsets ComputeDefaultOffsets(int layerCount, const std::vector<uint16_t>& ungrouped,
                                     int focusPick, Fixed imageWidthDiv16) {
  DefaultOffsets d;
  d.LayerOffsets.assign(layerCount, 0);
  const int n = static_cast<int>(ungrouped.size());
  if (n == 0) return d;
  const int p = focusPick;
  // The constants keep both divisors positive: with no layer in front of (or behind) the focus
  // the huge step is only ever multiplied by 0.
  const double raw = static_cast<double>(imageWidthDiv16);
  // With 5 ungrouped layers and p = 2, both divisors are 2.001. From the top down the layers get
  // -2 x FrontStep, -FrontStep, 0, BackStep and 2 x BackStep.
  d.FrontStep = Round(raw * 2 / 3 / (p + 0.001));
  d.BackStep = Round(raw / ((n - p) - 0.999));
  // The focus layer itself (k = p) gets 0 here. Layers outside the ungrouped list keep the 0
  // assigned above.
  for (int k = 0; k <= p; ++k) d.LayerOffsets[ungrouped[k]] = (k - p) * d.FrontStep;
  for (int k = p + 1; k < n; ++k) d.LayerOffsets[ungrouped[k]] = (k - p) * d.BackStep;
  return d;
}

std::vector<std::string> RowNumberTexts(int layerCount, int focusRow) {
  std::vector<std::string> out;
  for (int r = 1; r <= layerCount; ++r) out.push_back(std::to_string(r));
  if (focusRow >= 1 && focusRow <= layerCount) out[focusRow - 1] += " <F>";
  return out;
}

std::vector<LayerTableRow> LayerTableTexts(const std::vector<Layer>& layers,
                                           const std::vector<Fixed>& offsets, int focusRow) {
  const int count = static_cast<int>(layers.size());
  const std::vector<std::string> numbers = RowNumberTexts(count, focusRow);
  std::vector<LayerTableRow> rows(count);
  for (int r = 1; r <= count; ++r) {
    const int i = count - r;
    const uint8_t kind = layers[i].Kind;
    rows[r - 1][0] = numbers[r - 1];
    rows[r - 1][1] = kind == kKindOrdinary ? "" : GroupLetter(kind);
    // RoundDiv by kFixedOne turns the fixed-point offset into whole pixels for the table.
    rows[r - 1][2] = std::to_string(RoundDiv(offsets[i], kFixedOne));
  }
  return rows;
}

}  // namespace lentora
