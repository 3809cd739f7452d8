// A small writer of Photoshop documents for the reader tests: every field can be set, so that
// edge cases and damaged files can be made on purpose.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lentora::test {

struct PsdChannelSpec {
  int16_t id = 0;
  uint16_t compression = 0;
  std::vector<uint8_t> data;               // everything after the compression word
  std::optional<uint32_t> lengthInRecord;  // default: 2 + data size
};

struct PsdLayerSpec {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  std::vector<PsdChannelSpec> channels;
  std::string blendKey = "norm";
  uint8_t opacity = 255, clipping = 0, flags = 0;
  std::string name = "layer";
};

struct PsdResourceSpec {
  uint16_t id = 0;
  std::vector<uint8_t> data;
  std::string name;
};

struct PsdDesc {
  std::string signature = "8BPS";
  uint16_t version = 1;
  int32_t width = 0, height = 0;
  uint16_t depth = 8;
  uint16_t mode = 3;
  std::vector<PsdResourceSpec> resources;
  std::vector<PsdLayerSpec> layers;
  std::optional<int16_t> layerCount;  // default: the number of layers
  bool mergedImage = true;            // a blank raw merged image after the layer section
  // The layer information in an 'Lr16' block after an empty one, as Photoshop stores the layers
  // of a document of 16 bits per channel.
  bool layersInLr16 = false;
};

// Where the sections of a built document end (byte offsets into it).
struct PsdLayout {
  size_t headerEnd = 0, colourDataEnd = 0, resourcesEnd = 0, recordsEnd = 0, layerSectionEnd = 0;
};

std::vector<uint8_t> BuildPsd(const PsdDesc& desc, PsdLayout* layout = nullptr);

// PackBits of one row, as Photoshop packs it (runs of 3 or more repeat, the rest literal).
std::vector<uint8_t> PackRow(const uint8_t* row, size_t n);

// A channel holding plane (w x h bytes, rows top to bottom), raw or packed row by row with the
// row byte counts in front.
PsdChannelSpec RawChannel(int16_t id, const std::vector<uint8_t>& plane);
PsdChannelSpec PackedChannel(int16_t id, const std::vector<uint8_t>& plane, int w, int h);

// A plane of w x h bytes from f(x, y).
std::vector<uint8_t> Plane(int w, int h, const std::function<uint8_t(int, int)>& f);

// A layer at (left, top) of w x h pixels whose channels have the given IDs, channel id's plane
// coming from f(id, x, y); packed selects PackBits.
PsdLayerSpec MakeLayer(int left, int top, int w, int h, const std::vector<int16_t>& ids,
                       const std::function<uint8_t(int, int, int)>& f, bool packed = false);

std::vector<uint8_t> ResolutionData(uint16_t whole, uint16_t fraction);
std::vector<uint8_t> GroupIdData(const std::vector<uint16_t>& ids);

}  // namespace lentora::test
