// The lenticular interlacer: weaves the seven full-size views into the picture printed under a
// lens sheet of Lpi lenses per inch at Dpi dots per inch. Each view is stretched over the whole
// output (nearest lower pixel, no filtering) and cut into columns; within every lens the view
// list items 0..6 follow each other from left to right. A column whose left edge lies a fraction
// into its view's share takes the next column's item in that fraction of its rows, spread evenly
// down the picture by a per-column accumulator that is never reset.
//
// The views are read in horizontal bands (a set of seven bands holds about one million pixels)
// and the output rows are written in batches of about 1 MiB, so memory does not grow with the
// output's height. Rows are computed by worker threads over disjoint column ranges; the result
// does not depend on the number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shared/fixed_point.h"

namespace lentora {

constexpr int kInterlaceViews = 7;
// Ratios are held as integers in units of 1/10,000,000.
constexpr int64_t kRatioOne = 10'000'000;

struct InterlaceCallbacks {
  // Moves the progress bar (0..100).
  std::function<void(int)> Progress;
  // Lets the window repaint: called after the header, after the last row and at 100.
  std::function<void()> PumpMessages;
};

// The print the picture is woven for: the lens sheet, the printer's resolution and the size.
struct InterlacePrint {
  Fixed Dpi = 0;                    // dots per inch across; the X resolution
  Fixed Lpi = 0;                    // lenses per inch
  Fixed WidthIn = 0, HeightIn = 0;  // the printed size in inches
  uint8_t VCompress = 1;            // rows are Dpi / VCompress per inch (the Y resolution)
};

struct InterlaceGeometry {
  int32_t MinW = 0, MinH = 0;  // the views' size
  int64_t Lenses = 0;
  int32_t W = 0, H = 0;  // output size in pixels
  int32_t Band = 0;      // view rows per band
  int64_t RowStep = 0, ColStep = 0, ViewStep = 0;
  Fixed YRes = 0;  // Dpi / VCompress, four decimals
};

// The output geometry for views of minW x minH pixels. Raises a PlatformError for a zero or
// negative size, resolution, LPI or compression, or an output of 0 or too many pixels.
InterlaceGeometry ComputeInterlaceGeometry(int32_t minW, int32_t minH, const InterlacePrint& print);

// The column tables: View[0..W] (View[W] = 6), Frac[0..W-1] in thousandths, and the view column
// each output column samples.
struct InterlaceColumns {
  std::vector<uint8_t> View;
  std::vector<uint16_t> Frac;
  std::vector<int32_t> SourceX;
};
InterlaceColumns BuildInterlaceColumns(const InterlaceGeometry& g);

// The view row that output row y samples.
int32_t InterlaceSourceRow(const InterlaceGeometry& g, int32_t y);

struct InterlaceJob {
  // The seven view files, list item i being Views[i] (the export lists view 7 first).
  std::vector<std::string> Views;
  std::string OutFile;
  InterlacePrint Print;
  uint16_t PsdMode = 0;  // the views' colour mode: 1 Gray, 3 RGB, any other CMYK
  // 0 picks a count from the machine and weaves small pieces on one thread; a count > 0 splits
  // every piece into that many parts.
  int Threads = 0;
};

// Writes the interlaced picture to job.OutFile as PlainTiff: samples 1 (PsdMode 1, Gray), 3
// (PsdMode 3, RGB) or 4 (any other mode: CMYK, turned from the views' inverted bytes into ink
// amounts). X resolution Dpi, Y resolution Dpi / VCompress. Every check is made before OutFile is
// touched; the file is written beside its target and renamed at the end, so a failure never
// leaves a half-written picture in place of a good one.
void InterlaceViewsToTiff(const InterlaceJob& job, const InterlaceCallbacks& callbacks = {});

}  // namespace lentora
