/*
 * Walks a layered Photoshop document in file order: the header gives size, depth and mode, the
 * colour mode data is skipped, the resource section is only noted, then each layer record is read
 * with its channel IDs and lengths. Channel data is placed after the records and, in rendered
 * modes, the channels that carry pixels are checked for length and compression. The resource
 * section is scanned last by seeking back, since it needs the layer count. Every problem is raised
 * through Refuse (a kind the program does not take), Damaged (inconsistent content) or CutShort
 * (data past the end), each naming the file.
 */
#include "document/psd_structure.h"

#include <cstring>

#include "document/group_kinds.h"
#include "platform/errors.h"
#include "platform/plain_text.h"
#include "platform/rounding.h"
#include "shared/color_mode.h"

namespace lentora {
namespace {

constexpr uint16_t kResourceResolution = 1005;
constexpr uint16_t kResourceGroupIds = 1026;
// A PackBits header and its byte give at most 128 bytes; no honest channel packs tighter.
constexpr uint64_t kMaxPackBitsGain = 128;

[[noreturn]] void Refuse(const FileReader& in, const std::string& why) {
  throw FormatError(QuotedPath(in.Path()) + " cannot be imported: " + why + ".");
}

[[noreturn]] void Damaged(const FileReader& in, const std::string& what) {
  throw FormatError("The Photoshop document " + QuotedPath(in.Path()) + " is damaged: " + what +
                    ".");
}

[[noreturn]] void CutShort(const FileReader& in, const std::string& what) {
  throw ReadBeyondEndError(ReadBeyondEndText(in.Path(), what));
}

std::string Size(int64_t w, int64_t h) {
  return std::to_string(w) + " x " + std::to_string(h);
}
std::string LayerName(size_t index) {
  return "layer " + std::to_string(index + 1);
}

void ReadHeader(FileReader& in, PsdStructure& s) {
  char signature[4] = {};
  if (in.ReadSome(signature, 4) < 4 || std::memcmp(signature, "8BPS", 4) != 0)
    Refuse(in, "it is not a Photoshop document");
  const uint16_t version = in.U16BE();
  if (version == 2) Refuse(in, "documents in the large document format (PSB) are not supported");
  if (version != 1)
    Refuse(in, "its Photoshop format version " + std::to_string(version) + " is unknown");
  in.Skip(6 + 2);  // reserved, channel count of the merged image
  const int32_t height = in.I32BE();
  const int32_t width = in.I32BE();
  s.bitsPerChannel = in.U16BE();
  s.colorMode = in.U16BE();
  // Sides below 1 are checked first, so a negative side reads as damage rather than as too large.
  if (width < 1 || height < 1) Damaged(in, "the picture is " + Size(width, height) + " pixels");
  if (width > kMaxPictureSide || height > kMaxPictureSide)
    Refuse(in, "the picture is " + Size(width, height) + " pixels; at most " +
                   std::to_string(kMaxPictureSide) + " pixels on a side can be imported");
  // Layers are of the document's depth (kept in a block of their own at 16 and 32 bits, where
  // the 8-bit layer information stays empty), and only 8-bit ones are read, in every mode; a
  // Bitmap document, of 1 bit, never holds layers.
  if (s.colorMode != kModeBitmap && s.bitsPerChannel != 8)
    Refuse(in, "it has " + std::to_string(s.bitsPerChannel) +
                   " bits per channel; only 8 bits per channel can be imported");
  s.width = width;
  s.height = height;
}

Layer ReadLayerRecord(FileReader& in, size_t index, std::vector<PsdChannel>& channels) {
  Layer l;
  l.Top = in.I32BE();
  l.Left = in.I32BE();
  l.Bottom = in.I32BE();
  l.Right = in.I32BE();
  // Widths are taken in 64 bits: Right 2147483647 and Left -2147483648 give 4294967295 without
  // overflow, which the side check below then refuses.
  int64_t w = int64_t{l.Right} - l.Left;
  int64_t h = int64_t{l.Bottom} - l.Top;
  // Some writers give empty layers inverted edges; such a layer is empty.
  if (w < 0) {
    w = 0;
    l.Right = l.Left;
  }
  if (h < 0) {
    h = 0;
    l.Bottom = l.Top;
  }
  if (w > kMaxPictureSide || h > kMaxPictureSide)
    Refuse(in, LayerName(index) + " is " + Size(w, h) + " pixels; at most " +
                   std::to_string(kMaxPictureSide) + " pixels on a side can be imported");
  l.Width = static_cast<int32_t>(w);
  l.Height = static_cast<int32_t>(h);
  l.ChannelCount = in.U16BE();
  // Asks for the 6 bytes per channel (2 of ID, 4 of length) before the vectors are sized by the
  // count read from the file.
  in.Require(uint64_t{6} * l.ChannelCount);
  channels.resize(l.ChannelCount);
  l.ChannelIds.resize(l.ChannelCount);
  l.ChannelLengths.resize(l.ChannelCount);
  for (size_t j = 0; j < l.ChannelCount; ++j) {
    channels[j].id = l.ChannelIds[j] = in.I16BE();
    channels[j].length = l.ChannelLengths[j] = in.U32BE();
  }
  in.Skip(4);  // blend-mode signature
  char key[4];
  in.Read(key, 4);
  l.BlendKey.assign(key, 4);
  l.Opacity = in.U8();
  l.Clipping = in.U8();
  l.Flags = in.U8();
  in.Skip(1);           // filler
  // The extra data is length-prefixed, so skipping it as a whole leaves the reader at the next
  // record.
  in.Skip(in.U32BE());  // mask data, blending ranges, name, additional information
  return l;
}

// Places every channel after the records and checks that its bytes are in the file.
void LocateChannels(FileReader& in, PsdStructure& s) {
  // Channel data follows the records in record order with no gaps, so each offset is the sum of
  // the lengths before it.
  uint64_t pos = in.Tell();
  for (size_t i = 0; i < s.channels.size(); ++i) {
    for (PsdChannel& ch : s.channels[i]) {
      // Compared as a remainder rather than as pos + length, so no sum can wrap; pos never passes
      // Size because each step is checked first.
      if (ch.length > in.Size() - pos)
        CutShort(in, "the pixel data of " + LayerName(i) + " runs past the end of the file");
      ch.offset = pos;
      pos += ch.length;
    }
  }
}

// Reads the compression of every channel that carries pixels and checks that its data can
// fill the layer, so that no picture is made larger than the file can describe.
void CheckPixelChannels(FileReader& in, PsdStructure& s, size_t i) {
  const Layer& l = s.layers[i];
  // At most 32767 x 32767, which fits in 64 bits.
  const uint64_t pixels = uint64_t(l.Width) * uint64_t(l.Height);
  // An empty layer needs no channel data at all.
  if (pixels == 0) return;
  const ChannelRoles& roles = s.roles[i];
  bool any = false;
  // Only role channels are checked; masks and spot channels keep their offsets but no known
  // compression.
  for (int j : {roles.alpha, roles.colour[0], roles.colour[1], roles.colour[2], roles.colour[3]}) {
    if (j < 0) continue;
    any = true;
    PsdChannel& ch = s.channels[i][static_cast<size_t>(j)];
    if (ch.length < 2) Damaged(in, "a channel of " + LayerName(i) + " has no compression word");
    in.Seek(ch.offset);
    const uint16_t compression = in.U16BE();
    // At least 0, since lengths below 2 were refused just above.
    const uint64_t data = ch.length - 2u;
    switch (compression) {
      case 0:
        // Raw data is one byte per pixel.
        if (data < pixels) Damaged(in, "a raw channel of " + LayerName(i) + " is too short");
        ch.compression = ChannelCompression::Raw;
        break;
      case 1:
        // PackBits data opens with 2 bytes of row length per row; each packed byte after them
        // yields at most 128 pixels. A 100 x 100 layer needs 200 table bytes plus 79 packed bytes,
        // as 78 would cover only 9984 pixels.
        if (data < 2 * uint64_t(l.Height) ||
            pixels > kMaxPackBitsGain * (data - 2 * uint64_t(l.Height)))
          Damaged(in, "a packed channel of " + LayerName(i) + " is too short");
        ch.compression = ChannelCompression::PackBits;
        break;
      case 2:
      case 3:
        Refuse(in, LayerName(i) + " uses ZIP compression" +
                       std::string(compression == 3 ? " with prediction" : "") +
                       ", which is not supported (save the document with RLE compression or "
                       "uncompressed)");
      default:
        Damaged(in, LayerName(i) + " uses an unknown compression (" + std::to_string(compression) +
                        ")");
    }
  }
  // A layer with pixels but none of the transparency or colour channels for its mode.
  if (!any) Damaged(in, LayerName(i) + " has no channel with pixels");
}

// The resolution and the group IDs, found wherever they stand in the resource section; the
// scan never reads outside the section.
void ReadResources(FileReader& in, uint64_t start, uint64_t end, PsdStructure& s) {
  bool haveDpi = false;
  bool haveGroups = false;
  std::vector<uint16_t> groupIds;
  uint64_t pos = start;
  // A resource is at least 12 bytes: signature 4, ID 2, the shortest padded name 2 and size 4.
  while (pos < end && end - pos >= 12) {
    in.Seek(pos + 4);  // signature
    const uint16_t id = in.U16BE();
    // A Pascal name with its length byte, padded to even: length 3 gives 4 bytes, length 4 gives
    // 6.
    const uint64_t nameBytes = (uint64_t{in.U8()} + 2) & ~uint64_t{1};  // length byte, padded
    const uint64_t head = 6 + nameBytes + 4;
    // A resource that does not fit ends the scan without error; what was found so far is kept.
    if (end - pos < head) break;
    in.Seek(pos + 6 + nameBytes);
    const uint64_t size = in.U32BE();
    const uint64_t data = pos + head;
    if (size > end - data) break;
    if (id == kResourceResolution && !haveDpi && size >= 4) {
      const uint16_t whole = in.U16BE();
      const uint16_t fraction = in.U16BE();
      // The resolution is a 16.16 value; the fraction in 65536ths is scaled by 10000 and added, so
      // 72 and 32768 add 5000 to the whole part. A zero result falls back to kDefaultDpi.
      Fixed dpi = Fixed{whole} * kFixedOne;
      dpi = Round(fraction / 65536.0 * 10000.0 + static_cast<double>(dpi));
      s.dpi = dpi == 0 ? kDefaultDpi : dpi;
      haveDpi = true;
    } else if (id == kResourceGroupIds && !haveGroups) {
      // Two bytes per ID, capped at the layer count; extra IDs are ignored and a shorter list is
      // passed on as it is.
      const uint64_t count = std::min<uint64_t>(size / 2, s.layers.size());
      for (uint64_t k = 0; k < count; ++k) groupIds.push_back(in.U16BE());
      haveGroups = true;
    }
    // Resource data is padded to an even length.
    pos = data + size + (size & 1);
  }
  // Runs even when no group resource was found, so every layer gets a Kind.
  const std::vector<uint8_t> kinds = KindsFromGroupIds(groupIds, s.layers.size());
  for (size_t i = 0; i < s.layers.size(); ++i) s.layers[i].Kind = kinds[i];
}

}  // namespace

int ColourChannelCount(uint16_t mode) {
  switch (mode) {
    case kModeGray:
      return 1;
    case kModeRgb:
      return 3;
    case kModeCmyk:
      return 4;
    default:
      return 0;
  }
}

// The first channel with each ID wins; IDs at or beyond the mode's colour count are ignored, so a
// mode with none yields at most an alpha role.
ChannelRoles RolesFromIds(const std::vector<int16_t>& ids, uint16_t mode) {
  ChannelRoles r;
  const int colours = ColourChannelCount(mode);
  for (size_t j = 0; j < ids.size(); ++j) {
    const int id = ids[j];
    if (id == kChannelTransparency) {
      if (r.alpha < 0) r.alpha = static_cast<int>(j);
    } else if (id >= 0 && id < colours) {
      if (r.colour[id] < 0) r.colour[id] = static_cast<int>(j);
    }
  }
  return r;
}

PsdStructure ReadPsdStructure(FileReader& in) {
  PsdStructure s;
  ReadHeader(in, s);
  in.Skip(in.U32BE());  // colour mode data
  const uint32_t resourceLength = in.U32BE();
  const uint64_t resourceStart = in.Tell();
  // Skipped now because the layer section follows it; ReadResources returns to it at the end.
  in.Skip(resourceLength);

  const uint32_t sectionLength = in.U32BE();
  if (sectionLength == 0) Refuse(in, "it holds no layers");
  in.Require(sectionLength);
  const uint32_t infoLength = in.U32BE();
  if (infoLength == 0) Refuse(in, "it holds no layers");
  // The info length must fit in the section after its own 4-byte word.
  if (infoLength > sectionLength - 4) Damaged(in, "the layer information overruns its section");
  // A negative count only marks a transparency channel of the merged image.
  const int count = std::abs(int{in.I16BE()});
  if (count == 0) Refuse(in, "it holds no layers");
  if (count > kMaxLayerCount)
    Refuse(in, "it has " + std::to_string(count) + " layers; at most " +
                   std::to_string(kMaxLayerCount) + " layers can be imported");

  s.layers.resize(static_cast<size_t>(count));
  s.channels.resize(static_cast<size_t>(count));
  s.roles.resize(static_cast<size_t>(count));
  for (size_t i = 0; i < s.layers.size(); ++i) {
    s.layers[i] = ReadLayerRecord(in, i, s.channels[i]);
    s.roles[i] = RolesFromIds(s.layers[i].ChannelIds, s.colorMode);
  }
  LocateChannels(in, s);
  // Channels of other modes are located but not checked, as no pictures are made from them.
  if (IsRenderedMode(s.colorMode))
    for (size_t i = 0; i < s.layers.size(); ++i) CheckPixelChannels(in, s, i);
  ReadResources(in, resourceStart, resourceStart + resourceLength, s);
  return s;
}

}  // namespace lentora
