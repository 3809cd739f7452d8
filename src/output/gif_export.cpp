/*
 * Writes animated GIFs through giflib. Frames are loaded, brought to 24 bits and stretched to a
 * common size. SaveAnimatedGif then builds one shared palette from all frames, maps each frame to
 * indices and writes the frames in a given order with one global colour map, a loop extension and
 * a delay before each. ExportViewsGif plays the views forward and then back, and ExportYd3dGif
 * walks the border of a grid of pictures. Output goes through a FileWriter that is committed only
 * after giflib has closed without error.
 */
#include "output/gif_export.h"

#include <gif_lib.h>

#include <cstdio>

#include "output/colour_palette.h"
#include "output/plain_tiff.h"
#include "platform/binary_io.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "platform/save_target.h"
#include "shared/color_mode.h"
#include "shared/display_conversion.h"
#include "shared/document.h"
#include "shared/work_files.h"

namespace lentora {
namespace {

struct Sink {
  FileWriter* out;
  bool failed = false;
};

// giflib's output callback: errors must not unwind through the C library, so they are noted
// and reported as a short write.
int WriteToSink(GifFileType* gif, const GifByteType* data, int len) {
  // The Sink handed to EGifOpen comes back here as UserData.
  auto* sink = static_cast<Sink*>(gif->UserData);
  try {
    sink->out->Write(data, static_cast<uint64_t>(len));
    return len;
  } catch (const PlatformError&) {
    sink->failed = true;
    return 0;
  }
}

void Check(int result, GifFileType* gif, const Sink& sink, const std::string& fileName) {
  if (result == GIF_OK) return;
  // A failure the sink caught is reported as a write error; any other failure carries giflib's own
  // message.
  if (sink.failed) throw FileError(WriteErrorText(fileName));
  throw PlatformError("Cannot write the GIF file \"" + fileName +
                      "\": " + GifErrorString(gif->Error));
}

// Any 8-, 24- or 32-bit picture as 24 bits.
Bitmap AsRgb24(Bitmap picture, const std::string& name) {
  if (picture.Format() == PixelFormat::Bit24) return picture;
  Bitmap rgb;
  ConvertToRgb24(picture, rgb);
  if (rgb.Format() != PixelFormat::Bit24)
    throw FormatError("\"" + name + "\" is not a picture that can be shown.");
  return rgb;
}

Bitmap Stretched(const Bitmap& picture, GifFrameSize size) {
  Bitmap frame(size.Width, size.Height, PixelFormat::Bit24);
  StretchNearest(picture, frame);
  return frame;
}

std::string Three(int v) {
  char b[16];
  // Zero-padded to three digits: 7 gives "007".
  std::snprintf(b, sizeof b, "%03d", v);
  return b;
}

}  // namespace

GifFrameSize GifFrameSizeFor(int w, int h, int maxWidth) {
  if (w <= 0 || h <= 0) throw PlatformError("The views are empty.");
  // Narrower frames keep their size; at or over maxWidth they shrink to it with kept proportions,
  // so 1000 x 600 with 400 gives 400 x 240.
  if (w < maxWidth) return {w, h};
  const int64_t rows = Round(static_cast<double>(int64_t{h} * maxWidth) / w);
  // At least one row, even for very wide pictures.
  return {maxWidth, static_cast<int>(std::max<int64_t>(rows, 1))};
}

void SaveAnimatedGif(const std::vector<Bitmap>& frames, const std::vector<int>& order,
                     uint16_t delay, const std::string& fileName,
                     const std::function<void(int)>& afterFrame) {
  if (frames.empty() || order.empty()) throw PlatformError("A GIF needs at least one frame.");
  const int w = frames[0].Width(), h = frames[0].Height();
  if (w <= 0 || h <= 0 || w > 65535 || h > 65535)
    throw PlatformError("The GIF frames must be 1 to 65535 pixels wide and high.");
  PaletteBuilder builder;
  // One palette is built from all frames together, so a single global colour map serves every
  // frame.
  for (const Bitmap& f : frames) {
    if (f.Width() != w || f.Height() != h) throw PlatformError("The GIF frames differ in size.");
    builder.Add(f);
  }
  std::vector<PaletteColour> palette = builder.Build(256);
  NearestColour nearest(palette);
  std::vector<std::vector<uint8_t>> indexed;
  for (const Bitmap& f : frames) indexed.push_back(nearest.Map(f));

  // Padded with black to the 256 entries of the map.
  std::vector<GifColorType> colours(256, GifColorType{0, 0, 0});
  for (size_t i = 0; i < palette.size(); ++i)
    colours[i] = GifColorType{palette[i].R, palette[i].G, palette[i].B};

  FileWriter out(fileName, true);
  Sink sink{&out};
  int error = 0;
  GifFileType* gif = EGifOpen(&sink, WriteToSink, &error);
  if (!gif) throw PlatformError("Cannot start the GIF file \"" + fileName + "\".");
  // The map is checked inside the try, so the open GIF is closed when the map is missing.
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  try {
    if (!map) throw PlatformError("Not enough memory for the GIF palette.");
    // GIF89 is needed for the extensions written below.
    EGifSetGifVersion(gif, true);
    Check(EGifPutScreenDesc(gif, w, h, 8, 0, map), gif, sink, fileName);
    // GIF delays count hundredths of a second.
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, static_cast<int>(delay),
                             NO_TRANSPARENT_COLOR};
    GifByteType control[4];
    EGifGCBToExtension(&gcb, control);
    static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // A loop count of 0 in the NETSCAPE2.0 block plays the animation forever.
    static const GifByteType kLoopForever[] = {1, 0, 0};
    for (size_t i = 0; i < order.size(); ++i) {
      // at() throws for an order entry past the last frame.
      const std::vector<uint8_t>& pixels = indexed.at(static_cast<size_t>(order[i]));
      Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), gif, sink, fileName);
      Check(EGifPutExtensionBlock(gif, sizeof kNetscape, kNetscape), gif, sink, fileName);
      Check(EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever), gif, sink, fileName);
      Check(EGifPutExtensionTrailer(gif), gif, sink, fileName);
      Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof control, control), gif, sink,
            fileName);
      Check(EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr), gif, sink, fileName);
      for (int y = 0; y < h; ++y)
        Check(EGifPutLine(gif, const_cast<GifPixelType*>(&pixels[static_cast<size_t>(y) * w]), w),
              gif, sink, fileName);
      if (afterFrame) afterFrame(static_cast<int>(i));
    }
  } catch (...) {
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    throw;
  }
  GifFreeMapObject(map);
  // Closing flushes through the sink, so its failure flag is read afterwards.
  if (EGifCloseFile(gif, &error) != GIF_OK || sink.failed)
    throw FileError(WriteErrorText(fileName));
  out.Commit();
}

int ExportViewsGif(const GifExportJob& job, const std::string& workDir, uint16_t colorMode,
                   const std::function<void(int)>& progress) {
  CheckSaveTarget(job.FileName);  // before the frames are read and their colours mapped
  auto report = [&](int p) {
    if (progress) progress(p);
  };
  report(0);
  auto viewName = [&](int n) {
    // Outside RGB mode the display copies of the views are read.
    return colorMode == kModeRgb ? ViewFile(workDir, n) : ViewDisplayFile(workDir, n);
  };
  std::vector<Bitmap> frames;
  GifFrameSize size;
  for (int n = 1; n <= kViewCount; ++n) {
    const Bitmap view = AsRgb24(LoadBmp(viewName(n)), viewName(n));
    // The first view fixes the frame size, and every later view is stretched to it.
    if (n == 1) {
      size = GifFrameSizeFor(view.Width(), view.Height(), job.MaxWidth);
      report(10);
    }
    frames.push_back(Stretched(view, size));
  }
  // Views 1..7, then 7..1.
  std::vector<int> order;
  for (int v = 1; v <= kViewCount; ++v) order.push_back(v - 1);
  for (int v = kViewCount; v >= 1; --v) order.push_back(v - 1);
  SaveAnimatedGif(frames, order, job.Delay, job.FileName, [&](int i) {
    // The first pass through the views moves progress from 10 towards 55, and the second from 55
    // towards 100.
    if (i < kViewCount)
      report(static_cast<int>(RoundDiv((i + 1) * 45, 7)) + 10);
    else
      report(static_cast<int>(RoundDiv((i + 1 - kViewCount) * 45, 7)) + 55);
  });
  // Progress goes back to 0 when the export is done.
  report(0);
  return 0;
}

std::vector<std::pair<int, int>> Yd3dGridWalk(int gx, int gy) {
  // Walks the grid's border once: from (1, 1) along row 1, down column gx, back along row gy and
  // up column 1, stopping before the start. Example: gx = 3, gy = 2 gives (1,1), (2,1), (3,1),
  // (3,2), (2,2), (1,2).
  std::vector<std::pair<int, int>> walk = {{1, 1}};
  for (int x = 2; x <= gx; ++x) walk.push_back({x, 1});
  for (int y = 2; y <= gy; ++y) walk.push_back({gx, y});
  for (int x = gx - 1; x >= 1; --x) walk.push_back({x, gy});
  for (int y = gy - 1; y >= 2; --y) walk.push_back({1, y});
  return walk;
}

int ExportYd3dGif(const GifExportJob& job, const std::string& gridDir, int gridX, int gridY,
                  const std::function<void(int)>& progress) {
  CheckSaveTarget(job.FileName);
  auto report = [&](int p) {
    if (progress) progress(p);
  };
  report(0);
  std::vector<Bitmap> frames;
  GifFrameSize size;
  for (const auto& [x, y] : Yd3dGridWalk(gridX, gridY)) {
    // Names look like x001y002.gjs.
    const std::string name = gridDir + "x" + Three(x) + "y" + Three(y) + ".gjs";
    Bitmap picture;
    if (!LoadTiffAsBitmap(name, picture))
      throw FormatError("\"" + name + "\" is compressed and cannot be read.");
    const Bitmap rgb = AsRgb24(std::move(picture), name);
    if (frames.empty()) {
      size = GifFrameSizeFor(rgb.Width(), rgb.Height(), job.MaxWidth);
      report(10);
    }
    frames.push_back(Stretched(rgb, size));
  }
  std::vector<int> order;
  for (size_t i = 0; i < frames.size(); ++i) order.push_back(static_cast<int>(i));
  // No progress is reported between frames here.
  SaveAnimatedGif(frames, order, job.Delay, job.FileName);
  report(0);
  return 0;
}

}  // namespace lentora
