/*
 * Makes a side-by-side JPEG from two views. WriteStereoPair loads views 2 and 6 as 24-bit
 * pictures, and MakeStereoPair copies them into one picture twice the left view's width. SaveJpeg
 * turns the rows red-first and hands them to Encode, which runs libjpeg into a memory buffer and
 * turns libjpeg's fatal errors into a false return through setjmp and longjmp. The buffer is then
 * written through a FileWriter and freed.
 */
#include "output/stereo_pair.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/binary_io.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "shared/display_conversion.h"
#include "shared/work_files.h"

namespace lentora {
namespace {

// mgr must stay the first member: libjpeg keeps a pointer to it, and OnJpegError casts that
// pointer back to the whole struct to reach jump and message.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg must not end the program on an error: jump back to the caller instead.
void OnJpegError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Encodes into memory; returns false with err->message set on failure. Holds no C++ objects
// with destructors, since a libjpeg error jumps out of it.
bool Encode(const uint8_t* rows, int w, int h, size_t stride, int quality, unsigned char** out,
            unsigned long* size, JpegError* err) {
  jpeg_compress_struct cinfo;
  cinfo.err = jpeg_std_error(&err->mgr);
  err->mgr.error_exit = OnJpegError;
  // setjmp returns 0 on this first pass and 1 when OnJpegError jumps back, after which the
  // compressor is destroyed. Any buffer jpeg_mem_dest has already placed in *out is left for the
  // caller to free.
  if (setjmp(err->jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, size);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rows + stride * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

Bitmap LoadAsRgb24(const std::string& name) {
  Bitmap picture = LoadBmp(name);
  if (picture.Format() == PixelFormat::Bit24) return picture;
  Bitmap rgb;
  ConvertToRgb24(picture, rgb);
  return rgb;
}

}  // namespace

// Height and format come from the left view; right rows past its height and right columns past the
// left width are skipped. Example: left 800 x 600 and right 700 x 500 give a 1600 x 600 pair, with
// the right view at x 800 to 1499 on rows 0 to 499. The doubled width is checked in 64 bits.
Bitmap MakeStereoPair(const Bitmap& left, const Bitmap& right) {
  if (left.Format() != PixelFormat::Bit24 || right.Format() != PixelFormat::Bit24)
    throw PlatformError("The stereo pair is made of 24-bit pictures.");
  const int w = left.Width(), h = left.Height();
  if (int64_t{w} * 2 > kMaxBitmapSide) throw PlatformError("The views are too wide for a pair.");
  Bitmap pair(2 * w, h, PixelFormat::Bit24);
  for (int y = 0; y < h; ++y) {
    std::memcpy(pair.ScanLine(y), left.ScanLine(y), static_cast<size_t>(w) * 3);
    if (y < right.Height())
      std::memcpy(pair.ScanLine(y) + static_cast<size_t>(w) * 3, right.ScanLine(y),
                  static_cast<size_t>(std::min(w, right.Width())) * 3);
  }
  return pair;
}

void SaveJpeg(const Bitmap& rgb24, const std::string& fileName, int quality) {
  if (rgb24.Format() != PixelFormat::Bit24 || rgb24.Empty())
    throw PlatformError("Only a 24-bit picture can be saved as JPEG.");
  if (rgb24.Width() > 65500 || rgb24.Height() > 65500)
    throw PlatformError("The picture is too large for a JPEG file.");
  // libjpeg takes red, green, blue; the picture keeps blue, green, red.
  const size_t stride = static_cast<size_t>(rgb24.Width()) * 3;
  std::vector<uint8_t> rows(stride * rgb24.Height());
  for (int y = 0; y < rgb24.Height(); ++y) {
    const uint8_t* s = rgb24.ScanLine(y);
    uint8_t* d = &rows[stride * y];
    for (size_t i = 0; i < stride; i += 3) {
      d[i] = s[i + 2];
      d[i + 1] = s[i + 1];
      d[i + 2] = s[i];
    }
  }
  unsigned char* data = nullptr;
  unsigned long size = 0;
  JpegError err{};
  const bool ok =
      Encode(rows.data(), rgb24.Width(), rgb24.Height(), stride, quality, &data, &size, &err);
  // data is freed on every path, after a failed encode, after a failed write and after success,
  // because the caller owns the buffer libjpeg filled.
  if (!ok) {
    std::free(data);
    throw PlatformError("Cannot write the JPEG file \"" + fileName + "\": " + err.message);
  }
  try {
    FileWriter out(fileName, true);
    out.Write(data, size);
    out.Commit();
  } catch (...) {
    std::free(data);
    throw;
  }
  std::free(data);
}

std::string WriteStereoPair(const std::string& workDir) {
  // Both views are turned to 24-bit first because MakeStereoPair refuses any other format.
  const Bitmap left = LoadAsRgb24(ViewFile(workDir, 2));
  const Bitmap right = LoadAsRgb24(ViewFile(workDir, 6));
  const std::string path = StereoPairFile(workDir);
  SaveJpeg(MakeStereoPair(left, right), path, 90);
  return path;
}

}  // namespace lentora
