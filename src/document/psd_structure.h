// The structure of a layered Photoshop document as the reader walks it: header, the two image
// resources the program uses, the layer records and where each channel's data lies.
//
// Known limits: version 1 documents only (the large-document PSB layout is refused); 8 bits per
// channel (other depths are refused in every colour mode but Bitmap, whose 1-bit documents hold
// no layers); channel data raw or PackBits (ZIP compressed channels are refused); the merged
// image, the global layer mask and the additional layer information (which holds the layers of
// 16- and 32-bit documents) are not read. Documents in colour modes other than Gray, RGB and CMYK
// yield their records, size, resolution and kinds but no pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/binary_io.h"
#include "shared/fixed_point.h"
#include "shared/layer.h"

namespace lentora {

// What a document may hold and still be taken in: picture sides and layer counts that the
// layer document and its composite can address.
constexpr int32_t kMaxPictureSide = 32767;
constexpr int kMaxLayerCount = 255;
constexpr Fixed kDefaultDpi = 200 * kFixedOne;

// Channel IDs of a layer record.
constexpr int16_t kChannelTransparency = -1;

enum class ChannelCompression : uint16_t { Raw = 0, PackBits = 1 };

// Where one channel of one layer lies in the file.
struct PsdChannel {
  int16_t id = 0;
  uint64_t offset = 0;                                       // the compression word
  uint32_t length = 0;                                       // compression word and data
  ChannelCompression compression = ChannelCompression::Raw;  // known only for role channels
};

// The channels that carry a layer's pixels, chosen by their IDs: -1 transparency, 0.. the colour
// channels in order. Entries are -1 where the layer has no such channel.
struct ChannelRoles {
  int alpha = -1;
  int colour[4] = {-1, -1, -1, -1};
};

struct PsdStructure {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t colorMode = 0;
  uint16_t bitsPerChannel = 0;
  Fixed dpi = kDefaultDpi;
  std::vector<Layer> layers;                      // Kind already set from the group IDs
  std::vector<std::vector<PsdChannel>> channels;  // per layer, in record order
  std::vector<ChannelRoles> roles;                // per layer
};

// Number of colour channels of a rendered mode: Gray 1, RGB 3, CMYK 4; 0 for other modes.
int ColourChannelCount(uint16_t mode);

// Picks each role's channel from the IDs; the first channel with an ID wins, unknown IDs (user
// masks -2 and -3, spot channels) are left out.
ChannelRoles RolesFromIds(const std::vector<int16_t>& ids, uint16_t mode);

// Reads and checks everything but the pixels: after it returns, every channel that carries
// pixels lies inside the file and has a compression the reader decodes. Raises a PlatformError
// naming the file for a file that is cut short, damaged, or of a kind the program cannot take.
PsdStructure ReadPsdStructure(FileReader& in);

}  // namespace lentora
