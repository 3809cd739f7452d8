// PlainTiff: the program's own TIFF layout for the full-size view work files and the interlaced
// output picture. Little-endian; one directory of 17 entries at offset 8; the out-of-line values
// (bits per sample, the two resolutions, the Software, DateTime and Artist texts) right after it;
// then the pixels as one uncompressed strip of interleaved 8-bit samples, starting at 326 + 2s
// (328 Gray, 332 RGB, 334 CMYK). Resolutions are rationals of the DPI x 10000 over 10000.
//
// Sample order: Gray one grey byte; RGB red, green, blue; CMYK four bytes. The view files keep
// CMYK as the pictures hold it (the PSD's inverted ink, 255 = no ink) although the directory says
// "separated"; only this program reads those back. The interlaced output holds ink amounts.
//
// Known limits:
// - The readers take the writer's layout for granted: little-endian numbers, the directory at
//   offset 8, every value field read as one 32-bit number, the pixels as one strip. They are not
//   general TIFF readers. They do check every read against the file's length, so a damaged file
//   gives a PlatformError and never a read outside the file.
// - Strip byte counts and offsets are 32-bit: a picture of more than 4 GiB of samples cannot be
//   written (the writer refuses it).
#pragma once

#include <cstdint>
#include <string>

#include "platform/binary_io.h"
#include "platform/bitmap.h"
#include "shared/fixed_point.h"
#include "shared/layer.h"

namespace lentora {

// The start of the pixel data for s samples per pixel.
constexpr uint32_t PlainTiffDataOffset(int samples) {
  return 326 + 2 * samples;
}

// Writes bytes 0 .. 325 + 2s of the layout at the start of the stream (the stream is positioned
// at 0 first) and returns the position after them, where the rows follow. samples is 1, 3 or 4;
// xRes and yRes are DPI in fixed point. Raises a PlatformError for another sample count, a
// negative size or a strip of more than 4 GiB.
uint32_t WriteTiffHeader(FileWriter& stream, uint16_t samples, int32_t width, int32_t height,
                         Fixed xRes, Fixed yRes);

// Writes a whole 8-, 24- or 32-bit picture as a new PlainTiff file (1, 3 or 4 samples; 24-bit rows
// are stored red first). The file is replaced only once it is complete. Raises a PlatformError
// for a picture without one of these pixel formats.
void WriteViewBitmap(const Bitmap& bmp, const std::string& fileName, Fixed xRes, Fixed yRes);

// The same bytes into stream (from position 0), left for the caller to Commit: the picture may
// be reused once this returns, while the stream's sync and rename run elsewhere.
void WriteViewBitmapTo(const Bitmap& bmp, FileWriter& stream, Fixed xRes, Fixed yRes);

// What the directory says. Defaults for missing tags: size 0 x 0, 4 samples, compression 1,
// data offset 0.
struct TiffInfo {
  int32_t Width = 0;
  int32_t Height = 0;
  uint16_t Samples = 4;
  uint32_t Compression = 1;
  uint32_t DataOffset = 0;
};

// Reads the directory: tags 256 (width), 257 (height), 258 (samples: the entry's count, not its
// value), 259 (compression) and 273 (data offset); others are skipped.
void ReadTiffInfo(const std::string& fileName, int32_t& width, int32_t& height, uint16_t& samples,
                  uint32_t& compression, uint32_t& dataOffset);
TiffInfo ReadTiffInfo(const std::string& fileName);

// Sets layout.FileName and fills Width, Height and DataOffset from tags 256, 257 and 273; a field
// whose tag is missing keeps what the record held.
void ReadTiffLayout(const std::string& fileName, ViewFileLayout& layout);

// Loads a whole file: 4 samples -> 32-bit picture as stored, 3 -> 24-bit (blue, green, red in
// memory), anything else -> 8-bit. Returns false and leaves bmp as it was when the compression is
// not 1. Raises a PlatformError when the file is shorter than its pixels or its size is impossible.
bool LoadTiffAsBitmap(const std::string& fileName, Bitmap& bmp);

// Reads band number band (from 0) of rows rows of a view file into dest, 1, 3 or 4 bytes per
// pixel: the bytes from DataOffset + band x Width x b x rows, as stored. When the file ends first,
// only what remains is read (the last band of a view is short). dest must hold
// Width x b x rows bytes. Returns the number of bytes read.
uint64_t ReadTiffBand8(const ViewFileLayout& layout, int32_t band, uint8_t* dest, int32_t rows);
uint64_t ReadTiffBand24(const ViewFileLayout& layout, int32_t band, uint8_t* dest, int32_t rows);
uint64_t ReadTiffBand32(const ViewFileLayout& layout, int32_t band, uint8_t* dest, int32_t rows);

}  // namespace lentora
