// A 256-colour palette shared by several 24-bit pictures, and the nearest-colour mapping into it
// (no dithering). When the pictures hold at most 256 colours together, the palette is exactly
// those colours and the mapping is lossless; otherwise the palette comes from a median cut over
// a histogram of 5 bits per channel, each entry the mean of the colours in its box.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/bitmap.h"

namespace lentora {

struct PaletteColour {
  uint8_t R = 0, G = 0, B = 0;
  bool operator==(const PaletteColour&) const = default;
};

class PaletteBuilder {
 public:
  PaletteBuilder();
  // Counts the colours of a 24-bit picture (bytes blue, green, red).
  void Add(const Bitmap& rgb24);
  // At most maxColours entries (1..256).
  std::vector<PaletteColour> Build(int maxColours) const;

 private:
  struct Bin {
    uint64_t Count = 0, R = 0, G = 0, B = 0;
  };
  std::vector<Bin> bins_;  // 32 x 32 x 32
  std::unordered_set<uint32_t> exact_;
  bool tooMany_ = false;
};

class NearestColour {
 public:
  explicit NearestColour(std::vector<PaletteColour> palette);
  // The index of the palette entry nearest to the colour (squared distance; the first of equals).
  uint8_t Index(uint8_t r, uint8_t g, uint8_t b);
  // Maps a 24-bit picture to one index per pixel, rows top-down without padding.
  std::vector<uint8_t> Map(const Bitmap& rgb24);

 private:
  // The entries that can be nearest to some colour of a cell of 8 x 8 x 8 colours, in index
  // order; built the first time a colour of the cell is asked for.
  const std::vector<uint8_t>& Candidates(int cell);
  std::vector<PaletteColour> palette_;
  std::vector<std::vector<uint8_t>> candidates_;
  std::vector<bool> ready_;
};

}  // namespace lentora
