#include "project/project_file.h"

#include <algorithm>
#include <limits>

#include "platform/errors.h"
#include "platform/rounding.h"
#include "platform/text_numbers.h"
#include "shared/document.h"
#include "shared/layer.h"

namespace lentora {
namespace {

constexpr const char* kMakerLines[3] = {
    "Lentora 10.1.3 project",
    "Layers, offsets and depth paths of a lenticular 3D picture",
    "https://lentora.example/",
};

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// ---- Writing

void WriteLine2(TextNumberWriter& w, const ProjectFileContent& c) {
  w.Real(FixedToReal(c.Lpi));
  w.Blank();
  w.Integer(7);
  w.Blank();
  w.Integer(c.FocusRow);
  w.Blank();
  w.Real(FixedToReal(c.GlobalDepth));
  w.LineEnd();
}

void WriteOutputLine(TextNumberWriter& w, const ProjectFileContent& c) {
  w.Real(FixedToReal(c.OutDpi));
  w.Blank();
  w.Real(c.OutWidthCm);
  w.Blank();
  w.Real(c.OutHeightCm);
  w.Blank();
  w.Integer(c.ColorOption);
  w.Blank();
  w.Integer(c.VCompress);
  w.LineEnd();
}

void WritePath(TextNumberWriter& w, size_t layer, size_t level, size_t index, const Tline& path) {
  w.Integer(static_cast<int64_t>(layer));
  w.Blank();
  w.Integer(static_cast<int64_t>(level));
  w.Blank();
  w.Integer(static_cast<int64_t>(index));
  w.Blank();
  w.Integer(static_cast<int64_t>(path.size()) - 1);
  w.LineEnd();
  for (const TPoint& p : path) {
    w.Integer(p.x);
    w.Blank();
    w.Integer(p.y);
    w.Blank();
  }
  w.Text("\r");
  w.LineEnd();
}

// ---- Reading

int32_t ReadInt32(TextNumberReader& in) {
  const int64_t v = in.ReadInteger();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    throw ConvertError("Invalid numeric input: '" + std::to_string(v) + "'");
  return static_cast<int32_t>(v);
}

uint8_t ReadByte(TextNumberReader& in) {
  return static_cast<uint8_t>(ReadInt32(in));
}

Fixed ReadFixed(TextNumberReader& in) {
  return FixedFromReal(in.ReadReal());
}

class ProjectReader {
 public:
  ProjectReader(TextNumberReader& in, int layerCount, int32_t imageWidth, ProjectReadResult& r)
      : in_(in), n_(std::max(layerCount, 0)), width_(imageWidth), r_(r) {}

  void Read() {
    r_ = ProjectReadResult{};
    r_.Offsets.assign(n_, std::nullopt);
    r_.LayerSettings.assign(n_, std::nullopt);
    in_.SkipLine();
    ReadParameters();
    r_.PathsReplaced = true;
    r_.LayerPaths.assign(n_, Tnlayer(kDepthLevels));
    r_.DrawnLayers.assign(n_, 0);

    const int32_t tag = ReadInt32(in_);
    const int32_t a = ReadInt32(in_), b = ReadInt32(in_), c = ReadInt32(in_);
    in_.SkipLine();
    r_.Tag = tag;
    switch (tag) {
      case kProjectTag:
        if (a != 0 && a != n_) r_.LayerCountWrong = true;
        r_.Scale = ProjectCoordinateScale(width_, b);
        for (int i = 0; i < 4; ++i) in_.SkipLine();
        ReadOutputLine();
        ReadOffsets(0, r_.Scale);
        ReadLayerRecords();
        ReadPathRecords(Coordinates::Scaled);
        break;
      case kProjectTag39550:
        in_.SkipLine();
        in_.SkipLine();
        in_.ReadReal();
        in_.SkipLine();
        ReadOutputLine();
        ReadOffsets(0, kFixedOne);
        ReadLayerRecords();
        ReadPathRecords(Coordinates::Scaled);
        break;
      case kProjectTag3099:
      case kProjectTag39300: {
        const int32_t first[3] = {a, b, c};
        for (int i = 0; i < 3; ++i)
          if (i < n_) r_.Offsets[i] = first[i];
        ReadOffsets(3, kFixedOne);
        if (tag == kProjectTag3099) {
          ReadLayerRecords();
          ReadPathRecords(Coordinates::Scaled);
        } else {
          ReadPathRecords(Coordinates::TwelveSevenths);
        }
        break;
      }
      default:
        // No header: line 3 is the first path record, its vertices taken whatever its count.
        ReadPath(tag, a, b, c, Coordinates::Scaled, /*keepShort=*/true);
        ReadPathRecords(Coordinates::Scaled);
        break;
    }
  }

 private:
  enum class Coordinates { Scaled, TwelveSevenths };

  void ReadParameters() {
    const Fixed lpi = ReadFixed(in_);
    ReadInt32(in_);  // the number of views: the centre view stays view 4 whatever it says
    const int32_t focus = ReadInt32(in_);
    const Fixed depth = ReadFixed(in_);
    in_.SkipLine();
    r_.Lpi = lpi;
    r_.FocusRow = focus;
    r_.GlobalDepth = depth;
    r_.HasParameters = true;
  }

  void ReadOutputLine() {
    const Fixed dpi = ReadFixed(in_);
    const Fixed width = ReadFixed(in_);
    const Fixed height = ReadFixed(in_);
    const uint8_t colour = ReadByte(in_);
    const uint8_t compress = ReadByte(in_);
    in_.SkipLine();
    r_.OutDpi = dpi;
    r_.OutWidthCm = width;
    r_.OutHeightCm = height;
    r_.InterlaceColorOption = colour;
    r_.VCompress = compress;
    r_.HasOutput = true;
  }

  void ReadOffsets(int from, Fixed scale) {
    for (int i = from; i < n_; ++i) {
      const int32_t v = ReadInt32(in_);
      in_.SkipLine();
      r_.Offsets[i] = ScaleProjectValue(v, scale);
    }
  }

  void ReadLayerRecords() {
    for (int i = 0; i < n_; ++i) {
      ProjectLayerSettings s;
      s.BaseLevel = ReadByte(in_);
      s.Smooth = ReadByte(in_);
      s.Depth = ReadFixed(in_);
      in_.SkipLine();
      r_.LayerSettings[i] = s;
    }
  }

  void ReadPathRecords(Coordinates coords) {
    while (!in_.Eof()) {
      const int32_t a = ReadInt32(in_), b = ReadInt32(in_), c = ReadInt32(in_), h = ReadInt32(in_);
      in_.SkipLine();
      ReadPath(a, b, c, h, coords, /*keepShort=*/false);
    }
  }

  int32_t Coordinate(int32_t v, Coordinates coords) const {
    if (coords == Coordinates::TwelveSevenths) return Clamp32(RoundDiv(int64_t{v} * 12, 7));
    return ScaleProjectValue(v, r_.Scale);
  }

  // Reads the h + 1 vertex pairs of a record and stores them as path c of level b of layer a.
  // A record of fewer than two vertices is dropped unless keepShort; so is one naming a place
  // the document cannot hold.
  void ReadPath(int32_t a, int32_t b, int32_t c, int32_t h, Coordinates coords, bool keepShort) {
    if (h >= kMaxProjectPathVertices)
      throw FormatError("The project file is damaged: a path record of " +
                        std::to_string(int64_t{h} + 1) + " vertices.");
    const bool inside =
        a >= 0 && a < n_ && b >= 0 && b < kDepthLevels && c >= 0 && c < kMaxLevelPaths;
    const bool keep = inside && (keepShort ? h >= -1 : h > 0);
    const int32_t count = h < 0 ? 0 : h + 1;
    Tline path;
    if (keep) path.reserve(count);
    for (int32_t k = 0; k < count; ++k) {
      if (!keep && in_.Eof()) break;  // the rest would read as zeros
      const int32_t x = ReadInt32(in_);
      const int32_t y = ReadInt32(in_);
      if (keep) path.push_back({Coordinate(x, coords), Coordinate(y, coords)});
    }
    if (!keep) return;
    Tnline& level = r_.LayerPaths[a][b];
    level.resize(static_cast<size_t>(c) + 1);
    level[c] = std::move(path);
    r_.DrawnLayers[a] = 1;
  }

  TextNumberReader& in_;
  const int n_;
  const int32_t width_;
  ProjectReadResult& r_;
};

}  // namespace

std::string FormatProjectFile(const ProjectFileContent& c, const Tnnlayer& paths) {
  TextNumberWriter w;
  w.Text(c.PsdFileName);
  w.LineEnd();
  WriteLine2(w, c);
  w.Integer(kProjectTag);
  w.Blank();
  w.Integer(static_cast<int64_t>(c.Offsets.size()));
  w.Blank();
  w.Integer(c.ImageWidth);
  w.Blank();
  w.Integer(c.ImageHeight);
  w.LineEnd();
  for (const char* line : kMakerLines) {
    w.Text(line);
    w.LineEnd();
  }
  w.Text(c.SavedAt);
  w.LineEnd();
  WriteOutputLine(w, c);
  for (int32_t offset : c.Offsets) {
    w.Integer(offset);
    w.LineEnd();
  }
  for (const ProjectLayerSettings& s : c.LayerSettings) {
    w.Integer(s.BaseLevel);
    w.Blank();
    w.Integer(s.Smooth);
    w.Blank();
    w.Real(FixedToReal(s.Depth));
    w.LineEnd();
  }
  for (size_t a = 0; a < paths.size(); ++a)
    for (size_t b = 0; b < paths[a].size(); ++b)
      for (size_t i = 0; i < paths[a][b].size(); ++i) WritePath(w, a, b, i, paths[a][b][i]);
  return w.Content();
}

void SaveProjectFile(const std::string& path, const ProjectFileContent& content,
                     const Tnnlayer& paths) {
  TextNumberWriter w;
  w.Text(FormatProjectFile(content, paths));
  w.Save(path);
}

void ReadProjectText(const std::string& text, int layerCount, int32_t imageWidth,
                     ProjectReadResult& result) {
  TextNumberReader in(text);
  ProjectReader(in, layerCount, imageWidth, result).Read();
}

void ReadProjectFile(const std::string& path, int layerCount, int32_t imageWidth,
                     ProjectReadResult& result) {
  TextNumberReader in = TextNumberReader::FromFile(path);
  ProjectReader(in, layerCount, imageWidth, result).Read();
}

int32_t PreviewWidthOf(int32_t w) {
  return w > kPreviewWidthLimit ? kReducedPreviewWidth : w;
}

Fixed ProjectCoordinateScale(int32_t imageWidth, int32_t storedWidth) {
  if (storedWidth <= 0) return kFixedOne;
  return RoundDiv(int64_t{PreviewWidthOf(imageWidth)} * kFixedOne, PreviewWidthOf(storedWidth));
}

int32_t ScaleProjectValue(int32_t v, Fixed scale) {
  if (scale == kFixedOne) return v;
  return Clamp32(RoundDiv(int64_t{v} * scale, kFixedOne));
}

}  // namespace lentora
