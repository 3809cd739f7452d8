/*
 * Builds Photoshop document bytes in memory from a PsdDesc, so that tests can make both
 * well-formed files and files with chosen faults. BuildPsd writes the header, an empty colour mode
 * section, the resources, the layer section and an optional blank merged image, in that order. It
 * records each section's end offset in the caller's PsdLayout if one is given. The other helpers
 * make channel, layer and resource data to place in a PsdDesc: raw or PackBits planes, layers
 * whose pixels come from a function, and resolution and group-id resource bodies. All numbers are
 * written big-endian.
 */
#include "psd_builder.h"

namespace lentora::test {
namespace {

// High byte first: 0x0102 is written as 01 02.
void Put16(std::vector<uint8_t>& o, uint16_t v) {
  o.push_back(static_cast<uint8_t>(v >> 8));
  o.push_back(static_cast<uint8_t>(v));
}

// Shifts by 24, 16, 8 and 0 give the four bytes high to low.
void Put32(std::vector<uint8_t>& o, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) o.push_back(static_cast<uint8_t>(v >> s));
}

void PutBytes(std::vector<uint8_t>& o, const std::vector<uint8_t>& b) {
  o.insert(o.end(), b.begin(), b.end());
}

void PutText(std::vector<uint8_t>& o, const std::string& s) {
  o.insert(o.end(), s.begin(), s.end());
}

// A Pascal string padded so that its length byte and text fill a multiple of `align` bytes.
void PutPascal(std::vector<uint8_t>& o, const std::string& s, size_t align) {
  o.push_back(static_cast<uint8_t>(s.size()));
  PutText(o, s);
  // n counts the length byte plus the text. For "layer" with align 4, n is 6, so two zeros follow
  // and the string fills 8 bytes.
  size_t n = 1 + s.size();
  while (n % align) {
    o.push_back(0);
    ++n;
  }
}

}  // namespace

// Each field is written as given, without checks, so any value the reader might refuse can be
// produced. layout may be null.
std::vector<uint8_t> BuildPsd(const PsdDesc& desc, PsdLayout* layout) {
  std::vector<uint8_t> o;
  PutText(o, desc.signature);
  Put16(o, desc.version);
  // Six reserved zero bytes. With a four-character signature the header ends at offset 26.
  o.insert(o.end(), 6, 0);
  // The channel count is 4 for mode 4, 1 for mode 1 and 3 for any other value. The mode word
  // itself is written unchanged at the end of the header.
  Put16(o, desc.mode == 4 ? 4 : desc.mode == 1 ? 1 : 3);
  Put32(o, static_cast<uint32_t>(desc.height));
  Put32(o, static_cast<uint32_t>(desc.width));
  Put16(o, desc.depth);
  Put16(o, desc.mode);
  PsdLayout l;
  l.headerEnd = o.size();
  // The colour mode section is empty, so colourDataEnd is headerEnd + 4.
  Put32(o, 0);  // colour mode data
  l.colourDataEnd = o.size();

  // Resources are gathered first so that their total length can precede them. A resource with an
  // empty name and 3 data bytes takes 4 + 2 + 2 + 4 + 3 + 1 = 16 bytes.
  std::vector<uint8_t> res;
  for (const PsdResourceSpec& r : desc.resources) {
    PutText(res, "8BIM");
    Put16(res, r.id);
    PutPascal(res, r.name, 2);
    Put32(res, static_cast<uint32_t>(r.data.size()));
    PutBytes(res, r.data);
    // Odd data gets one pad byte, but the size field above keeps the unpadded length.
    if (r.data.size() & 1) res.push_back(0);
  }
  Put32(o, static_cast<uint32_t>(res.size()));
  PutBytes(o, res);
  l.resourcesEnd = o.size();

  std::vector<uint8_t> info;
  // A layerCount override may disagree with the number of records. A negative int16 is written as
  // its 16-bit two's complement.
  Put16(info,
        static_cast<uint16_t>(desc.layerCount.value_or(static_cast<int16_t>(desc.layers.size()))));
  for (const PsdLayerSpec& layer : desc.layers) {
    for (int32_t v : {layer.top, layer.left, layer.bottom, layer.right})
      Put32(info, static_cast<uint32_t>(v));
    Put16(info, static_cast<uint16_t>(layer.channels.size()));
    for (const PsdChannelSpec& c : layer.channels) {
      Put16(info, static_cast<uint16_t>(c.id));
      // The default length counts the compression word plus the data written later. An override
      // makes the record disagree with the bytes that follow.
      Put32(info, c.lengthInRecord.value_or(static_cast<uint32_t>(2 + c.data.size())));
    }
    PutText(info, "8BIM");
    PutText(info, layer.blendKey);
    info.push_back(layer.opacity);
    info.push_back(layer.clipping);
    info.push_back(layer.flags);
    info.push_back(0);
    std::vector<uint8_t> extra;
    Put32(extra, 0);  // no layer mask
    Put32(extra, 0);  // no blending ranges
    // The extra data holds two empty length fields and the name padded to 4. For "layer" that is 4
    // + 4 + 8 = 16 bytes, and its size precedes it.
    PutPascal(extra, layer.name, 4);
    Put32(info, static_cast<uint32_t>(extra.size()));
    PutBytes(info, extra);
  }
  // This is the offset inside info where the records stop and the channel data starts. recordsEnd
  // is derived from it.
  const size_t recordsEndInInfo = info.size();
  // Channel data follows all the records, in the same layer and channel order, each channel being
  // a compression word and then its bytes.
  for (const PsdLayerSpec& layer : desc.layers) {
    for (const PsdChannelSpec& c : layer.channels) {
      Put16(info, c.compression);
      PutBytes(info, c.data);
    }
  }
  // The length fields written below include this pad.
  if (info.size() & 1) info.push_back(0);
  if (desc.layersInLr16) {
    // Counts the empty layer info length, the global mask length, "8BIM", "Lr16" and the block
    // length (4 bytes each) plus info.
    Put32(o, static_cast<uint32_t>(4 + 4 + 4 + 4 + 4 + info.size()));
    Put32(o, 0);  // empty layer information
    Put32(o, 0);  // no global layer mask
    PutText(o, "8BIM");
    PutText(o, "Lr16");
    Put32(o, static_cast<uint32_t>(info.size()));
    // This is computed before info is appended, so o.size() is where info begins.
    l.recordsEnd = o.size() + recordsEndInInfo;
    PutBytes(o, info);
  } else {
    // The section length covers the layer info length field, info itself and the global mask
    // length field.
    Put32(o, static_cast<uint32_t>(4 + info.size() + 4));
    Put32(o, static_cast<uint32_t>(info.size()));
    l.recordsEnd = o.size() + recordsEndInInfo;
    PutBytes(o, info);
    Put32(o, 0);  // no global layer mask
  }
  l.layerSectionEnd = o.size();

  // The merged image is skipped when it is turned off or when either size is zero or negative.
  // Otherwise it is compression 0 and then width × height × channels bytes of 0xFF.
  if (desc.mergedImage && desc.width > 0 && desc.height > 0) {
    Put16(o, 0);  // raw, blank
    const size_t colours = desc.mode == 1 ? 1 : desc.mode == 4 ? 4 : 3;
    o.insert(o.end(), size_t(desc.width) * size_t(desc.height) * colours, 0xFF);
  }
  if (layout) *layout = l;
  return o;
}

// Example: {7,7,1,2,2,2,2} packs to 02 07 07 01 FD 02, a 3-byte literal and then a run of four 2s.
std::vector<uint8_t> PackRow(const uint8_t* row, size_t n) {
  std::vector<uint8_t> o;
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      // 1 - run as a signed byte: a run of 3 gives 0xFE and a run of 128 gives 0x81.
      o.push_back(static_cast<uint8_t>(1 - static_cast<int>(run)));
      o.push_back(row[i]);
      i += run;
      continue;
    }
    size_t start = i;
    size_t lit = 0;
    while (i < n && lit < 128) {
      // A literal stops where a triple begins, so that the triple becomes a run. Since run < 3 on
      // entry, lit is at least 1.
      if (i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
      ++i;
      ++lit;
    }
    // lit values 1..128 are stored as 0..127.
    o.push_back(static_cast<uint8_t>(lit - 1));
    o.insert(o.end(), row + start, row + start + lit);
  }
  return o;
}

PsdChannelSpec RawChannel(int16_t id, const std::vector<uint8_t>& plane) {
  PsdChannelSpec c;
  c.id = id;
  c.compression = 0;
  c.data = plane;
  return c;
}

// data is h 16-bit packed row lengths followed by all packed rows. plane must hold at least w × h
// bytes.
PsdChannelSpec PackedChannel(int16_t id, const std::vector<uint8_t>& plane, int w, int h) {
  PsdChannelSpec c;
  c.id = id;
  c.compression = 1;
  std::vector<uint8_t> rows;
  for (int y = 0; y < h; ++y) {
    std::vector<uint8_t> packed = PackRow(plane.data() + size_t(y) * size_t(w), size_t(w));
    Put16(c.data, static_cast<uint16_t>(packed.size()));
    PutBytes(rows, packed);
  }
  PutBytes(c.data, rows);
  return c;
}

std::vector<uint8_t> Plane(int w, int h, const std::function<uint8_t(int, int)>& f) {
  // Row-major: pixel (x, y) is at y × w + x.
  std::vector<uint8_t> p(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[size_t(y) * size_t(w) + size_t(x)] = f(x, y);
  return p;
}

PsdLayerSpec MakeLayer(int left, int top, int w, int h, const std::vector<int16_t>& ids,
                       const std::function<uint8_t(int, int, int)>& f, bool packed) {
  PsdLayerSpec l;
  l.left = left;
  l.top = top;
  // right and bottom are left + w and top + h.
  l.right = left + w;
  l.bottom = top + h;
  for (int16_t id : ids) {
    // The lambda captures id, so each channel's plane is f(id, x, y).
    std::vector<uint8_t> p = Plane(w, h, [&](int x, int y) { return f(id, x, y); });
    l.channels.push_back(packed ? PackedChannel(id, p, w, h) : RawChannel(id, p));
  }
  return l;
}

// 16 bytes: whole and fraction, then two words of 1, and the same again.
std::vector<uint8_t> ResolutionData(uint16_t whole, uint16_t fraction) {
  std::vector<uint8_t> d;
  Put16(d, whole);
  Put16(d, fraction);
  Put16(d, 1);
  Put16(d, 1);
  Put16(d, whole);
  Put16(d, fraction);
  Put16(d, 1);
  Put16(d, 1);
  return d;
}

// Two big-endian bytes per id, in the given order.
std::vector<uint8_t> GroupIdData(const std::vector<uint16_t>& ids) {
  std::vector<uint8_t> d;
  for (uint16_t id : ids) Put16(d, id);
  return d;
}

}  // namespace lentora::test
