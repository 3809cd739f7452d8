/*
 * Decodes an in-memory JPEG with libjpeg into a 24-bit Bitmap whose rows are in BGR order. libjpeg
 * reports fatal errors through error_exit, which here formats the message into the ErrorManager
 * and longjmps back to the setjmp in DecodeJpeg. There the decompressor is destroyed and a
 * FormatError carrying the name and the message is thrown. CMYK and YCCK pictures are refused
 * after the header is read.
 */
#include "platform/jpeg_decode.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <utility>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "platform/errors.h"

namespace lentora {
namespace {

struct ErrorManager {
  // pub comes first, so the jpeg_error_mgr pointer that libjpeg holds can be cast back to the
  // whole ErrorManager in OnError.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr, int) {}  // warnings are not shown

}  // namespace

Bitmap DecodeJpeg(const uint8_t* data, size_t size, const std::string& name) {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  // Replacing error_exit keeps libjpeg's default from ending the process on a bad file.
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  // Everything that changes after setjmp lives on the heap behind pointers set before it, so a
  // longjmp leaves no local in an indeterminate state.
  auto holder = std::make_unique<Bitmap>();
  Bitmap* const out = holder.get();
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    throw FormatError("\"" + name + "\" is not a readable JPEG picture: " + err.message);
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&cinfo);
    throw FormatError("\"" + name + "\" is a CMYK JPEG picture, which cannot be shown.");
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  try {
    out->Reset(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
               PixelFormat::Bit24);
  } catch (...) {
    jpeg_destroy_decompress(&cinfo);
    throw;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    uint8_t* row = out->ScanLine(static_cast<int>(cinfo.output_scanline));
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (int x = 0; x < out->Width(); ++x) std::swap(row[3 * x], row[3 * x + 2]);  // RGB -> BGR
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return std::move(*out);
}

}  // namespace lentora
