// The views of the last TIFF export as the layers of a new Photoshop document.
//
// Layout (big-endian, nothing compressed): the 26-byte header (channels and mode m = 1 Gray,
// 3 RGB, 4 CMYK; 8 bits), empty colour mode data and image resources, then the layer and mask
// section: N layer records of 6m + 250 bytes (bounds 0, 0, H, W; channels -1, 0 .. m-1 of
// A + 2 bytes each, A = W x H; "8BIM" "norm", opacity 255, flags 0x28; 210 bytes of extra data:
// no mask, ten blending ranges 00 00 FF FF, the Pascal name "quvNN" padded to 8 bytes and the
// tagged blocks luni, lyid (NN + 6), clbl, infx, knko, lspf, lclr and fxrp), the raw channels of
// each layer (the mask as transparency first), a zero global mask length and the program's
// marker as an empty tagged block ("8BIM" "zefa", length 0); last the composite, which is view N
// without transparency.
// Record 1 is view 1, the bottom layer. CMYK bytes stay in the PSD's inverted form.
//
// Known limits: no image resources (so no resolution); one uncompressed layer per view; the
// layer section's length is 32-bit, so documents beyond about 4 GB are refused.
#pragma once

#include <cstdint>
#include <string>

namespace lentora {

// Writes the PSD from the view files "vwd001.gjs" .. and masks "vwdt001.gjs" .. in workDir
// (workDir ends with '/'). mode is the document's colour mode (1, 3 or 4); views the number of
// views (1..99). The file is written beside its target and renamed at the end, so a failure
// never leaves a half-written file in place of a good one. Raises a PlatformError for another
// mode, a missing or damaged view or mask, views of unequal size or a document too large.
void WritePsdFromViews(const std::string& fileName, const std::string& workDir, int views,
                       uint16_t mode);

// The size of the layer info (L) for n views of w x h pixels in mode m: the file is
// 60 + L + m x w x h bytes.
uint64_t PsdExportLayerInfoLength(int views, int m, int64_t w, int64_t h);

}  // namespace lentora
