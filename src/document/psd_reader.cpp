#include "document/psd_reader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <tmmintrin.h>
#define LENTORA_SSSE3_ROWS 1
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "document/bmp_band_writer.h"
#include "document/channel_rows.h"
#include "document/psd_structure.h"
#include "platform/binary_io.h"
#include "platform/bitmap.h"
#include "platform/errors.h"
#include "platform/plain_text.h"
#include "platform/rounding.h"
#include "shared/color_mode.h"
#include "shared/layer_previews.h"
#include "shared/layer_rows.h"
#include "shared/work_files.h"

namespace lentora {
namespace {

// Rows decoded at a time: small enough to be still in the cache when they are written to the
// work files and sampled for the previews, large enough for few system calls.
constexpr size_t kBandBytes = size_t{1} << 20;
// Layers read at the same time: decoding one layer overlaps writing another's work files.
constexpr size_t kImportThreads = 2;

// Four bytes in memory order as one 32-bit value.
inline uint32_t Bytes4(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
  if constexpr (std::endian::native == std::endian::little)
    return b0 | b1 << 8 | b2 << 16 | b3 << 24;
  else
    return b0 << 24 | b1 << 16 | b2 << 8 | b3;
}

#if defined(__SSE2__)
// Four pixels of four bytes (the fourth zero) packed to twelve bytes, followed by four zeros.
inline __m128i Pack4Of3(__m128i p) {
  // In each half: the first pixel stays, the second moves down a byte.
  const __m128i halves =
      _mm_or_si128(_mm_and_si128(p, _mm_set1_epi64x(0xFFFFFF)),
                   _mm_and_si128(_mm_srli_epi64(p, 8), _mm_set1_epi64x(0xFFFFFF000000)));
  // The upper half's six bytes follow the lower half's.
  return _mm_or_si128(_mm_move_epi64(halves), _mm_slli_si128(_mm_srli_si128(halves, 8), 6));
}
#endif

#if defined(LENTORA_SSSE3_ROWS)
// Byte j of the three 16-byte blocks that hold sixteen pixels of three bytes is byte j / 3 of
// channel j % 3: for each block and channel, the channel byte that goes to each place (or none).
struct Interleave3 {
  alignas(16) uint8_t select[3][3][16];
  constexpr Interleave3() : select() {
    for (int block = 0; block < 3; ++block)
      for (int c = 0; c < 3; ++c)
        for (int j = 0; j < 16; ++j) {
          const int at = 16 * block + j;
          select[block][c][j] = at % 3 == c ? uint8_t(at / 3) : uint8_t{0x80};
        }
  }
};
constexpr Interleave3 kInterleave3;

// One 16-byte block of interleaved pixels from sixteen bytes of each channel.
__attribute__((target("ssse3"))) inline __m128i Block3(__m128i b, __m128i g, __m128i r, int block) {
  const auto* select = kInterleave3.select[block];
  return _mm_or_si128(
      _mm_or_si128(
          _mm_shuffle_epi8(b, _mm_load_si128(reinterpret_cast<const __m128i*>(select[0]))),
          _mm_shuffle_epi8(g, _mm_load_si128(reinterpret_cast<const __m128i*>(select[1])))),
      _mm_shuffle_epi8(r, _mm_load_si128(reinterpret_cast<const __m128i*>(select[2]))));
}

// Sixteen pixels at a time by byte shuffles, on processors that have them; returns the pixels
// stored.
__attribute__((target("ssse3"))) int PutRow3Shuffled(uint8_t* __restrict d,
                                                     const uint8_t* __restrict r0,
                                                     const uint8_t* __restrict r1,
                                                     const uint8_t* __restrict r2, int w) {
  int x = 0;
  for (; x + 16 <= w; x += 16, d += 48) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + x));
    const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + x));
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r2 + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), Block3(b, g, r, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), Block3(b, g, r, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), Block3(b, g, r, 2));
  }
  return x;
}
#endif

// A picture row from one row of each colour channel. The rows never overlap the picture, which
// lets the compiler keep the loops tight.
void PutRow3(uint8_t* __restrict d, const uint8_t* __restrict r0, const uint8_t* __restrict r1,
             const uint8_t* __restrict r2, int w) {
  int x = 0;
#if defined(LENTORA_SSSE3_ROWS)
  static const bool shuffles = __builtin_cpu_supports("ssse3");
  if (shuffles) {
    x = PutRow3Shuffled(d, r0, r1, r2, w);
    d += 3 * x;
  }
#endif
#if defined(__SSE2__)
  // Sixteen pixels at a time. Each store writes four bytes more than its four pixels; the next
  // store, or the pixels after the block (at least two are left), overwrites them.
  const __m128i zero = _mm_setzero_si128();
  for (; x + 18 <= w; x += 16, d += 48) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + x));
    const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + x));
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r2 + x));
    const __m128i bgLow = _mm_unpacklo_epi8(b, g), bgHigh = _mm_unpackhi_epi8(b, g);
    const __m128i rLow = _mm_unpacklo_epi8(r, zero), rHigh = _mm_unpackhi_epi8(r, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), Pack4Of3(_mm_unpacklo_epi16(bgLow, rLow)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 12), Pack4Of3(_mm_unpackhi_epi16(bgLow, rLow)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 24),
                     Pack4Of3(_mm_unpacklo_epi16(bgHigh, rHigh)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 36),
                     Pack4Of3(_mm_unpackhi_epi16(bgHigh, rHigh)));
  }
#endif
  // Four bytes stored per pixel, the fourth overwritten by the next pixel: one store instead of
  // three. The last pixel is stored byte by byte so that nothing is written past the row.
  for (; x + 1 < w; ++x, d += 3) {
    const uint32_t v = Bytes4(r0[x], r1[x], r2[x], 0);
    std::memcpy(d, &v, 4);
  }
  if (x < w) {
    d[0] = r0[x];
    d[1] = r1[x];
    d[2] = r2[x];
  }
}

void PutRow4(uint8_t* __restrict d, const uint8_t* __restrict r0, const uint8_t* __restrict r1,
             const uint8_t* __restrict r2, const uint8_t* __restrict r3, int w) {
  int x = 0;
#if defined(__SSE2__)
  for (; x + 16 <= w; x += 16, d += 64) {
    const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + x));
    const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + x));
    const __m128i c2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r2 + x));
    const __m128i c3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r3 + x));
    const __m128i low01 = _mm_unpacklo_epi8(c0, c1), high01 = _mm_unpackhi_epi8(c0, c1);
    const __m128i low23 = _mm_unpacklo_epi8(c2, c3), high23 = _mm_unpackhi_epi8(c2, c3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi16(low01, low23));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_unpackhi_epi16(low01, low23));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), _mm_unpacklo_epi16(high01, high23));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 48), _mm_unpackhi_epi16(high01, high23));
  }
#endif
  for (; x < w; ++x, d += 4) {
    const uint32_t v = Bytes4(r0[x], r1[x], r2[x], r3[x]);
    std::memcpy(d, &v, 4);
  }
}

// Where colour channel c goes in a pixel: grey in byte 0, RGB stored blue, green, red, CMYK in
// file order.
int ByteIndexOf(uint16_t mode, int c) {
  return mode == kModeRgb ? 2 - c : c;
}

// Where decoded rows go: rows of width pixels, stride bytes apart (padded to a multiple of 4
// bytes, as in a Bitmap and a BMP file; the padding is zeroed with the row).
struct RowsOut {
  uint8_t* top = nullptr;
  size_t stride = 0;
  int width = 0, height = 0, bytesPerPixel = 0;

  static RowsOut Of(Bitmap& b) {
    return {b.Bits(), b.Stride(), b.Width(), b.Height(), b.BytesPerPixel()};
  }
  uint8_t* Row(int y) const { return top + stride * size_t(y); }
  // The rows from row y on.
  RowsOut From(int y) const { return {Row(y), stride, width, height - y, bytesPerPixel}; }
  void ZeroPadding(int y) const {
    const size_t used = size_t(width) * size_t(bytesPerPixel);
    std::memset(Row(y) + used, 0, stride - used);
  }
};

// The rows of a band in memory that is kept from layer to layer (and whose pages the next
// import takes over): grown when a band needs more.
class BandRows {
 public:
  // Rows of this size and format; their bytes are undefined until written.
  RowsOut Shape(int width, int height, PixelFormat format) {
    const size_t stride = Bitmap::StrideFor(width, format);
    uint8_t* top = nullptr;
    try {
      top = bytes_.Reserve(stride * size_t(height));
    } catch (const std::bad_alloc&) {
      throw PlatformError("Not enough memory for a picture of " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels.");
    }
    return {top, stride, width, height, lentora::BytesPerPixel(format)};
  }

 private:
  ScratchBytes bytes_;
};

// The working memory of an import, kept from layer to layer.
struct ImportBuffers {
  BandRows picture, alpha;     // a band of the layer's picture and alpha
  ChannelBuffers channels[5];  // the colour channels by pixel byte, then the transparency
  std::vector<uint8_t> zeros;  // the row of a missing colour channel; only ever grown
  std::vector<int> columns;    // the columns a preview samples
};

// The rows [first, first + n) of layer i, decoded a row of every channel at a time.
class LayerDecoder {
 public:
  LayerDecoder(const FileReader& in, const PsdStructure& s, size_t i, int first, ImportBuffers& b)
      : width_(s.layers[i].Width) {
    const Layer& l = s.layers[i];
    const ChannelRoles& roles = s.roles[i];
    if (b.zeros.size() < size_t(width_)) b.zeros.resize(size_t(width_));
    zeros_ = b.zeros.data();
    for (int c = 0; c < ColourChannelCount(s.colorMode); ++c) {
      const int at = ByteIndexOf(s.colorMode, c);
      if (roles.colour[c] >= 0)
        colour_[at].emplace(in, s.channels[i][size_t(roles.colour[c])], l.Width, l.Height, first,
                            b.channels[at]);
    }
    if (roles.alpha >= 0)
      transparency_.emplace(in, s.channels[i][size_t(roles.alpha)], l.Width, l.Height, first,
                            b.channels[4]);
  }

  // The next picture.height rows into picture and alpha.
  void Decode(const RowsOut& picture, const RowsOut& alpha) {
    const size_t w = size_t(width_);
    for (int y = 0; y < picture.height; ++y) {
      uint8_t* d = picture.Row(y);
      switch (picture.bytesPerPixel) {
        case 1:
          if (colour_[0])
            colour_[0]->NextInto(d);
          else
            std::memset(d, 0, w);
          break;
        case 3:
          PutRow3(d, RowOf(0), RowOf(1), RowOf(2), width_);
          break;
        case 4:
          PutRow4(d, RowOf(0), RowOf(1), RowOf(2), RowOf(3), width_);
          break;
      }
      picture.ZeroPadding(y);
      // A layer without transparency is opaque.
      if (transparency_)
        transparency_->NextInto(alpha.Row(y));
      else
        std::memset(alpha.Row(y), 255, w);
      alpha.ZeroPadding(y);
    }
  }

 private:
  const uint8_t* RowOf(int k) { return colour_[k] ? colour_[k]->Next() : zeros_; }

  int width_;
  const uint8_t* zeros_;
  std::optional<ChannelRows> colour_[4];
  std::optional<ChannelRows> transparency_;
};

// A preview made a band of full-size rows at a time by nearest-neighbour sampling, as
// StretchNearestRows (platform/bitmap.h) makes it from the whole picture: preview row y takes
// the layer row under its centre, its columns likewise.
class PreviewSampler {
 public:
  // The preview holds rows [shownFirst, shownFirst + height) of the layer's previewRows preview
  // rows; the bands come from rows [keptFirst, ...) of its layerRows rows.
  PreviewSampler(int layerWidth, int64_t layerRows, int64_t keptFirst, int64_t shownFirst,
                 int64_t previewRows, int previewWidth, std::vector<int>& columns)
      : layerRows_(layerRows),
        keptFirst_(keptFirst),
        shownFirst_(shownFirst),
        previewRows_(previewRows),
        columns_(columns) {
    const int64_t sw = layerWidth, dw = previewWidth;
    columns.resize(size_t(dw));
    for (int64_t x = 0; x < dw; ++x) columns[size_t(x)] = int(((2 * x + 1) * sw) / (2 * dw));
  }

  // Samples the preview rows that fall on the band of kept rows [first, first + band height);
  // k tells the preview of the picture (0) from that of the alpha (1).
  void Band(const RowsOut& band, int first, Bitmap& preview, int k) {
    const int bpp = preview.BytesPerPixel();
    const int64_t sw = band.width, dw = preview.Width();
    const int* sx = columns_.data();
    for (int& y = next_[k]; y < preview.Height(); ++y) {
      const int64_t sy = SourceRow(y) - first;
      if (sy >= band.height) break;
      if (sy < 0) throw PlatformError("Stretch outside the source rows.");
      const uint8_t* s = band.Row(int(sy));
      uint8_t* d = preview.ScanLine(y);
      switch (bpp) {
        case 1:
          for (int64_t x = 0; x < dw; ++x) d[x] = s[sx[x]];
          break;
        case 3: {
          // Four bytes moved per pixel, the fourth overwritten by the next pixel. In a preview
          // no wider than its layer every sampled column but the last has a pixel after it in
          // the row. The last pixel is moved byte by byte.
          int64_t x = 0;
          for (; x + 1 < dw && dw <= sw; ++x) {
            uint32_t v;
            std::memcpy(&v, s + 3 * sx[x], 4);
            std::memcpy(d + 3 * x, &v, 4);
          }
          for (; x < dw; ++x) std::memcpy(d + 3 * x, s + 3 * sx[x], 3);
          break;
        }
        case 4:
          for (int64_t x = 0; x < dw; ++x) std::memcpy(d + 4 * x, s + 4 * sx[x], 4);
          break;
      }
      const size_t used = size_t(dw) * size_t(bpp);
      std::memset(d + used, 0, preview.Stride() - used);
    }
  }

  // Raises the stretch's error when a preview row lies past the kept rows.
  void Finish(const Bitmap& preview) const {
    if (next_[0] < preview.Height()) throw PlatformError("Stretch outside the source rows.");
  }

 private:
  int64_t SourceRow(int y) const {
    return NearestSourceRow(shownFirst_ + y, layerRows_, previewRows_) - keptFirst_;
  }

  int64_t layerRows_, keptFirst_, shownFirst_, previewRows_;
  std::vector<int>& columns_;
  int next_[2] = {0, 0};  // the next preview row of the picture and of the alpha
};

// Decodes the rows of layer i that can show (see shared/layer_rows.h) a band at a time, writes
// each band to the work files and samples the previews from it while it is still in the cache.
void ReadLayer(const FileReader& in, const PsdStructure& s, size_t i, Fixed scale,
               int32_t previewHeight, const std::string& workDir, ImportBuffers& b, Bitmap& preview,
               Bitmap& previewAlpha) {
  const Layer& l = s.layers[i];
  const PixelFormat format = FormatForMode(s.colorMode);
  const RowSpan kept = KeptRows(l, s.height, scale, previewHeight);
  const RowSpan shown = ShownPreviewRows(l, scale, previewHeight);
  const int64_t previewRows = PreviewRowsOf(l.Height, scale);
  const int previewWidth = PreviewSide(l.Width, scale);
  // The preview of a layer far wider than the picture is not held: it is read from the work
  // files when it is needed (shared/layer_previews.h).
  const bool held = PreviewHeldInMemory(l.Width, s.width);
  // A layer with rows to show has every row of its previews written below, padding included
  // (decoded or sampled), so their memory need not be cleared first.
  if (!held) {
    preview.Clear();
    previewAlpha.Clear();
  } else if (l.Width > 0 && kept.Count > 0) {
    preview.Reshape(previewWidth, shown.Count, format);
    previewAlpha.Reshape(previewWidth, shown.Count, PixelFormat::Bit8);
  } else {
    preview.Reset(previewWidth, shown.Count, format);
    previewAlpha.Reset(previewWidth, shown.Count, PixelFormat::Bit8);
  }
  const int n = static_cast<int>(i) + 1;
  BmpBandWriter pictureFile(LayerFile(workDir, n), l.Width, kept.Count, format);
  BmpBandWriter alphaFile(LayerAlphaFile(workDir, n), l.Width, kept.Count, PixelFormat::Bit8);
  if (l.Width > 0 && kept.Count > 0) {
    // A preview at full size (pictures up to 1500 pixels wide) samples every kept row and column
    // once: the layer is decoded straight into it.
    const bool previewIsPicture = held && previewWidth == l.Width && previewRows == l.Height &&
                                  shown.First == kept.First && shown.Count == kept.Count;
    const int band =
        int(std::clamp<size_t>(kBandBytes / pictureFile.Stride(), 1, size_t(kept.Count)));
    RowsOut picture, alpha;
    if (!previewIsPicture) {
      picture = b.picture.Shape(l.Width, band, format);
      alpha = b.alpha.Shape(l.Width, band, PixelFormat::Bit8);
    }
    PreviewSampler sampler(l.Width, l.Height, kept.First, shown.First, previewRows, previewWidth,
                           b.columns);
    LayerDecoder decoder(in, s, i, kept.First, b);
    for (int top = 0; top < kept.Count; top += band) {
      const int count = std::min(band, kept.Count - top);
      if (previewIsPicture) {
        picture = RowsOut::Of(preview).From(top);
        alpha = RowsOut::Of(previewAlpha).From(top);
      }
      picture.height = alpha.height = count;
      decoder.Decode(picture, alpha);
      pictureFile.WriteRows(top, count, picture.top, picture.stride);
      alphaFile.WriteRows(top, count, alpha.top, alpha.stride);
      if (held && !previewIsPicture) {
        sampler.Band(picture, top, preview, 0);
        sampler.Band(alpha, top, previewAlpha, 1);
      }
    }
    if (held && !previewIsPicture) sampler.Finish(preview);
  }
  pictureFile.Close();
  alphaFile.Close();
}

// Reads every layer, kImportThreads at a time on worker threads. Each thread reads whole layers
// with buffers of its own, so the work files and previews come out as on one thread; the memory
// held grows with the threads, never with the layers. Every thread reads the one file opened at
// the start, by position: a document replaced under its name meanwhile is never read. Raises the
// error of the first layer that failed, as reading the layers in order would.
void ReadLayers(const FileReader& in, const PsdStructure& s, Fixed scale, int32_t previewHeight,
                const std::string& workDir, std::vector<Bitmap>& bitmaps,
                std::vector<Bitmap>& alphas) {
  const size_t count = s.layers.size();
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::vector<std::exception_ptr> errors(count);
  // Layers are taken in order, so every layer before one that failed has been taken and is
  // finished before the error is raised.
  const auto work = [&] {
    ImportBuffers buffers;
    for (size_t i; !failed && (i = next++) < count;) {
      try {
        ReadLayer(in, s, i, scale, previewHeight, workDir, buffers, bitmaps[i], alphas[i]);
      } catch (...) {
        errors[i] = std::current_exception();
        failed = true;
      }
    }
  };
  const size_t threads =
      std::min<size_t>({count, kImportThreads, std::max(1u, std::thread::hardware_concurrency())});
  std::vector<std::thread> pool;
  for (size_t t = 1; t < threads; ++t) {
    try {
      pool.emplace_back([&] {
        try {
          work();
        } catch (...) {
          // Without buffers of its own the thread takes no more layers; the others read them.
        }
      });
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running share the layers
    }
  }
  work();
  for (std::thread& t : pool) t.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

std::function<void()>& OpenedHook() {
  static std::function<void()> hook;
  return hook;
}

Fixed CentimetresOf(int32_t side, Fixed dpi) {
  return FixedFromReal(static_cast<double>(side) / FixedToReal(dpi) * 2.54);
}

// The window keeps the picture's proportions as width / height in four decimals and divides by
// them: a picture with a side of less than 0.0001 cm, or narrower than 1/20000 of its height,
// has no proportions it can keep.
void CheckProportions(const std::string& path, const PsdStructure& s) {
  const Fixed w = CentimetresOf(s.width, s.dpi), h = CentimetresOf(s.height, s.dpi);
  if (w != 0 && h != 0 && FixedFromReal(FixedToReal(w) / FixedToReal(h)) != 0) return;
  throw FormatError(QuotedPath(path) + " cannot be imported: the picture is " +
                    std::to_string(s.width) + " x " + std::to_string(s.height) + " pixels (" +
                    FixedToText(w) + " x " + FixedToText(h) + " cm at " + FixedToText(s.dpi) +
                    " dpi); a picture narrower than 1/20000 of its height, or with a side below "
                    "0.0001 cm, cannot be imported.");
}

// Rethrows the error being handled so that its message names the document: errors about the
// document and its work files name their file already; running out of memory does not.
[[noreturn]] void NameTheDocument(const std::string& path) {
  try {
    throw;
  } catch (const FileError&) {
    throw;
  } catch (const FormatError&) {
    throw;
  } catch (const PlatformError& e) {
    throw PlatformError(QuotedPath(path) + " cannot be imported: " + e.what());
  } catch (const std::bad_alloc&) {
    throw PlatformError(QuotedPath(path) + " cannot be imported: there is not enough memory.");
  }
}

}  // namespace

Fixed PreviewScaleFor(int32_t imageWidth) {
  if (imageWidth <= kPreviewWidthLimit) return kFixedOne;
  return RoundDiv(int64_t{kReducedPreviewWidth} * kFixedOne, imageWidth);
}

void SetPsdOpenedHookForTests(std::function<void()> hook) {
  OpenedHook() = std::move(hook);
}

int32_t PreviewSide(int32_t side, Fixed scale) {
  return static_cast<int32_t>(Round(static_cast<double>(int64_t{side} * scale) / 10000.0));
}

PsdOutline ReadPsdOutline(const std::string& path) {
  FileReader in(path);
  const PsdStructure s = ReadPsdStructure(in);
  return {static_cast<int>(s.layers.size()), s.width};
}

void ReadPsdFile(const std::string& path, const std::string& workDir, Document& doc) {
  FileReader in(path);
  PsdStructure s = ReadPsdStructure(in);
  CheckProportions(path, s);
  const Fixed scale = PreviewScaleFor(s.width);
  const int32_t previewHeight = PreviewSide(s.height, scale);
  const size_t count = s.layers.size();
  std::vector<Bitmap> bitmaps(count);
  std::vector<Bitmap> alphas(count);
  if (OpenedHook()) OpenedHook()();
  if (IsRenderedMode(s.colorMode)) {
    // A failed import takes its work files with it: the work folder never holds part of one.
    try {
      ReadLayers(in, s, scale, previewHeight, workDir, bitmaps, alphas);
    } catch (...) {
      for (size_t i = 0; i < count; ++i) {
        const int n = static_cast<int>(i) + 1;
        RemoveFile(LayerFile(workDir, n));
        RemoveFile(LayerAlphaFile(workDir, n));
      }
      NameTheDocument(path);
    }
  }

  doc.ImageWidth = s.width;
  doc.ImageHeight = s.height;
  doc.PreviewScale = scale;
  doc.PreviewWidth = s.width <= kPreviewWidthLimit ? s.width : kReducedPreviewWidth;
  doc.PreviewHeight = previewHeight;
  doc.ColorMode = s.colorMode;
  doc.LayerCount = static_cast<uint16_t>(count);
  doc.Layers = std::move(s.layers);
  doc.LayerBitmaps = std::move(bitmaps);
  doc.LayerAlphas = std::move(alphas);
  doc.Dpi = s.dpi;
  doc.WidthCm = CentimetresOf(s.width, s.dpi);
  doc.HeightCm = CentimetresOf(s.height, s.dpi);
}

}  // namespace lentora
