#include "output/interlacer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "output/plain_tiff.h"
#include "platform/binary_io.h"
#include "platform/bitmap.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "shared/layer.h"
#include "synthesis/parallel_rows.h"

namespace lentora {
namespace {

using i128 = __int128;

// Pixels per set of seven bands.
constexpr int64_t kBandPixels = 1'000'000;
// Pixels below which a piece of rows is woven on one thread.
constexpr int64_t kParallelPixels = 1 << 18;
// Rows computed between two writes: about this many bytes of output.
constexpr int64_t kBatchBytes = int64_t{1024} << 10;
// Bytes written between two starts of write-back: the disk starts on the picture while it is
// still being woven, so the sync at the end finds little left to write.
constexpr uint64_t kWriteBackBytes = uint64_t{2} << 20;

i128 RoundDivWide(i128 a, i128 b) {
  i128 q = a / b;
  i128 r = a % b;
  if (r < 0) {
    r += b;
    --q;
  }
  if (2 * r > b || (2 * r == b && (q & 1))) ++q;
  return q;
}

int64_t RoundDiv128(i128 a, i128 b) {
  return static_cast<int64_t>(RoundDivWide(a, b));
}

// A positive 128-bit figure in decimal, every digit of it.
std::string Figure(i128 v) {
  std::string s;
  do {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v > 0);
  return s;
}

void Refuse(const std::string& text) {
  throw PlatformError(text);
}

// One background thread that runs one job at a time: Post waits for the previous job, Wait for
// the last one. An error of a job is raised again by the next Post or Wait.
class SerialWorker {
 public:
  SerialWorker() : thread_([this] { Loop(); }) {}
  ~SerialWorker() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  void Post(std::function<void()> job) {
    Wait();
    {
      std::lock_guard<std::mutex> lock(m_);
      job_ = std::move(job);
      busy_ = true;
    }
    cv_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [this] { return !busy_; });
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      cv_.wait(lock, [this] { return stop_ || busy_; });
      if (busy_) {
        std::function<void()> job = std::move(job_);
        lock.unlock();
        std::exception_ptr error;
        try {
          job();
        } catch (...) {
          error = std::current_exception();
        }
        lock.lock();
        error_ = error;
        busy_ = false;
        cv_.notify_all();
      } else if (stop_) {
        return;
      }
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::function<void()> job_;
  std::exception_ptr error_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

// A buffer whose bytes are not cleared first: every byte is written before it is read.
struct RawBuffer {
  explicit RawBuffer(size_t n = 0) : data(n ? new uint8_t[n] : nullptr) {}
  std::unique_ptr<uint8_t[]> data;
};

// The per-column state the row loop works on, packed so that one load brings all of it.
struct Column {
  uint32_t Offset;  // byte offset of the sampled view column within a view row
  uint16_t Frac;    // thousandths
  uint16_t Acc;     // the accumulator, starts at 0
  uint8_t View;     // this column's list item
  uint8_t Next;     // the next column's list item
};
using ColumnState = std::vector<Column>;

// Fills output columns [x0, x1) of `rows` consecutive output rows. src holds, for each row, the
// start of the sampled view row in the band buffer of each of the seven list items.
template <int S, bool Ink>
void WeaveColumns(ColumnState& c, int32_t x0, int32_t x1, int rows, const uint8_t* const* src,
                  uint8_t* out, size_t outStride) {
  Column* col = c.data();
  for (int j = 0; j < rows; ++j) {
    const uint8_t* const* rowSrc = src + j * kInterlaceViews;
    uint8_t* o = out + j * outStride + static_cast<size_t>(x0) * S;
    for (int32_t x = x0; x < x1; ++x, o += S) {
      Column& k = col[x];
      const unsigned a = k.Acc + k.Frac;
      const bool next = a > 999;
      k.Acc = static_cast<uint16_t>(next ? a - 1000 : a);
      const uint8_t* p = rowSrc[next ? k.Next : k.View] + k.Offset;
      if constexpr (Ink) {
        for (int i = 0; i < S; ++i) o[i] = static_cast<uint8_t>(255 - p[i]);
      } else {
        std::memcpy(o, p, S);
      }
    }
  }
}

using WeaveFn = void (*)(ColumnState&, int32_t, int32_t, int, const uint8_t* const*, uint8_t*,
                         size_t);

WeaveFn WeaveFor(int s) {
  switch (s) {
    case 1:
      return WeaveColumns<1, false>;
    case 3:
      return WeaveColumns<3, false>;
    default:
      return WeaveColumns<4, true>;
  }
}

// Replacing an earlier picture drops its last name, and the system frees its pages and blocks
// in the rename that does it: about 0.2 s for a picture of 600 MB, waited for at the very end of
// the export. Holding the old file (not opened for reading or writing, only held) across the
// rename moves that work to the close, which a thread of its own makes afterwards. Where the
// output's name is a link, the save replaces the file it leads to, and that is the one held.
class ReplacedFile {
 public:
  explicit ReplacedFile(const std::string& path) : fd_(::open(path.c_str(), O_PATH | O_CLOEXEC)) {}
  ~ReplacedFile() {
    if (fd_ < 0) return;
    const int fd = fd_;
    try {
      std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
      ::close(fd);
    }
  }
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

 private:
  int fd_;
};

using BandReader = uint64_t (*)(const ViewFileLayout&, int32_t, uint8_t*, int32_t);

// Reads and checks the seven view files' directories; every view must be a whole, uncompressed
// file of the expected sample count, and all of the same width.
std::vector<ViewFileLayout> ScanViews(const std::vector<std::string>& views, int s,
                                      const InterlaceCallbacks& cb) {
  if (views.size() < kInterlaceViews)
    Refuse("The interlaced picture needs " + std::to_string(kInterlaceViews) +
           " view files; only " + std::to_string(views.size()) + " were given.");
  std::vector<ViewFileLayout> r(kInterlaceViews);
  for (int i = 0; i < kInterlaceViews; ++i) {
    const std::string& name = views[i];
    const TiffInfo t = ReadTiffInfo(name);
    r[i] = ViewFileLayout{name, t.Width, t.Height, t.DataOffset};
    if (t.Width <= 0 || t.Height <= 0)
      Refuse("The view file \"" + name + "\" holds an empty picture.");
    if (t.Compression != 1 || t.Samples != s)
      Refuse("The view file \"" + name + "\" is not a view of this document's colour mode.");
    if (t.Width != r[0].Width)
      Refuse("The view files do not all have the same width (\"" + name + "\").");
    const uint64_t need = uint64_t{t.DataOffset} + uint64_t{static_cast<uint32_t>(t.Width)} *
                                                       static_cast<uint32_t>(t.Height) * s;
    FileReader in(name);
    if (in.Size() < need) Refuse("The view file \"" + name + "\" is damaged or incomplete.");
    if (cb.Progress) cb.Progress(static_cast<int>(RoundDiv((i + 1) * 20, 7)));
  }
  return r;
}

int ThreadCount(int requested, int32_t w) {
  int n = requested > 0 ? requested : WorkerThreadCount();
  n = std::clamp(n, 1, 4);
  // Narrow outputs are not worth splitting.
  return std::max(1, std::min(n, static_cast<int>(w / 256)));
}

// The first output row whose view row lies beyond the given band (H when there is none).
int32_t FirstRowAfterBand(const InterlaceGeometry& g, int32_t band) {
  const i128 limit = static_cast<i128>(band + 1) * g.Band * kRatioOne;
  int64_t y = static_cast<int64_t>((limit + g.RowStep - 1) / g.RowStep);
  y = std::clamp<int64_t>(y, 0, g.H);
  while (y > 0 && InterlaceSourceRow(g, static_cast<int32_t>(y - 1)) / g.Band > band) --y;
  while (y < g.H && InterlaceSourceRow(g, static_cast<int32_t>(y)) / g.Band <= band) ++y;
  return static_cast<int32_t>(y);
}

}  // namespace

InterlaceGeometry ComputeInterlaceGeometry(int32_t minW, int32_t minH,
                                           const InterlacePrint& print) {
  const Fixed dpi = print.Dpi, lpi = print.Lpi, widthIn = print.WidthIn, heightIn = print.HeightIn;
  const uint8_t vCompress = print.VCompress;
  if (minW <= 0 || minH <= 0) Refuse("The views are empty (0 pixels wide or high).");
  if (dpi <= 0) Refuse("The output resolution (DPI) must be greater than 0.");
  if (lpi <= 0) Refuse("The LPI must be greater than 0.");
  if (vCompress == 0) Refuse("The vertical compression must be at least 1.");
  if (widthIn <= 0 || heightIn <= 0) Refuse("The output width and height must be greater than 0.");
  InterlaceGeometry g;
  g.MinW = minW;
  g.MinH = minH;
  // Every figure stays in 128 bits until it is known to fit: a print of absurd size must be
  // refused with its true size, never wrapped into one that looks possible.
  const i128 lenses = RoundDivWide(static_cast<i128>(widthIn) * lpi, i128{kFixedOne} * kFixedOne);
  if (lenses > std::numeric_limits<int64_t>::max())
    Refuse("The output picture is too large (" + Figure(lenses) + " lenses across).");
  g.Lenses = static_cast<int64_t>(lenses);
  const i128 w = RoundDivWide(lenses * dpi, lpi);
  const i128 h = static_cast<i128>(heightIn) * dpi / (i128{kFixedOne} * kFixedOne * vCompress);
  if (w <= 0 || h <= 0)
    Refuse("The output picture would be empty: it is less than one lens wide or one row high.");
  if (w > kMaxBitmapSide || h > kMaxBitmapSide)
    Refuse("The output picture is too large (" + Figure(w) + " x " + Figure(h) + " pixels).");
  g.W = static_cast<int32_t>(w);
  g.H = static_cast<int32_t>(h);
  g.Band = static_cast<int32_t>(std::max<int64_t>(1, kBandPixels / (int64_t{7} * minW)));
  if (minH < g.Band) g.Band = minH;
  g.RowStep = RoundDiv128(static_cast<i128>(minH) * kRatioOne, g.H);
  g.ColStep = RoundDiv128(static_cast<i128>(minW) * kRatioOne, g.W);
  const i128 viewStep = RoundDivWide(static_cast<i128>(kInterlaceViews) * lpi * kRatioOne, dpi);
  if (viewStep > std::numeric_limits<int64_t>::max())
    Refuse("The LPI is too large for the output resolution (" + Figure(viewStep / kRatioOne) +
           " views per output column).");
  g.ViewStep = static_cast<int64_t>(viewStep);
  g.YRes = RoundDiv(dpi, vCompress);
  return g;
}

InterlaceColumns BuildInterlaceColumns(const InterlaceGeometry& g) {
  InterlaceColumns c;
  c.View.resize(static_cast<size_t>(g.W) + 1);
  c.Frac.resize(g.W);
  c.SourceX.resize(g.W);
  for (int32_t x = 0; x < g.W; ++x) {
    const i128 p = static_cast<i128>(x) * g.ViewStep;
    c.View[x] = static_cast<uint8_t>((p / kRatioOne) % kInterlaceViews);
    c.Frac[x] = static_cast<uint16_t>(RoundDiv(static_cast<int64_t>(p % kRatioOne), 10000));
    // The rounding of ColStep can carry the last columns one past the view's last column.
    const int64_t sx = static_cast<int64_t>(static_cast<i128>(x) * g.ColStep / kRatioOne);
    c.SourceX[x] = static_cast<int32_t>(std::min<int64_t>(sx, g.MinW - 1));
  }
  c.View[g.W] = kInterlaceViews - 1;
  return c;
}

int32_t InterlaceSourceRow(const InterlaceGeometry& g, int32_t y) {
  const int64_t sy = static_cast<int64_t>(static_cast<i128>(y) * g.RowStep / kRatioOne);
  return static_cast<int32_t>(std::min<int64_t>(sy, g.MinH - 1));
}

void InterlaceViewsToTiff(const InterlaceJob& job, const InterlaceCallbacks& cb) {
  const std::vector<std::string>& views = job.Views;
  const std::string& outFile = job.OutFile;
  const Fixed dpi = job.Print.Dpi;
  const uint16_t psdMode = job.PsdMode;
  const int threads = job.Threads;
  const int s = psdMode == 1 ? 1 : psdMode == 3 ? 3 : 4;
  const BandReader readBand = s == 1 ? ReadTiffBand8 : s == 3 ? ReadTiffBand24 : ReadTiffBand32;

  // The seven views' layouts, and the output's geometry from the smallest of them.
  const std::vector<ViewFileLayout> r = ScanViews(views, s, cb);
  int32_t minW = 300000, minH = 300000;
  for (const ViewFileLayout& v : r) {
    minW = std::min(minW, v.Width);
    minH = std::min(minH, v.Height);
  }
  const InterlaceGeometry g = ComputeInterlaceGeometry(minW, minH, job.Print);
  const uint64_t outBytes = uint64_t{static_cast<uint32_t>(g.W)} * g.H * s;
  if (outBytes + PlainTiffDataOffset(s) > UINT32_MAX)
    Refuse("The output picture is too large for a TIFF file (more than 4 GB).");
  const uint64_t viewRowBytes = uint64_t{static_cast<uint32_t>(g.MinW)} * s;
  const uint64_t bandBytes = viewRowBytes * g.Band;
  if (bandBytes * kInterlaceViews > static_cast<uint64_t>(kMaxBitmapBytes))
    Refuse("The views are too wide to be interlaced.");

  // For every output column: where it reads in its view, its blend fraction and its two views.
  ColumnState cols(g.W);
  {
    const InterlaceColumns c = BuildInterlaceColumns(g);
    for (int32_t x = 0; x < g.W; ++x)
      cols[x] =
          Column{static_cast<uint32_t>(c.SourceX[x]) * s, c.Frac[x], 0, c.View[x], c.View[x + 1]};
  }

  // The TIFF header goes first; the rows follow it in one stream.
  FileWriter out(outFile, true);
  WriteTiffHeader(out, static_cast<uint16_t>(s), g.W, g.H, dpi, g.YRes);
  if (cb.Progress) cb.Progress(25);
  if (cb.PumpMessages) cb.PumpMessages();

  // Two sets of seven band buffers: the next band is read while the current one is woven.
  RawBuffer bandSets[2][kInterlaceViews];
  for (auto& set : bandSets)
    for (auto& buf : set) buf = RawBuffer(bandBytes);
  auto loadBand = [&](int set, int32_t band) {
    for (int i = 0; i < kInterlaceViews; ++i)
      readBand(r[i], band, bandSets[set][i].data.get(), g.Band);
  };
  const size_t outRowBytes = static_cast<size_t>(g.W) * s;
  const int32_t batchRows =
      static_cast<int32_t>(std::clamp<int64_t>(kBatchBytes / outRowBytes, 1, g.H));
  // Two batch buffers: one is written while the next is woven.
  RawBuffer batches[2] = {RawBuffer(outRowBytes * batchRows), RawBuffer(outRowBytes * batchRows)};
  std::vector<const uint8_t*> src(static_cast<size_t>(batchRows) * kInterlaceViews);

  const int columnParts = ThreadCount(threads, g.W);
  const WeaveFn weave = WeaveFor(s);
  int lastProgress = 25;
  SerialWorker writer, reader;

  // The rows, band by band (bands only ever forward). Rows gather in a batch, which is written
  // when full while the next one fills; a batch may span several bands.
  int set = 0;
  int32_t band = InterlaceSourceRow(g, 0) / g.Band;
  loadBand(set, band);
  int k = 0;
  int32_t filled = 0;
  uint64_t writeBackFrom = out.Tell();
  auto flush = [&] {
    uint8_t* batch = batches[k].data.get();
    const size_t bytes = outRowBytes * static_cast<size_t>(filled);
    writer.Post([&out, &writeBackFrom, batch, bytes] {
      out.Write(batch, bytes);
      if (out.Tell() - writeBackFrom >= kWriteBackBytes) {
        out.StartWriteBack(writeBackFrom, out.Tell());
        writeBackFrom = out.Tell();
      }
    });
    k ^= 1;
    filled = 0;
  };
  for (int32_t y0 = 0; y0 < g.H;) {
    const int32_t yEnd = FirstRowAfterBand(g, band);
    int32_t nextBand = band;
    if (yEnd < g.H) {
      nextBand = InterlaceSourceRow(g, yEnd) / g.Band;
      reader.Post([&loadBand, set, nextBand] { loadBand(set ^ 1, nextBand); });
    }
    while (y0 < yEnd) {
      const int32_t rows = std::min(batchRows - filled, yEnd - y0);
      for (int32_t j = 0; j < rows; ++j) {
        const size_t rowAt =
            static_cast<size_t>(InterlaceSourceRow(g, y0 + j) % g.Band) * viewRowBytes;
        for (int i = 0; i < kInterlaceViews; ++i)
          src[static_cast<size_t>(j) * kInterlaceViews + i] = bandSets[set][i].data.get() + rowAt;
      }
      uint8_t* at = batches[k].data.get() + outRowBytes * static_cast<size_t>(filled);
      // Small pieces are woven here: waking the workers would cost more than it saves.
      const int parts = threads > 0 || int64_t{rows} * g.W >= kParallelPixels ? columnParts : 1;
      auto part = [&](int p) {
        const int32_t x0 = static_cast<int32_t>(int64_t{g.W} * p / parts);
        const int32_t x1 = static_cast<int32_t>(int64_t{g.W} * (p + 1) / parts);
        weave(cols, x0, x1, rows, src.data(), at, outRowBytes);
      };
      if (parts == 1)
        part(0);
      else
        ParallelRows(
            0, parts,
            [&](int first, int last) {
              for (int p = first; p < last; ++p) part(p);
            },
            1);
      filled += rows;
      if (filled == batchRows) flush();
      for (int32_t y = y0; y < y0 + rows; ++y) {
        const int p = static_cast<int>(RoundDiv(int64_t{y} * 73, g.H)) + 25;
        if (p != lastProgress && cb.Progress) cb.Progress(p);
        lastProgress = p;
      }
      y0 += rows;
    }
    reader.Wait();
    band = nextBand;
    set ^= 1;
  }
  if (filled > 0) flush();
  writer.Wait();

  // The picture is synced and renamed into place; progress ends at 100.
  if (cb.PumpMessages) cb.PumpMessages();
  {
    const ReplacedFile replaced(outFile);
    out.Commit();
  }
  if (cb.Progress) cb.Progress(100);
  if (cb.PumpMessages) cb.PumpMessages();
  if (cb.Progress) cb.Progress(0);
}

}  // namespace lentora
