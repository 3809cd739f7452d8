// One layer alone at preview size, at its own place in the picture, over a grey-and-white
// checkerboard that shows its transparent parts. This picture is also the drawing surface of
// the path editor.
#pragma once

#include "platform/bitmap.h"
#include "shared/document.h"

namespace lentora {

constexpr uint8_t kCheckerFill = 255;  // white cells and the start fill
constexpr uint8_t kCheckerCell = 200;  // grey cells, in every byte of a pixel

// True where the checkerboard is grey: the phases (x + 1) mod 16 and (y + 1) mod 16 are both
// below 8 or both 8 or more, so the top-left grey square is 7 x 7 and the others 8 x 8.
inline bool IsCheckerCell(int x, int y) {
  return (((x + 1) & 15) < 8) == (((y + 1) & 15) < 8);
}

// Fills composed (the pixel format of the colour mode: 8-bit Gray, 24-bit RGB, 32-bit for CMYK
// and any other mode) and mask (8-bit, 255 everywhere) at PreviewWidth x PreviewHeight, and
// blends layer `index` over the checkerboard with its alpha. An index outside the document
// leaves the bare checkerboard. A preview the document does not hold is read from the layer's
// work files (shared/layer_previews.h), whose FileError is raised when they cannot be read.
void ComposeSingleLayerView(const Document& doc, int index, Bitmap& composed, Bitmap& mask);

}  // namespace lentora
