// The default offsets that spread the layers in depth around the focus layer after an import,
// and the texts of the layer table that shows them. Ungrouped layers (Kind 0) above the focus
// layer get negative offsets growing by FrontStep towards the top, those below it positive ones
// growing by BackStep towards the bottom; camera-group members and drawn layers get 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/fixed_point.h"
#include "shared/layer.h"

namespace lentora {

// Indices of the layers of Kind 0, from the top layer down. Indices are 16-bit, so documents of
// more than 256 layers keep every layer addressable.
std::vector<uint16_t> FindUngroupedLayers(const std::vector<Layer>& layers);

// Position in the ungrouped list of the default focus layer: two fifths of the way down from
// the top one (0 for an empty list).
int DefaultFocusPick(int ungroupedCount);

// The layer-table row (1 = top) of the default focus layer; 0 when there is no ungrouped layer.
int DefaultFocusRow(int layerCount, const std::vector<uint16_t>& ungrouped, int focusPick);

struct DefaultOffsets {
  std::vector<Fixed> LayerOffsets;  // per layer index, full-size pixels (fixed point)
  Fixed FrontStep = 0;
  Fixed BackStep = 0;
};

// imageWidthDiv16 is the picture width / 16 in fixed point (ImageWidth x 625 raw).
DefaultOffsets ComputeDefaultOffsets(int layerCount, const std::vector<uint16_t>& ungrouped,
                                     int focusPick, Fixed imageWidthDiv16);

// The three cells of every layer-table row, top row first: the row number (with " <F>" on the
// focus row), the camera-group letter (empty for other kinds) and the offset in whole pixels.
using LayerTableRow = std::array<std::string, 3>;
std::vector<LayerTableRow> LayerTableTexts(const std::vector<Layer>& layers,
                                           const std::vector<Fixed>& offsets, int focusRow);

// Column 0 of rows 1..layerCount: plain row numbers, " <F>" after the focus row when it lies
// between 1 and layerCount.
std::vector<std::string> RowNumberTexts(int layerCount, int focusRow);

}  // namespace lentora
