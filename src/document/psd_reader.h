// Reads a layered Photoshop document into the layer document: picture size, colour mode,
// resolution and size in centimetres, one record per layer, the preview-size picture and alpha
// of every layer in memory, and the full-size picture and alpha of every layer as work files
// ("ly" + n and "lyt" + n, n = layer index + 1).
//
// Known limits: see document/psd_structure.h (version 1, 8 bits per channel, raw or PackBits).
#pragma once

#include <memory>
#include <string>

#include "shared/document.h"

namespace lentora {

// Reads documents one after another. The full-size working memory of an import (one layer's
// picture and alpha, and the channels' read buffers) is kept from layer to layer, and from one
// import to the next while the reader lives: memory asked afresh from the system costs a page
// fault for every 4 KiB the first time it is written. Keeping the reader keeps that memory (one
// layer of the largest document read) between imports.
class PsdReader {
 public:
  PsdReader();
  ~PsdReader();
  PsdReader(const PsdReader&) = delete;
  PsdReader& operator=(const PsdReader&) = delete;

  // As ReadPsdFile below.
  void Read(const std::string& path, const std::string& workDir, Document& doc);

 private:
  struct Buffers;
  std::unique_ptr<Buffers> buffers_;
};

// Fills ImageWidth, ImageHeight, PreviewWidth, PreviewHeight, PreviewScale, ColorMode,
// LayerCount, Layers (Kind from the layer groups; BaseLevel, Smooth and Depth left 0),
// LayerBitmaps, LayerAlphas, Dpi, WidthCm and HeightCm of doc. workDir ends with '/'.
// Raises a PlatformError naming the file when it cannot be read; doc is then left as it was.
// Everything is checked before the first work file is written; only one layer is held at full
// size at a time. The work files are written while the layer is decoded, a band of rows at a
// time. A reader made for this call alone does the work.
void ReadPsdFile(const std::string& path, const std::string& workDir, Document& doc);

// Preview pixels per full-size pixel for a picture width: 1.0 up to 1500 pixels, otherwise
// 1200 / width rounded to four decimals.
Fixed PreviewScaleFor(int32_t imageWidth);
// A full-size side at preview size: side x scale, rounded (ties to even).
int32_t PreviewSide(int32_t side, Fixed scale);

}  // namespace lentora
