// The project file (".rimo2"; ".rimo" opens too): what the user adds to an imported PSD, as a
// line-oriented text of numbers in the form of the settings file (fields separated by one blank,
// lines ended by CR LF, integers in plain decimal, reals 23 characters wide with a blank in the
// sign place of a positive value).
//
// Layout written (tag 99100), n = the layer count:
//   1        the PSD's full path (text; only Open project reads it)
//   2        LPI (real), views (always 7), focus row, depth (real)
//   3        99100, n, picture width, picture height
//   4..6     three maker lines, 7 the date and time of saving (text, skipped on reading)
//   8        output DPI (real; 10000 = "(Auto)"), output width and height in cm (reals), colour
//            option, vertical compression
//   9..8+n   one offset per line, layer 0 (the bottom layer) first
//   then n   base level, smoothness, depth factor (real) per layer, layer 0 first
//   then     path records to the end: a header "layer level index h" (h = vertices - 1) and a
//            vertex line "x y x y ... " ended by CR then CR LF; h = -1 for a path without vertices.
//
// On reading, the stored count m of line 3 says how many offset lines and layer lines follow (the
// document's count when m is 0), and all of them are read. A PSD that gained or lost layers since
// its project was saved thus gets the values of the layers both have, counted from the bottom: a
// layer of the document beyond m is given no offset and no depth settings (it keeps its own), and
// what the file stores for a layer beyond the document, path records included, is dropped; the
// window says so first (LayerCountWrongText). The focus row goes with its layer too: row fr of
// the m stored is layer m - fr, row n - (m - fr) of a document of n layers; a row outside 1..m
// names no layer and reads as 0 (none), and where the document lacks its layer the window keeps
// the focus it holds. A negative m makes the file damaged.
//
// The reader also takes the older layouts 39550, 3099 and 39300 and a file without a header
// (line 3 is then the first path record). Numbers are taken wherever they stand: blanks and line
// ends between them are skipped. A file may end only where a layout ends: after line 2 (a file
// without a header; it then reads as one path record of zeros), after its offsets (as layout
// 39300 does; the layer lines of a later layout then read 0), after its layer lines, after a
// whole path record, and, for layout 99100 storing 0 layers, after its output line (the offsets
// and layer lines then read 0). A file that ends anywhere else, inside a record or before its
// offsets are all there, was cut short: it is damaged and none of it is taken, as none of a file
// with a field that is not a number is. An integer read into
// a one-byte field keeps its low eight bits. Path coordinates (and, in layout 99100, the offsets
// too) are scaled from the preview width of the picture that wrote the file to the present one;
// layout 39300 stored its coordinates at 7/12 of today's scale.
//
// Known limits: integers are 32-bit signed, as the fields that hold them; a larger one is
// invalid numeric input. Records naming a layer, level or path index that the document cannot
// hold are read and dropped (a level holds paths 0 to 254). A path record of more than
// kMaxProjectPathVertices vertices stops the reading as a damaged file. A PSD path holding a
// line break cannot be stored: the writer refuses it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/fixed_point.h"
#include "shared/layer.h"

namespace lentora {

constexpr int32_t kProjectTag = 99100;
constexpr int32_t kProjectTag39550 = 39550;
constexpr int32_t kProjectTag3099 = 3099;
constexpr int32_t kProjectTag39300 = 39300;
constexpr int32_t kMaxProjectPathVertices = 1 << 20;

// A layer's depth settings as the file stores them.
struct ProjectLayerSettings {
  uint8_t BaseLevel = 0;
  uint8_t Smooth = 0;
  Fixed Depth = 0;
  bool operator==(const ProjectLayerSettings&) const = default;
};

// Everything the writer stores, already converted from the window's fields.
struct ProjectFileContent {
  std::string PsdFileName;
  Fixed Lpi = 0;
  int32_t FocusRow = 0;
  Fixed GlobalDepth = 0;
  int32_t ImageWidth = 0, ImageHeight = 0;
  std::string SavedAt;  // line 7
  Fixed OutDpi = 0;
  double OutWidthCm = 0, OutHeightCm = 0;  // written with all their digits
  int32_t ColorOption = 0;                 // -1 when none is selected
  int32_t VCompress = 0;
  std::vector<int32_t> Offsets;                     // layer 0 first; its size is the layer count
  std::vector<ProjectLayerSettings> LayerSettings;  // one per layer, layer 0 first
};

// The whole file: the fields of content and a record for every path of paths (layers 0 up to
// the last entry, every level an entry holds, paths in index order, empty paths included).
// Raises FormatError when the PSD's path holds a line break (CR or LF).
std::string FormatProjectFile(const ProjectFileContent& content, const DocumentPaths& paths);
// Writes the file, replacing an existing one only once the new one is complete.
void SaveProjectFile(const std::string& path, const ProjectFileContent& content,
                     const DocumentPaths& paths);

// What a reading found, in the order the file gives it. A reading that fails leaves it empty
// (no field, no offset, no layer record, the paths not replaced): a damaged file is taken whole
// or not at all.
struct ProjectReadResult {
  bool HasParameters = false;  // line 2
  Fixed Lpi = 0;
  // The focus row for the document: with a wrong layer count the row of the layer that the
  // stored row names, 0 when it names none or when FocusLayerMissing; else the stored row.
  int32_t FocusRow = 0;
  int32_t StoredFocusRow = 0;      // as line 2 stores it
  bool FocusLayerMissing = false;  // the stored row names a layer the document does not have
  Fixed GlobalDepth = 0;

  int32_t Tag = 0;
  bool LayerCountWrong = false;  // layout 99100 with a stored count neither 0 nor the document's
  int32_t StoredLayerCount = 0;  // layout 99100's stored count
  Fixed Scale = kFixedOne;

  bool HasOutput = false;  // the output line
  Fixed OutDpi = 0, OutWidthCm = 0, OutHeightCm = 0;
  uint8_t InterlaceColorOption = 0;
  uint8_t VCompress = 0;

  std::vector<std::optional<int32_t>> Offsets;  // by layer index, where the file gives one
  std::vector<std::optional<ProjectLayerSettings>> LayerSettings;

  // Once line 2 is read, the document's paths are replaced: PathsByLayer then holds one entry of
  // 15 levels per layer, and DrawnLayers marks the layers that received a path.
  bool PathsReplaced = false;
  DocumentPaths PathsByLayer;
  std::vector<uint8_t> DrawnLayers;
};

// Both counts, when a project's stored layer count is neither 0 nor the document's: "The total
// number of layers is wrong! The project was saved for 6 layers, the document has 7."
std::string LayerCountsText(int32_t storedCount, int documentCount);
// What the user is told first after such a project was read: LayerCountsText, then which layers
// took its settings, named as rows of the layer table (row 1 the top layer). "... the document
// has 7. Its settings go to the bottom 6 layers (rows 2 to 7), counted from the bottom; row 1
// keeps its own offset and depth settings." or, with more stored than the document has, "The
// settings of its bottom 6 layers go to the document's layers, counted from the bottom; what it
// stored for its top layer is dropped."
std::string LayerCountWrongText(int32_t storedCount, int documentCount);
// The same for a reading r with a wrong count, and, where the layer of its focus row is one the
// document does not have, one sentence more naming that row and keptFocusRow, the row the window
// keeps its focus on: "... is dropped. Its focus row 1 names a layer the document does not have;
// the focus stays on row 4." ("on row 0 (none)." for a kept row that names no layer).
std::string LayerCountWrongText(const ProjectReadResult& r, int documentCount,
                                int32_t keptFocusRow);

// Reads a project file's text for a document of layerCount layers whose picture is imageWidth
// pixels wide. Raises ConvertError on a field that is not a number of the expected kind,
// FormatError on a path record too long to be real and ReadBeyondEndError on a file cut short;
// result then holds nothing. When the stored layer count was wrong, the error's text begins with
// LayerCountsText, a likely cause, on a line of its own.
void ReadProjectText(const std::string& text, int layerCount, int32_t imageWidth,
                     ProjectReadResult& result);
// The same from a file, every error naming the file (the reader's own text kept in it); raises
// FileError when it cannot be read.
void ReadProjectFile(const std::string& path, int layerCount, int32_t imageWidth,
                     ProjectReadResult& result);
// A project file's whole text, so that a caller needing it twice (Open project: the PSD's name,
// then the project) reads the file once. Raises FileError when it cannot be read.
std::string ReadProjectFileText(const std::string& path);
// ReadProjectFile of the text that ReadProjectFileText gave for path.
void ReadProjectFile(const std::string& path, const std::string& text, int layerCount,
                     int32_t imageWidth, ProjectReadResult& result);

// The width a picture w pixels wide is previewed and edited at.
int32_t PreviewWidthOf(int32_t w);
// The factor from the document that wrote a file (stored width) to the present one, four
// decimals, ties to even; 1.0 when the stored width is not above 0.
Fixed ProjectCoordinateScale(int32_t imageWidth, int32_t storedWidth);
// v x scale, to nearest with ties to even, kept within 32 bits.
int32_t ScaleProjectValue(int32_t v, Fixed scale);

}  // namespace lentora
