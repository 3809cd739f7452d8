/*
 * Builds one palette from the colours of several pictures and maps pixels to their nearest entry.
 * PaletteBuilder::Add accumulates a pixel count and channel sums per bin, and keeps the exact
 * colour set until more than 256 distinct colours appear. Build returns that exact set, sorted,
 * when it fits, and otherwise median-cut boxes averaged from the bin sums. NearestColour answers
 * each pixel from a per-bin candidate list that is built once per cell on first use. Pixels are
 * read as blue, green, red bytes.
 */
#include "output/colour_palette.h"

#include <algorithm>

#include "platform/errors.h"

namespace lentora {
namespace {

constexpr int kBinBits = 5;
constexpr int kBinSide = 1 << kBinBits;

int BinOf(uint8_t r, uint8_t g, uint8_t b) {
  // Keeps the top 5 bits of each channel with red highest: (255, 0, 8) gives 31 x 1024 + 0 + 1 =
  // 31745.
  return (r >> 3) << (2 * kBinBits) | (g >> 3) << kBinBits | (b >> 3);
}
int Channel(int bin, int c) {
  // Channel 0 is red, 1 green and 2 blue, each in 0..31.
  return (bin >> (kBinBits * (2 - c))) & (kBinSide - 1);
}

uint8_t Mean(uint64_t sum, uint64_t count) {
  // Rounds half up: a sum of 5 over 2 pixels gives 12 / 4 = 3.
  return static_cast<uint8_t>(std::min<uint64_t>(255, (2 * sum + count) / (2 * count)));
}

}  // namespace

PaletteBuilder::PaletteBuilder() : bins_(kBinSide * kBinSide * kBinSide) {}

void PaletteBuilder::Add(const Bitmap& rgb24) {
  if (rgb24.Format() != PixelFormat::Bit24)
    throw PlatformError("Only 24-bit pictures can be reduced to a palette.");
  for (int y = 0; y < rgb24.Height(); ++y) {
    const uint8_t* p = rgb24.ScanLine(y);
    for (int x = 0; x < rgb24.Width(); ++x, p += 3) {
      Bin& bin = bins_[BinOf(p[2], p[1], p[0])];
      ++bin.Count;
      bin.R += p[2];
      bin.G += p[1];
      bin.B += p[0];
      if (!tooMany_) {
        exact_.insert(uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
        // Past 256 distinct colours the exact set is dropped for good, and later pictures no
        // longer fill it.
        if (exact_.size() > 256) {
          tooMany_ = true;
          exact_.clear();
        }
      }
    }
  }
}

std::vector<PaletteColour> PaletteBuilder::Build(int maxColours) const {
  maxColours = std::clamp(maxColours, 1, 256);
  std::vector<PaletteColour> palette;
  // Sorting the packed values orders entries by red, then green, then blue; with no pixels added
  // the palette is one black entry.
  if (!tooMany_ && static_cast<int>(exact_.size()) <= maxColours) {
    std::vector<uint32_t> sorted(exact_.begin(), exact_.end());
    std::sort(sorted.begin(), sorted.end());
    for (uint32_t c : sorted)
      palette.push_back(
          {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
    if (palette.empty()) palette.push_back({});
    return palette;
  }
  // Median cut: split the box with the most pixels times its widest side at its weighted median.
  std::vector<std::vector<int>> boxes(1);
  for (int i = 0; i < static_cast<int>(bins_.size()); ++i)
    if (bins_[i].Count > 0) boxes[0].push_back(i);
  auto widest = [&](const std::vector<int>& box, int& channel) {
    int best = -1;
    for (int c = 0; c < 3; ++c) {
      int lo = kBinSide, hi = -1;
      for (int bin : box) {
        lo = std::min(lo, Channel(bin, c));
        hi = std::max(hi, Channel(bin, c));
      }
      // The strict comparison keeps the first channel among equal ranges.
      if (hi - lo > best) {
        best = hi - lo;
        channel = c;
      }
    }
    return best;
  };
  while (static_cast<int>(boxes.size()) < maxColours) {
    int pick = -1, pickChannel = 0;
    uint64_t pickScore = 0;
    for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
      if (boxes[i].size() < 2) continue;
      int channel = 0;
      const int range = widest(boxes[i], channel);
      uint64_t count = 0;
      for (int bin : boxes[i]) count += bins_[bin].Count;
      const uint64_t score = count * static_cast<uint64_t>(range + 1);
      if (pick < 0 || score > pickScore) {
        pick = i;
        pickScore = score;
        pickChannel = channel;
      }
    }
    // When every box is a single bin, the palette ends with fewer than maxColours entries.
    if (pick < 0) break;
    std::vector<int>& box = boxes[pick];
    // Ties on the channel fall back to the bin index, so the split does not depend on how the sort
    // orders equals.
    std::sort(box.begin(), box.end(), [&](int a, int b) {
      return Channel(a, pickChannel) != Channel(b, pickChannel)
                 ? Channel(a, pickChannel) < Channel(b, pickChannel)
                 : a < b;
    });
    uint64_t total = 0;
    for (int bin : box) total += bins_[bin].Count;
    uint64_t run = 0;
    size_t cut = 1;
    // The cut is the first point where the lower part holds at least half the pixels, and it never
    // takes the last bin, so both parts are non-empty. Example: counts 1, 1, 4 give runs 1 and
    // then 2, both under half of 6, so cut = 2 and the upper box is the last bin.
    for (size_t i = 0; i + 1 < box.size(); ++i) {
      run += bins_[box[i]].Count;
      cut = i + 1;
      if (2 * run >= total) break;
    }
    std::vector<int> upper(box.begin() + static_cast<std::ptrdiff_t>(cut), box.end());
    box.resize(cut);
    boxes.push_back(std::move(upper));
  }
  for (const auto& box : boxes) {
    uint64_t n = 0, r = 0, g = 0, b = 0;
    for (int bin : box) {
      n += bins_[bin].Count;
      r += bins_[bin].R;
      g += bins_[bin].G;
      b += bins_[bin].B;
    }
    if (n > 0) palette.push_back({Mean(r, n), Mean(g, n), Mean(b, n)});
  }
  if (palette.empty()) palette.push_back({});
  return palette;
}

NearestColour::NearestColour(std::vector<PaletteColour> palette)
    : palette_(std::move(palette)),
      candidates_(kBinSide * kBinSide * kBinSide),
      ready_(kBinSide * kBinSide * kBinSide, false) {
  if (palette_.empty() || palette_.size() > 256)
    throw PlatformError("A palette holds 1 to 256 colours.");
}

const std::vector<uint8_t>& NearestColour::Candidates(int cell) {
  std::vector<uint8_t>& list = candidates_[cell];
  if (ready_[cell]) return list;
  int lo[3], hi[3];
  // The cell spans eight values per channel, starting at the bin value times 8.
  for (int c = 0; c < 3; ++c) {
    lo[c] = Channel(cell, c) << 3;
    hi[c] = lo[c] + 7;
  }
  std::vector<int> nearest(palette_.size());
  int bound = 1 << 30;  // the smallest farthest distance of an entry to the cell
  for (size_t i = 0; i < palette_.size(); ++i) {
    const int v[3] = {palette_[i].R, palette_[i].G, palette_[i].B};
    int dMin = 0, dMax = 0;
    for (int c = 0; c < 3; ++c) {
      const int inside = std::clamp(v[c], lo[c], hi[c]) - v[c];
      dMin += inside * inside;
      // dMin is the squared distance from the entry to the closest colour of the cell and dMax to
      // the farthest; the smallest dMax bounds how far the nearest entry can be from any colour of
      // the cell.
      const int far = std::max(std::abs(v[c] - lo[c]), std::abs(v[c] - hi[c]));
      dMax += far * far;
    }
    nearest[i] = dMin;
    bound = std::min(bound, dMax);
  }
  for (size_t i = 0; i < palette_.size(); ++i)
    if (nearest[i] <= bound) list.push_back(static_cast<uint8_t>(i));
  ready_[cell] = true;
  return list;
}

uint8_t NearestColour::Index(uint8_t r, uint8_t g, uint8_t b) {
  int best = 0;
  int bestDistance = 1 << 30;
  for (uint8_t i : Candidates(BinOf(r, g, b))) {
    const int dr = r - palette_[i].R, dg = g - palette_[i].G, db = b - palette_[i].B;
    const int d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index among equal distances, since candidates come in
    // index order.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

std::vector<uint8_t> NearestColour::Map(const Bitmap& rgb24) {
  if (rgb24.Format() != PixelFormat::Bit24)
    throw PlatformError("Only 24-bit pictures can be mapped to a palette.");
  std::vector<uint8_t> out(static_cast<size_t>(rgb24.Width()) * rgb24.Height());
  size_t at = 0;
  for (int y = 0; y < rgb24.Height(); ++y) {
    const uint8_t* p = rgb24.ScanLine(y);
    for (int x = 0; x < rgb24.Width(); ++x, p += 3) out[at++] = Index(p[2], p[1], p[0]);
  }
  return out;
}

}  // namespace lentora
