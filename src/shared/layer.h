// The layer record and the path types of a document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "shared/fixed_point.h"

namespace lentora {

// Layer kinds (Layer::Kind).
constexpr uint8_t kKindOrdinary = 0;
constexpr uint8_t kKindGroupFirst = 1;  // 1..99: member of camera group n (letter A, B, ...)
constexpr uint8_t kKindGroupLast = 99;
constexpr uint8_t kKindDrawnCurrent = 100;  // drawn-depth layer whose per-view files are current
constexpr uint8_t kKindDrawnStale = 255;    // drawn-depth layer to rebuild at the next preview

inline bool IsGroupKind(uint8_t k) {
  return k >= kKindGroupFirst && k <= kKindGroupLast;
}
inline bool IsDrawnKind(uint8_t k) {
  return k == kKindDrawnCurrent || k == kKindDrawnStale;
}

constexpr int kDepthLevels = 15;  // 0 = front .. 14 = back
constexpr uint8_t kDefaultBaseLevel = 7;
constexpr uint8_t kDefaultSmooth = 5;

struct Layer {
  int32_t Top = 0, Left = 0, Bottom = 0, Right = 0;
  int32_t Width = 0, Height = 0;
  uint16_t ChannelCount = 0;
  std::vector<uint32_t> ChannelLengths;
  std::vector<int16_t> ChannelIds;  // the channel IDs as read (-1 transparency, 0.. colour)
  std::string BlendKey;             // four characters
  uint8_t Opacity = 0, Clipping = 0, Flags = 0;
  uint8_t Kind = kKindOrdinary;
  uint8_t BaseLevel = 0;  // 0..15; 15 stands for the grey of uncovered parts
  uint8_t Smooth = 0;     // 1..9
  Fixed Depth = 0;        // the layer's own depth factor
};

struct PicturePoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PicturePoint&) const = default;
};

using DepthPath = std::vector<PicturePoint>;  // one closed depth path, preview-picture pixels
using LevelPaths = std::vector<DepthPath>;    // the paths of one depth level
using LayerPaths = std::vector<LevelPaths>;   // kDepthLevels entries: one layer's paths by level
using DocumentPaths = std::vector<LayerPaths>;

// The paths a level may hold; path codes are bytes and the hit maps read blue 255 as no path.
constexpr int kMaxLevelPaths = 255;  // paths 0..254 of a level

struct PathId {
  uint8_t level = 0;
  uint8_t index = 0;
  bool operator==(const PathId&) const = default;
};
using PathIds = std::vector<PathId>;

// The layout of one view file as the interlacer reads it.
struct ViewFileLayout {
  std::string FileName;
  int32_t Width = 0;
  int32_t Height = 0;
  uint32_t DataOffset = 0;
};

inline uint32_t ByteSwap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

}  // namespace lentora
