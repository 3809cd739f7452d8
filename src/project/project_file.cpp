#include "project/project_file.h"

#include <algorithm>
#include <limits>

#include "platform/binary_io.h"
#include "platform/errors.h"
#include "platform/plain_text.h"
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

// "layer" for one, else "9 layers"; "rows 2 to 10" or "row 1": the layer table's rows.
std::string LayersText(int64_t count) {
  return count == 1 ? "layer" : std::to_string(count) + " layers";
}
std::string RowsText(int first, int last) {
  if (first == last) return "row " + std::to_string(first);
  return "rows " + std::to_string(first) + " to " + std::to_string(last);
}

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

void WritePath(TextNumberWriter& w, size_t layer, size_t level, size_t index,
               const DepthPath& path) {
  w.Integer(static_cast<int64_t>(layer));
  w.Blank();
  w.Integer(static_cast<int64_t>(level));
  w.Blank();
  w.Integer(static_cast<int64_t>(index));
  w.Blank();
  w.Integer(static_cast<int64_t>(path.size()) - 1);
  w.LineEnd();
  for (const PicturePoint& p : path) {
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
  ProjectReader(TextNumberReader& in, int layerCount, int32_t imageWidth, const std::string& name,
                ProjectReadResult& r)
      : in_(in), n_(std::max(layerCount, 0)), width_(imageWidth), name_(name), r_(r) {}

  // A file is read whole before any of it counts: after any error the result holds nothing,
  // so that the caller can apply a reading in one step or not at all.
  void Read() {
    try {
      ReadRecords();
    } catch (const ConvertError& e) {
      Clear();
      if (name_.empty() && !countWrong_) throw;
      throw ConvertError(
          CountFirst(name_.empty() ? e.what() : FileLabel() + " is damaged: " + e.what()));
    } catch (const ReadBeyondEndError& e) {
      Clear();
      if (!countWrong_) throw;
      throw ReadBeyondEndError(CountFirst(e.what()));
    } catch (const FormatError& e) {
      Clear();
      if (!countWrong_) throw;
      throw FormatError(CountFirst(e.what()));
    } catch (...) {
      Clear();
      throw;
    }
  }

 private:
  enum class Coordinates { Scaled, TwelveSevenths };

  // A reading that failed after a wrong layer count may have failed because of it: the counts
  // are told first, and nothing of where the settings would have gone, as none were taken.
  std::string CountFirst(const std::string& failure) const {
    if (!countWrong_) return failure;
    return LayerCountsText(storedCount_, n_) + "\n" + failure;
  }

  std::string FileLabel() const {
    return name_.empty() ? "The project file" : "The project file " + QuotedPath(name_);
  }

  // Starts a record that the file must hold whole: a number missing from it, up to the record's
  // last, means the file was cut short.
  void Record(std::string what) {
    record_ = std::move(what);
    strict_ = true;
  }
  // What follows may end with the file: a number the file does not hold reads as 0.
  void Lenient() { strict_ = false; }

  void Need() {
    if (strict_ && in_.AtEnd())
      throw ReadBeyondEndError(FileLabel() + " is damaged: it ends inside " + record_ + ".");
  }
  int32_t Int() {
    Need();
    return ReadInt32(in_);
  }
  uint8_t Byte() {
    Need();
    return ReadByte(in_);
  }
  Fixed Real() {
    Need();
    return ReadFixed(in_);
  }

  void Clear() {
    r_ = ProjectReadResult{};
    r_.Offsets.assign(n_, std::nullopt);
    r_.LayerSettings.assign(n_, std::nullopt);
  }

  void ReadRecords() {
    Clear();
    in_.SkipLine();
    Record("line 2");
    ReadParameters();
    r_.PathsReplaced = true;
    r_.PathsByLayer.assign(n_, LayerPaths(kDepthLevels));
    r_.DrawnLayers.assign(n_, 0);

    // A file that ends after line 2 has no header: it reads as one record of zeros.
    if (in_.AtEnd())
      Lenient();
    else
      Record("line 3");
    const int32_t tag = Int();
    const int32_t a = Int(), b = Int(), c = Int();
    in_.SkipLine();
    r_.Tag = tag;
    switch (tag) {
      case kProjectTag:
        Read99100(a, b);
        break;
      case kProjectTag39550:
        in_.SkipLine();
        in_.SkipLine();
        Record("line 6");
        Real();
        in_.SkipLine();
        ReadOutputLine();
        ReadOffsets(0, n_, kFixedOne);
        ReadLayerRecords(n_);
        ReadPathRecords(Coordinates::Scaled);
        break;
      case kProjectTag3099:
      case kProjectTag39300: {
        const int32_t first[3] = {a, b, c};
        for (int i = 0; i < 3; ++i)
          if (i < n_) r_.Offsets[i] = first[i];
        ReadOffsets(3, n_, kFixedOne);
        if (tag == kProjectTag3099) {
          ReadLayerRecords(n_);
          ReadPathRecords(Coordinates::Scaled);
        } else {
          ReadPathRecords(Coordinates::TwelveSevenths);
        }
        break;
      }
      default:
        // No header: line 3 is the first path record, its vertices taken whatever its count.
        if (strict_) Record(PathName(tag, a, b));
        ReadPath(tag, a, b, c, Coordinates::Scaled, /*keepShort=*/true);
        ReadPathRecords(Coordinates::Scaled);
        break;
    }
  }

  // The layout this program writes, after line 3 of stored layers and a picture storedWidth wide.
  // The file holds an offset line and a layer line for each layer it stores (for the document's
  // count when it stores 0), and all are read; those of layers beyond the document are dropped,
  // and a layer of the document beyond the stored ones is given none.
  void Read99100(int32_t stored, int32_t storedWidth) {
    if (stored < 0)
      throw FormatError(FileLabel() + " is damaged: its layer count is " + std::to_string(stored) +
                        ".");
    r_.StoredLayerCount = stored;
    if (stored != 0 && stored != n_) {
      r_.LayerCountWrong = countWrong_ = true;
      storedCount_ = stored;
      FocusToItsLayer(stored);
    }
    r_.Scale = ProjectCoordinateScale(width_, storedWidth);
    for (int i = 0; i < 4; ++i) in_.SkipLine();
    ReadOutputLine();
    // A file written for no layers ends after its output line; what it leaves out reads as 0.
    if (stored == 0 && in_.AtEnd()) Lenient();
    const int count = stored == 0 ? n_ : stored;
    ReadOffsets(0, count, r_.Scale);
    ReadLayerRecords(count);
    ReadPathRecords(Coordinates::Scaled);
  }

  // The focus row names a layer of the stored ones: row fr of m is layer m - fr, counted from
  // the bottom, which is row n - (m - fr) of the document. A row naming none of them is none.
  void FocusToItsLayer(int32_t stored) {
    const int32_t row = r_.StoredFocusRow;
    r_.FocusRow = 0;
    if (row < 1 || row > stored) return;
    const int32_t layer = stored - row;
    if (layer < n_)
      r_.FocusRow = n_ - layer;
    else
      r_.FocusLayerMissing = true;
  }

  void ReadParameters() {
    const Fixed lpi = Real();
    Int();  // the number of views: the centre view stays view 4 whatever it says
    const int32_t focus = Int();
    const Fixed depth = Real();
    in_.SkipLine();
    r_.Lpi = lpi;
    r_.FocusRow = r_.StoredFocusRow = focus;
    r_.GlobalDepth = depth;
    r_.HasParameters = true;
  }

  void ReadOutputLine() {
    if (strict_) Record("the output line");
    const Fixed dpi = Real();
    const Fixed width = Real();
    const Fixed height = Real();
    const uint8_t colour = Byte();
    const uint8_t compress = Byte();
    in_.SkipLine();
    r_.OutDpi = dpi;
    r_.OutWidthCm = width;
    r_.OutHeightCm = height;
    r_.InterlaceColorOption = colour;
    r_.VCompress = compress;
    r_.HasOutput = true;
  }

  // The offset lines of layers from up to count, layer 0 first; those of the document's layers
  // are kept.
  void ReadOffsets(int from, int count, Fixed scale) {
    for (int i = from; i < count; ++i) {
      if (strict_) Record("the offset of layer " + std::to_string(i + 1));
      const int32_t v = Int();
      in_.SkipLine();
      if (i < n_) r_.Offsets[i] = ScaleProjectValue(v, scale);
    }
    // A file may end after its offsets, as one of layout 39300 does; what a later layout adds
    // then reads as 0.
    if (in_.AtEnd()) Lenient();
  }

  // The layer lines of count layers, layer 0 first; those of the document's layers are kept.
  void ReadLayerRecords(int count) {
    for (int i = 0; i < count; ++i) {
      if (strict_) Record("the depth settings of layer " + std::to_string(i + 1));
      ProjectLayerSettings s;
      s.BaseLevel = Byte();
      s.Smooth = Byte();
      s.Depth = Real();
      in_.SkipLine();
      if (i < n_) r_.LayerSettings[i] = s;
    }
  }

  static std::string PathName(int32_t layer, int32_t level, int32_t index) {
    return "the path record of layer " + std::to_string(layer) + ", level " +
           std::to_string(level) + ", path " + std::to_string(index);
  }

  // Path records run to the end of the file; each one there is read whole.
  void ReadPathRecords(Coordinates coords) {
    while (!in_.AtEnd()) {
      Record("a path record");
      const int32_t a = Int(), b = Int(), c = Int(), h = Int();
      in_.SkipLine();
      Record(PathName(a, b, c));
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
      throw FormatError(FileLabel() + " is damaged: a path record of " +
                        std::to_string(int64_t{h} + 1) + " vertices.");
    const bool inside =
        a >= 0 && a < n_ && b >= 0 && b < kDepthLevels && c >= 0 && c < kMaxLevelPaths;
    const bool keep = inside && (keepShort ? h >= -1 : h > 0);
    const int32_t count = h < 0 ? 0 : h + 1;
    DepthPath path;
    if (keep) path.reserve(count);
    for (int32_t k = 0; k < count; ++k) {
      const int32_t x = Int();
      const int32_t y = Int();
      if (keep) path.push_back({Coordinate(x, coords), Coordinate(y, coords)});
    }
    if (!keep) return;
    LevelPaths& level = r_.PathsByLayer[a][b];
    level.resize(static_cast<size_t>(c) + 1);
    level[c] = std::move(path);
    r_.DrawnLayers[a] = 1;
  }

  TextNumberReader& in_;
  const int n_;
  const int32_t width_;
  const std::string name_;  // the file's path, empty for a text read from elsewhere
  ProjectReadResult& r_;
  std::string record_;
  bool strict_ = true;
  bool countWrong_ = false;  // kept through Clear(), for the message of a reading that fails
  int32_t storedCount_ = 0;
};

}  // namespace

std::string FormatProjectFile(const ProjectFileContent& c, const DocumentPaths& paths) {
  // Line 1 ends at the first line end: a path holding one would be cut there on reading, and the
  // rest of the file read out of step.
  if (c.PsdFileName.find_first_of("\r\n") != std::string::npos)
    throw FormatError("The project cannot be saved: the path of the Photoshop document " +
                      QuotedPath(c.PsdFileName) +
                      " holds a line break, which a project file cannot store on its first "
                      "line. Rename the document, import it again and save the project.");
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
                     const DocumentPaths& paths) {
  TextNumberWriter w;
  w.Text(FormatProjectFile(content, paths));
  w.Save(path);
}

void ReadProjectText(const std::string& text, int layerCount, int32_t imageWidth,
                     ProjectReadResult& result) {
  TextNumberReader in(text);
  ProjectReader(in, layerCount, imageWidth, "", result).Read();
}

void ReadProjectFile(const std::string& path, int layerCount, int32_t imageWidth,
                     ProjectReadResult& result) {
  ReadProjectFile(path, ReadProjectFileText(path), layerCount, imageWidth, result);
}

std::string ReadProjectFileText(const std::string& path) {
  return ReadWholeFile(path);
}

void ReadProjectFile(const std::string& path, const std::string& text, int layerCount,
                     int32_t imageWidth, ProjectReadResult& result) {
  TextNumberReader in(text);
  ProjectReader(in, layerCount, imageWidth, path, result).Read();
}

std::string LayerCountsText(int32_t storedCount, int documentCount) {
  return "The total number of layers is wrong! The project was saved for " +
         std::to_string(storedCount) + (storedCount == 1 ? " layer" : " layers") +
         ", the document has " + std::to_string(documentCount) + ".";
}

std::string LayerCountWrongText(int32_t storedCount, int documentCount) {
  const std::string counts = LayerCountsText(storedCount, documentCount);
  if (storedCount <= 0 || storedCount == documentCount) return counts;
  if (documentCount <= 0)
    return counts + " What it stored for its " + LayersText(storedCount) + " is dropped.";
  if (storedCount < documentCount) {
    const int kept = documentCount - storedCount;
    return counts + " Its settings go to the bottom " + LayersText(storedCount) + " (" +
           RowsText(kept + 1, documentCount) + ")" +
           (storedCount == 1 ? "" : ", counted from the bottom") + "; " + RowsText(1, kept) +
           (kept == 1 ? " keeps its" : " keep their") + " own offset and depth settings.";
  }
  return counts + " The settings of its bottom " + LayersText(documentCount) +
         " go to the document's " +
         (documentCount == 1 ? "layer" : "layers, counted from the bottom") +
         "; what it stored for its top " + LayersText(int64_t{storedCount} - documentCount) +
         " is dropped.";
}

std::string LayerCountWrongText(const ProjectReadResult& r, int documentCount,
                                int32_t keptFocusRow) {
  const std::string told = LayerCountWrongText(r.StoredLayerCount, documentCount);
  if (!r.FocusLayerMissing) return told;
  const bool names = keptFocusRow >= 1 && keptFocusRow <= documentCount;
  return told + " Its focus row " + std::to_string(r.StoredFocusRow) +
         " names a layer the document does not have; the focus stays on row " +
         std::to_string(keptFocusRow) + (names ? "." : " (none).");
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
