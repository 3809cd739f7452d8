// The animated GIF of the views: 14 frames (views 1..7, then 7..1) that rock through the views
// and loop endlessly, at most MaxWidth pixels wide. Every frame carries its own looping
// extension ("NETSCAPE2.0", loop count 0) followed by a graphic control extension with the
// delay; the frames are 8-bit, all indexing one global 256-colour palette built from every view
// (so the colours do not flicker between frames), each pixel mapped to its nearest palette
// colour without dithering.
//
// Known limits: no transparency; frames are full-size, never cropped to what changed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace lentora {

struct GifFrameSize {
  int Width = 0, Height = 0;
};

// Pictures narrower than maxWidth keep their size; others become maxWidth x
// Round(h x maxWidth / w) (ties to even, at least one row).
GifFrameSize GifFrameSizeFor(int w, int h, int maxWidth);

// Writes frames (24-bit pictures of one size) to fileName in the given order, each shown for
// delay hundredths of a second. afterFrame(i) runs after the i-th frame (from 0) is added. The
// file is replaced only once it is complete.
void SaveAnimatedGif(const std::vector<Bitmap>& frames, const std::vector<int>& order,
                     uint16_t delay, const std::string& fileName,
                     const std::function<void(int)>& afterFrame = {});

// Where a GIF export goes and how its frames look.
struct GifExportJob {
  std::string FileName;
  int MaxWidth = 0;    // wider pictures are scaled down to this width in pixels
  uint16_t Delay = 0;  // each frame's time on screen in hundredths of a second
};

// The Export Gif command's core: reads the preview-size views of the last preview from workDir
// ("vw1.gjs".. for RGB, the display copies "vwv1.gjs".. for Gray and CMYK), stretches them to the
// frame size and saves the GIF to job.FileName. progress gets 10 after the first view is read, 16,
// 23, .. 55 after the forward frames, 61, .. 100 after the backward ones, and 0 at the end. Returns
// 0.
int ExportViewsGif(const GifExportJob& job, const std::string& workDir, uint16_t colorMode,
                   const std::function<void(int)>& progress = {});

// The grid GIF: PlainTiff pictures "x001y001.gjs" .. in gridDir, the first one and then the
// border of a grid of gridX columns and gridY rows (top row left to right, right column down,
// bottom row right to left, left column up). With a grid of 0 x 0 only the first picture is
// added. progress gets 0, 10 and 0. Returns 0.
int ExportYd3dGif(const GifExportJob& job, const std::string& gridDir, int gridX, int gridY,
                  const std::function<void(int)>& progress = {});

// The grid walk of ExportYd3dGif as (column, row) pairs from (1, 1).
std::vector<std::pair<int, int>> Yd3dGridWalk(int gridX, int gridY);

}  // namespace lentora
