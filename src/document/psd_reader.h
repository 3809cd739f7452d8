// Reads a layered Photoshop document into the layer document: picture size, colour mode,
// resolution and size in centimetres, one record per layer, the preview-size picture and alpha
// of every layer no more than twice as wide as the picture in memory (shared/layer_previews.h),
// and the full-size picture and alpha of every layer as work files ("ly" + n and "lyt" + n,
// n = layer index + 1).
//
// Known limits: see document/psd_structure.h (version 1, 8 bits per channel, raw or PackBits).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "shared/document.h"

namespace lentora {

// Fills ImageWidth, ImageHeight, PreviewWidth, PreviewHeight, PreviewScale, ColorMode,
// LayerCount, Layers (Kind from the layer groups; BaseLevel, Smooth and Depth left 0),
// LayerBitmaps, LayerAlphas, Dpi, WidthCm and HeightCm of doc. workDir ends with '/'.
// Raises a PlatformError naming the file when it cannot be read; doc is then left as it was.
// Everything is checked before the first work file is written. No layer is held at full size:
// each is decoded a band of rows at a time, and each band goes to the work files and previews
// at once (a preview at full size is decoded into directly). Two layers are read at a time on
// worker threads, both from the file opened first (never reopened by its name); the results are
// those of reading them in order, and of several failing layers the first one's error is raised.
void ReadPsdFile(const std::string& path, const std::string& workDir, Document& doc);

// What a project is read against: the layer count and picture width that ReadPsdFile gives the
// document, found from the document's structure alone (no pixel read, no work file written).
struct PsdOutline {
  int LayerCount = 0;
  int32_t ImageWidth = 0;
};
// Raises the errors ReadPsdFile raises for the same structure, so that a document the import
// would refuse that way is refused before the present one is replaced.
PsdOutline ReadPsdOutline(const std::string& path);

// For tests: hook runs in ReadPsdFile once the file is open and its structure read, before any
// layer is; an empty function removes it.
void SetPsdOpenedHookForTests(std::function<void()> hook);

// Preview pixels per full-size pixel for a picture width: 1.0 up to 1500 pixels, otherwise
// 1200 / width rounded to four decimals.
Fixed PreviewScaleFor(int32_t imageWidth);
// A full-size side at preview size: side x scale, rounded (ties to even).
int32_t PreviewSide(int32_t side, Fixed scale);

}  // namespace lentora
