// The overlay of the path editor: one 24-bit picture the size of the shown composite that holds
// whichever was built last of the tint mask or the path, point or handle hit map. The tools
// pick by reading the colour under the pointer instead of measuring distances. Colours are
// written (red, green, blue); a pixel holds the bytes blue, green, red.
//
//   tint mask   white outside; (0, 0, 110 + 10 x L) inside a path of shown level L; black on
//               outlines
//   path map    white = no path; (0, L, i) inside or on path i of level L
//   point map   white = nothing; (L + 16 x (c div 256), i, c mod 256) for code c of path i of
//               level L: c = 2k - 1 the segment ending at vertex k, 2n - 1 the closing segment,
//               2k the square around vertex k. Codes run up to kMaxPointCode, so vertices
//               0..2047 and the segments ending at them have codes of their own; a figure whose
//               code would be larger is left out of the map.
//   handle map  white; (0, 0, code) with code 0 inside the box, 10 the centre, 1..4 the top,
//               right, bottom and left edge bands, 5..8 the corners from top-left clockwise
//
// Everything is drawn without anti-aliasing, so a code is never blended with a neighbour.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>

#include "editor/path_editor_state.h"
#include "platform/bitmap.h"
#include "shared/fixed_point.h"
#include "shared/layer.h"

namespace lentora {

using ShownLevels = std::array<bool, kDepthLevels>;

// Two screen pixels in preview pixels: Round(viewZoom x 2 / 10000), ties to even (at most 255).
uint8_t HitPenWidthFor(Fixed viewZoom);

// The tint mask of the shown levels, back levels first so that front levels cover them; every
// path filled by the even-odd rule and outlined in black with a pen penWidth wide.
void BuildTintMask(Bitmap& overlay, int width, int height, const LayerPaths& paths,
                   const ShownLevels& shown, int penWidth);

// The picture as the tab shows it: red and green of every pixel scaled by the mask's blue byte
// / 255 (rounded), blue kept. picture is 24-bit; mask 24-bit of the same size.
QImage TintPicture(const Bitmap& picture, const Bitmap& mask);

// The path map of every level, shown or not; front levels cover back levels and a later path of
// a level covers an earlier one. Drawn at the overlay's present size (made 24-bit of
// width x height when it is not 24-bit yet).
void BuildPathHitMap(Bitmap& overlay, int width, int height, const LayerPaths& paths, int penWidth);

// The largest code of the point map: the level takes the low four bits of the red byte, the
// code's high bits the other four.
constexpr int kMaxPointCode = 0xFFF;

// The point map of every path: segments with a pen 5h wide, then a square of half-size 2h,
// outlined with the same pen, around each vertex. A path without vertices draws nothing.
void BuildPointHitMap(Bitmap& overlay, int width, int height, const LayerPaths& paths, int h);

// The handle map of the box: the box, the centre square, the four edge bands and the four
// corner squares, in this order, bands and squares 2 x hitPenWidth either side of their line.
void BuildHandleHitMap(Bitmap& overlay, int width, int height, const XformBox& box,
                       int hitPenWidth);

// Reading the maps. Outside the overlay every map reads as nothing.
struct PathHit {
  bool Hit = false;
  PathId Id;
};
PathHit ReadPathHit(const Bitmap& overlay, int x, int y);

struct PointHit {
  uint16_t Code = kNoPointCode;  // odd: a segment, even: a vertex, kNoPointCode: nothing
  PathId Id;                     // level and path index
};
PointHit ReadPointHit(const Bitmap& overlay, int x, int y);

uint8_t ReadHandleCode(const Bitmap& overlay, int x, int y);

}  // namespace lentora
