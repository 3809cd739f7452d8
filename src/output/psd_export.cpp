/*
 * Builds a layered PSD file from the view files and their masks in one forward pass.
 * WritePsdFromViews takes the size from the first view's directory and checks that everything fits
 * the format's 32-bit lengths. It then writes the header and each layer record through
 * WriteLayerRecord. For each view it calls FillPlanes to split the view and its mask into m + 1
 * planes, which it writes raw. The plane buffers are shared across views, so after the last view
 * they still hold its colour planes, which become the composite.
 */
#include "output/psd_export.h"

#include <cstring>
#include <vector>

#include "output/plain_tiff.h"
#include "platform/binary_io.h"
#include "platform/bitmap.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/save_target.h"
#include "shared/color_mode.h"
#include "shared/work_files.h"

namespace lentora {
namespace {

// 4 (mask length) + 4 + 40 (blending ranges) + 8 (padded name) + 26 (luni) + 16 each for lyid and
// clbl + 48 for infx, knko and lspf + 20 (lclr) + 28 (fxrp) = 210. A change to any block must also
// change this and the 250 in PsdExportLayerInfoLength.
constexpr uint32_t kExtraDataLength = 210;

void Tag(FileWriter& out, const char* key, uint32_t length) {
  out.Write("8BIM", 4);
  out.Write(key, 4);
  out.U32BE(length);
}

void WriteLayerRecord(FileWriter& out, int k, int m, int32_t w, int32_t h, uint32_t channelLen) {
  out.U32BE(0);
  out.U32BE(0);
  out.U32BE(static_cast<uint32_t>(h));
  out.U32BE(static_cast<uint32_t>(w));
  out.U16BE(static_cast<uint16_t>(m + 1));
  // Channel ids are -1 (transparency, written as 0xFFFF) followed by 0 to m-1. Each has the same
  // length, a 2-byte compression code plus W x H bytes, in the order FillPlanes fills planes 0..m.
  for (int id = -1; id < m; ++id) {
    out.U16BE(static_cast<uint16_t>(static_cast<int16_t>(id)));
    out.U32BE(channelLen);
  }
  out.Write("8BIMnorm", 8);
  out.U8(255);   // opacity
  out.U8(0);     // clipping
  out.U8(0x28);  // flags
  out.U8(0);     // filler
  out.U32BE(kExtraDataLength);

  out.U32BE(0);  // no layer mask
  out.U32BE(40);
  for (int i = 0; i < 10; ++i) out.Write("\x00\x00\xFF\xFF", 4);
  // The two digits come from k, so k must stay below 100, which WritePsdFromViews enforces; view 7
  // becomes "quv07".
  const char name[5] = {'q', 'u', 'v', static_cast<char>('0' + k / 10),
                        static_cast<char>('0' + k % 10)};
  out.U8(5);
  out.Write(name, 5);
  // The length byte plus five characters make 6 bytes; two zero bytes pad the name to 8, a
  // multiple of 4.
  out.Zeros(2);
  // 14 bytes: the 4-byte character count, then five UTF-16 code units.
  Tag(out, "luni", 14);
  out.U32BE(5);
  for (char c : name) out.U16BE(static_cast<uint16_t>(c));
  Tag(out, "lyid", 4);
  out.U32BE(static_cast<uint32_t>(k + 6));
  Tag(out, "clbl", 4);
  out.Write("\x01\x00\x00\x00", 4);
  for (const char* key : {"infx", "knko", "lspf"}) {
    Tag(out, key, 4);
    out.Zeros(4);
  }
  Tag(out, "lclr", 8);
  out.Zeros(8);
  Tag(out, "fxrp", 16);
  out.Zeros(16);
}

// Loads view k and its mask and spreads them into the planes: plane 0 the mask, planes 1..m the
// colour bytes in stored order (red first for RGB).
void FillPlanes(const std::string& workDir, int k, int m, int32_t w, int32_t h,
                std::vector<std::vector<uint8_t>>& planes) {
  const std::string viewName = FullViewFile(workDir, k);
  Bitmap view;
  if (!LoadTiffAsBitmap(viewName, view) || view.Format() != FormatForMode(static_cast<uint16_t>(m)))
    throw FormatError("The view file \"" + viewName + "\" is not a view of this document.");
  const std::string maskName = FullViewMaskFile(workDir, k);
  const Bitmap mask = LoadBmp(maskName);
  if (mask.Format() != PixelFormat::Bit8)
    throw FormatError("The mask file \"" + maskName + "\" is not an 8-bit picture.");
  if (view.Width() != w || view.Height() != h || mask.Width() != w || mask.Height() != h)
    throw FormatError("The view files do not all have the same size (\"" + viewName + "\").");
  size_t at = 0;
  for (int y = 0; y < h; ++y, at += static_cast<size_t>(w)) {
    std::memcpy(&planes[0][at], mask.ScanLine(y), static_cast<size_t>(w));
    const uint8_t* p = view.ScanLine(y);
    for (int x = 0; x < w; ++x, p += m) {
      if (m == 3) {  // the picture keeps blue, green, red
        planes[1][at + x] = p[2];
        planes[2][at + x] = p[1];
        planes[3][at + x] = p[0];
      } else {
        for (int c = 0; c < m; ++c) planes[1 + c][at + x] = p[c];
      }
    }
  }
}

}  // namespace

// Each view adds a record of 6m + 250 bytes and m + 1 channels of a + 2 bytes, and the final 2 is
// the layer count. Example: 7 RGB views of 100 x 50 give a = 5000 and 7 x 4 x 5002 + 7 x 268 + 2 =
// 141934.
uint64_t PsdExportLayerInfoLength(int views, int m, int64_t w, int64_t h) {
  const uint64_t a = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  const uint64_t n = static_cast<uint64_t>(views);
  const uint64_t mm = static_cast<uint64_t>(m);
  return n * (mm + 1) * (a + 2) + n * (6 * mm + 250) + 2;
}

void WritePsdFromViews(const std::string& fileName, const std::string& workDir, int views,
                       uint16_t mode) {
  CheckSaveTarget(fileName);  // before the views are read
  if (mode != kModeGray && mode != kModeRgb && mode != kModeCmyk)
    throw PlatformError("Only Gray, RGB and CMYK documents can be exported as PSD.");
  if (views < 1 || views > 99) throw PlatformError("Invalid number of views for the PSD export.");
  const int m = mode;
  const TiffInfo first = ReadTiffInfo(FullViewFile(workDir, 1));
  const int32_t w = first.Width, h = first.Height;
  if (w <= 0 || h <= 0 || w > kMaxBitmapSide || h > kMaxBitmapSide)
    throw FormatError("The view file \"" + FullViewFile(workDir, 1) + "\" holds no picture.");
  const uint64_t a = uint64_t{static_cast<uint32_t>(w)} * static_cast<uint32_t>(h);
  const uint64_t L = PsdExportLayerInfoLength(views, m, w, h);
  // The section length written is L + 20: the 4-byte layer info length, L itself, the 4-byte
  // global mask length and the 12-byte zefa block. Each channel length is a + 2. Both go into
  // 32-bit fields.
  if (L + 20 > UINT32_MAX || a + 2 > UINT32_MAX)
    throw PlatformError("The views are too large for a PSD file.");
  // The first view's pixels must all be there before memory is taken for its size.
  if (FileReader(FullViewFile(workDir, 1)).Size() < uint64_t{first.DataOffset} + a * m)
    throw ReadBeyondEndError(ReadBeyondEndText(FullViewFile(workDir, 1)));

  FileWriter out(fileName, true);
  out.Write("8BPS", 4);
  out.U16BE(1);
  out.Zeros(6);
  out.U16BE(static_cast<uint16_t>(m));
  out.U32BE(static_cast<uint32_t>(h));
  out.U32BE(static_cast<uint32_t>(w));
  out.U16BE(8);
  out.U16BE(static_cast<uint16_t>(m));
  out.U32BE(0);  // colour mode data
  out.U32BE(0);  // image resources
  out.U32BE(static_cast<uint32_t>(L + 20));
  out.U32BE(static_cast<uint32_t>(L));
  out.U16BE(static_cast<uint16_t>(views));
  for (int k = 1; k <= views; ++k) WriteLayerRecord(out, k, m, w, h, static_cast<uint32_t>(a + 2));

  // m + 1 planes of W x H bytes are allocated once and refilled for each view. FillPlanes
  // overwrites every byte of every plane, so nothing from the previous view remains.
  std::vector<std::vector<uint8_t>> planes(static_cast<size_t>(m) + 1, std::vector<uint8_t>(a));
  for (int k = 1; k <= views; ++k) {
    FillPlanes(workDir, k, m, w, h, planes);
    for (const auto& plane : planes) {
      out.U16BE(0);
      out.Write(plane.data(), plane.size());
    }
  }
  out.U32BE(0);  // global layer mask info
  // The program's marker closes the section as an empty tagged block, which PSD readers skip.
  Tag(out, "zefa", 0);
  // The composite: view N's colour planes.
  out.U16BE(0);
  // The composite has one compression code for all channels and no transparency plane, and it is
  // view N because planes still holds the last view.
  for (int c = 1; c <= m; ++c) out.Write(planes[c].data(), planes[c].size());
  out.Commit();
}

}  // namespace lentora
