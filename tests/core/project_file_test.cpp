// The project file: the layout written character for character, the reading of it and of the
// older layouts, the coordinate scale, path records in any order and of any length, and files
// that are short, damaged or name places the document does not have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <tuple>

#include "platform/errors.h"
#include "project/project_fields.h"
#include "project/project_file.h"
#include "project/project_psd.h"
#include "shared/document.h"
#include "test_support.h"

namespace lentora {

// Failures show a layer's settings as the file writes them.
void PrintTo(const ProjectLayerSettings& s, std::ostream* os) {
  *os << int(s.BaseLevel) << " " << int(s.Smooth) << " " << s.Depth;
}

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back(text.substr(at));
      break;
    }
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

DocumentPaths EmptyPaths(int layers) {
  return DocumentPaths(layers, LayerPaths(kDepthLevels));
}

// The document of the worked example: RGB, 3000 x 2000, two layers, one path on layer 1.
ProjectFileContent ExampleContent() {
  ProjectFileContent c;
  c.PsdFileName = "/work/pic.psd";
  c.Lpi = 424775;
  c.FocusRow = 1;
  c.GlobalDepth = kFixedOne;
  c.ImageWidth = 3000;
  c.ImageHeight = 2000;
  c.SavedAt = "01/05/2024 12:34:56";
  c.OutDpi = kAutoOutDpi;
  c.OutWidthCm = 21;
  c.OutHeightCm = 14;
  c.ColorOption = 2;
  c.VCompress = 1;
  c.Offsets = {0, -67};
  c.LayerSettings = {{7, 5, kFixedOne}, {7, 5, kFixedOne}};
  return c;
}

DocumentPaths ExamplePaths() {
  DocumentPaths paths(2);  // layer 0's entry never had paths
  paths[1].resize(kDepthLevels);
  paths[1][7] = {{{10, 20}, {30, 40}, {50, 60}}};
  return paths;
}

ProjectReadResult Read(const std::string& text, int layers, int32_t width) {
  ProjectReadResult r;
  ReadProjectText(text, layers, width, r);
  return r;
}

// The first lines of a file in the written layout, up to the output line.
std::string Head99100(int layers, int width) {
  return "/work/pic.psd\r\n 4.24775000000000E+0001 7 1  1.00000000000000E+0000\r\n99100 " +
         std::to_string(layers) + " " + std::to_string(width) +
         " 2000\r\nmaker\r\nmaker\r\nmaker\r\ndate\r\n"
         " 7.20000000000000E+0002  2.10000000000000E+0001  1.40000000000000E+0001 2 1\r\n";
}

TEST(ProjectFile, WritesTheExampleCharacterForCharacter) {
  const std::string text = FormatProjectFile(ExampleContent(), ExamplePaths());
  const std::vector<std::string> l = Lines(text);
  ASSERT_EQ(l.size(), 14u);
  EXPECT_EQ(l[0], "/work/pic.psd");
  EXPECT_EQ(l[1], " 4.24775000000000E+0001 7 1  1.00000000000000E+0000");
  EXPECT_EQ(l[2], "99100 2 3000 2000");
  for (int i = 3; i < 6; ++i) EXPECT_FALSE(l[i].empty());
  EXPECT_EQ(l[6], "01/05/2024 12:34:56");
  EXPECT_EQ(l[7], " 1.00000000000000E+0004  2.10000000000000E+0001  1.40000000000000E+0001 2 1");
  EXPECT_EQ(l[8], "0");
  EXPECT_EQ(l[9], "-67");
  EXPECT_EQ(l[10], "7 5  1.00000000000000E+0000");
  EXPECT_EQ(l[11], "7 5  1.00000000000000E+0000");
  EXPECT_EQ(l[12], "1 7 0 2");
  EXPECT_EQ(l[13], "10 20 30 40 50 60 \r");
  EXPECT_EQ(text.substr(text.size() - 6), "60 \r\r\n");
}

TEST(ProjectFile, ReadsTheExampleBack) {
  const ProjectReadResult r = Read(FormatProjectFile(ExampleContent(), ExamplePaths()), 2, 3000);
  EXPECT_TRUE(r.HasParameters);
  EXPECT_EQ(r.Lpi, 424775);
  EXPECT_EQ(r.FocusRow, 1);
  EXPECT_EQ(r.GlobalDepth, kFixedOne);
  EXPECT_EQ(r.Tag, kProjectTag);
  EXPECT_FALSE(r.LayerCountWrong);
  EXPECT_EQ(r.Scale, kFixedOne);
  EXPECT_TRUE(r.HasOutput);
  EXPECT_EQ(r.OutDpi, kAutoOutDpi);
  EXPECT_EQ(r.OutWidthCm, 210000);
  EXPECT_EQ(r.OutHeightCm, 140000);
  EXPECT_EQ(r.InterlaceColorOption, 2);
  EXPECT_EQ(r.VCompress, 1);
  EXPECT_EQ(r.Offsets, (std::vector<std::optional<int32_t>>{0, -67}));
  const ProjectLayerSettings def{7, 5, kFixedOne};
  EXPECT_EQ(r.LayerSettings, (std::vector<std::optional<ProjectLayerSettings>>{def, def}));
  DocumentPaths expected = EmptyPaths(2);
  expected[1][7] = ExamplePaths()[1][7];
  EXPECT_EQ(r.PathsByLayer, expected);
  EXPECT_EQ(r.DrawnLayers, (std::vector<uint8_t>{0, 1}));
}

TEST(ProjectFile, EndsAfterTheLayerLinesWithoutPaths) {
  const std::string text = FormatProjectFile(ExampleContent(), DocumentPaths{});
  const std::string tail = "-67\r\n7 5  1.00000000000000E+0000\r\n7 5  1.00000000000000E+0000\r\n";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  const ProjectReadResult r = Read(text, 2, 3000);
  EXPECT_EQ(r.PathsByLayer, EmptyPaths(2));
  EXPECT_EQ(r.DrawnLayers, (std::vector<uint8_t>{0, 0}));
}

TEST(ProjectFile, NegativeAndUnselectedValuesKeepTheirSign) {
  ProjectFileContent c = ExampleContent();
  c.GlobalDepth = -25000;
  c.ColorOption = -1;
  c.OutWidthCm = 21.123456789012345;
  const std::vector<std::string> l = Lines(FormatProjectFile(c, {}));
  EXPECT_EQ(l[1], " 4.24775000000000E+0001 7 1 -2.50000000000000E+0000");
  EXPECT_EQ(l[7], " 1.00000000000000E+0004  2.11234567890123E+0001  1.40000000000000E+0001 -1 1");
}

// Paths on two layers and several levels, out-of-order indices included, come back as they were.
TEST(ProjectFile, RoundTripKeepsEveryPath) {
  ProjectFileContent c = ExampleContent();
  c.Offsets = {-40, 0, 25, 90};
  c.LayerSettings = {{7, 5, kFixedOne}, {3, 9, 25000}, {15, 1, -5000}, {0, 2, 123456}};
  DocumentPaths paths = EmptyPaths(4);
  paths[0][0] = {{{0, 0}, {100, 0}, {100, 80}}, {{5, 5}, {9, 5}, {9, 9}, {5, 9}}};
  paths[0][14] = {{{-3, -4}, {1199, 799}, {600, 400}}};
  paths[2][7] = {{}, {{1, 2}, {3, 4}, {5, 6}}};  // an empty path before a drawn one
  paths[2][8] = {{{7, 7}, {8, 8}, {9, 7}}};
  const std::string text = FormatProjectFile(c, paths);
  const ProjectReadResult r = Read(text, 4, 3000);
  EXPECT_EQ(r.PathsByLayer, paths);
  EXPECT_EQ(r.DrawnLayers, (std::vector<uint8_t>{1, 0, 1, 0}));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.Offsets[i], c.Offsets[i]);
    EXPECT_EQ(r.LayerSettings[i], c.LayerSettings[i]);
  }
  // What was read writes the same file again.
  EXPECT_EQ(FormatProjectFile(c, r.PathsByLayer), text);
}

struct ScaleCase {
  int32_t imageWidth, storedWidth;
  Fixed scale;
};

TEST(ProjectFile, CoordinateScale) {
  for (const ScaleCase& s : std::vector<ScaleCase>{{3000, 3000, 10000},
                                                   {1000, 3000, 8333},
                                                   {1500, 1400, 10714},
                                                   {1501, 1400, 8571},
                                                   {1000, 0, 10000},
                                                   {1000, -7, 10000},
                                                   {4000, 2000, 10000},
                                                   {1400, 1500, 9333}})
    EXPECT_EQ(ProjectCoordinateScale(s.imageWidth, s.storedWidth), s.scale)
        << s.imageWidth << " from " << s.storedWidth;
  EXPECT_EQ(ScaleProjectValue(120, 8333), 100);
  EXPECT_EQ(ScaleProjectValue(-120, 8333), -100);
  EXPECT_EQ(ScaleProjectValue(1, 15000), 2);                       // 1.5 to even
  EXPECT_EQ(ScaleProjectValue(5, 15000), 8);                       // 7.5 to even
  EXPECT_EQ(ScaleProjectValue(3, 5000), 2);                        // 1.5 to even
  EXPECT_EQ(ScaleProjectValue(2147483647, 15000000), 2147483647);  // kept within 32 bits
}

TEST(ProjectFile, OffsetsAndPathsFollowThePictureWidth) {
  const std::string text = Head99100(2, 3000) +
                           "120\r\n-67\r\n7 5  1.00000000000000E+0000\r\n7 5  "
                           "1.00000000000000E+0000\r\n1 3 0 2\r\n600 300 0 0 1200 900 \r\r\n";
  const ProjectReadResult r = Read(text, 2, 1000);
  EXPECT_EQ(r.Scale, 8333);
  EXPECT_EQ(r.Offsets[0], 100);
  EXPECT_EQ(r.Offsets[1], -56);
  EXPECT_EQ(r.PathsByLayer[1][3], (LevelPaths{{{500, 250}, {0, 0}, {1000, 750}}}));
  EXPECT_EQ(r.OutDpi, 7200000);
}

// A file in the written layout storing `stored` as its layer count and then `lines` offset lines
// and as many layer lines, layer 0 first: layer i's offset is 10 (i + 1), its base level i + 1,
// its smoothness i + 2 and its depth i + 0.5. Each layer of pathLayers gets a path of three
// vertices at level i.
std::string StoredLayers(int stored, int lines, const std::vector<int>& pathLayers) {
  std::string text = Head99100(stored, 3000);
  for (int i = 0; i < lines; ++i) text += std::to_string(10 * (i + 1)) + "\r\n";
  for (int i = 0; i < lines; ++i)
    text +=
        std::to_string(i + 1) + " " + std::to_string(i + 2) + "  " + std::to_string(i) + ".5\r\n";
  for (int a : pathLayers)
    text += std::to_string(a) + " " + std::to_string(a) + " 0 2\r\n" + std::to_string(a) + " 1 " +
            std::to_string(a) + " 2 9 3 \r\r\n";
  return text;
}

ProjectLayerSettings StoredSettings(int i) {
  return {static_cast<uint8_t>(i + 1), static_cast<uint8_t>(i + 2), i * kFixedOne + 5000};
}

DepthPath StoredPath(int a) {
  return {{a, 1}, {a, 2}, {9, 3}};
}

struct CountCase {
  const char* name;
  int stored, lines;  // the count line 3 stores, and the layers the file holds lines for
  std::vector<int> pathLayers;
  int layers;                  // the document's
  std::vector<bool> taken;     // by layer of the document: given the file's values
  std::vector<uint8_t> drawn;  // the layers that receive a path
};

// A PSD that gained or lost layers since its project was saved: the file is read by its own
// count, and its layer i gives its values to the document's layer i, counted from the bottom.
// Layers the file has no lines for stay unset; what it stores for layers beyond the document is
// dropped.
TEST(ProjectFile, AStoredLayerCountOtherThanTheDocumentsIsReadByItsOwnLines) {
  const CountCase cases[] = {
      {"one gained at the top", 3, 3, {0, 2}, 4, {1, 1, 1, 0}, {1, 0, 1, 0}},
      {"two gained at the top", 2, 2, {1}, 4, {1, 1, 0, 0}, {0, 1, 0, 0}},
      {"one lost", 4, 4, {0, 1}, 3, {1, 1, 1}, {1, 1, 0}},
      {"a path on the lost layer", 4, 4, {0, 3, 2}, 3, {1, 1, 1}, {1, 0, 1}},
      {"no count stored", 0, 3, {2}, 3, {1, 1, 1}, {0, 0, 1}},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectReadResult r;
    try {
      ReadProjectText(StoredLayers(c.stored, c.lines, c.pathLayers), c.layers, 3000, r);
    } catch (const PlatformError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    EXPECT_EQ(r.LayerCountWrong, c.stored != 0);
    EXPECT_EQ(r.StoredLayerCount, c.stored);
    std::vector<std::optional<int32_t>> offsets(c.layers);
    std::vector<std::optional<ProjectLayerSettings>> settings(c.layers);
    DocumentPaths paths = EmptyPaths(c.layers);
    for (int i = 0; i < c.layers; ++i) {
      if (c.taken[i]) {
        offsets[i] = 10 * (i + 1);
        settings[i] = StoredSettings(i);
      }
      if (c.drawn[i]) paths[i][i] = {StoredPath(i)};
    }
    EXPECT_EQ(r.Offsets, offsets);
    EXPECT_EQ(r.LayerSettings, settings);
    EXPECT_EQ(r.PathsByLayer, paths);
    EXPECT_EQ(r.DrawnLayers, c.drawn);
    EXPECT_TRUE(r.HasOutput);
    EXPECT_EQ(r.OutDpi, 7200000);
  }
}

// text with the focus row of its line 2 (a file of Head99100's) replaced by row.
std::string WithFocusRow(std::string text, int32_t row) {
  const std::string stored = " 7 1  ";
  text.replace(text.find(stored), stored.size(), " 7 " + std::to_string(row) + "  ");
  return text;
}

struct FocusCase {
  const char* name;
  int stored, layers;  // the count line 3 stores, and the document's
  int32_t focus;       // the focus row line 2 stores
  int32_t row;         // the row the reading gives it in the document
  bool missing;        // the focus row's layer is one the document does not have
};

// The focus row names a layer: in a file storing m layers, row fr is layer m - fr, counted from
// the bottom, and that layer is row n - (m - fr) of a document of n layers, the row holding the
// offset the file stored for it. A row that names none of the stored layers is no focus (0).
// With the document's count, or none stored, the row is taken as the file gives it.
TEST(ProjectFile, TheStoredFocusRowGoesWithItsLayer) {
  const FocusCase cases[] = {
      {"gained one at the top", 9, 10, 6, 7, false},
      {"gained two at the top", 9, 11, 6, 8, false},
      {"gained one, the focus on the top row", 9, 10, 1, 2, false},
      {"lost the top layer", 10, 9, 6, 5, false},
      {"lost the top layer, the focus on the bottom row", 10, 9, 10, 9, false},
      {"the focus on the lost top layer", 10, 9, 1, 0, true},
      {"the focus on the lower of two lost layers", 7, 5, 2, 0, true},
      {"gained one, no focus", 9, 10, 0, 0, false},
      {"gained one, the focus above the stored layers", 9, 10, 10, 0, false},
      {"lost one, the focus above the stored layers", 10, 9, 11, 0, false},
      {"gained one, a negative focus", 9, 10, -3, 0, false},
      {"the document's count", 9, 9, 6, 6, false},
      {"the document's count, the focus above it", 5, 5, 7, 7, false},
      {"no count stored", 0, 9, 6, 6, false},
      {"no count stored, a negative focus", 0, 5, -3, -3, false},
  };
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int lines = c.stored == 0 ? c.layers : c.stored;
    const ProjectReadResult r =
        Read(WithFocusRow(StoredLayers(c.stored, lines, {}), c.focus), c.layers, 3000);
    EXPECT_EQ(r.StoredFocusRow, c.focus);
    EXPECT_EQ(r.FocusRow, c.row);
    EXPECT_EQ(r.FocusLayerMissing, c.missing);
    if (c.row >= 1 && c.row <= c.layers && c.focus >= 1 && c.focus <= lines) {
      EXPECT_EQ(r.Offsets[c.layers - c.row], 10 * (lines - c.focus + 1));
    }
  }
}

// What the user is told: both counts, then which layers take the project's settings, the
// layers named as the layer table's rows (row 1 the top layer).
TEST(ProjectFile, AWrongLayerCountSaysWhichLayersTakeTheSettings) {
  const std::string wrong = "The total number of layers is wrong! ";
  const std::tuple<int32_t, int, std::string> cases[] = {
      {9, 10,
       "The project was saved for 9 layers, the document has 10. Its settings go to the bottom 9 "
       "layers (rows 2 to 10), counted from the bottom; row 1 keeps its own offset and depth "
       "settings."},
      {3, 5,
       "The project was saved for 3 layers, the document has 5. Its settings go to the bottom 3 "
       "layers (rows 3 to 5), counted from the bottom; rows 1 to 2 keep their own offset and "
       "depth settings."},
      {1, 2,
       "The project was saved for 1 layer, the document has 2. Its settings go to the bottom "
       "layer (row 2); row 1 keeps its own offset and depth settings."},
      {10, 9,
       "The project was saved for 10 layers, the document has 9. The settings of its bottom 9 "
       "layers go to the document's layers, counted from the bottom; what it stored for its top "
       "layer is dropped."},
      {7, 5,
       "The project was saved for 7 layers, the document has 5. The settings of its bottom 5 "
       "layers go to the document's layers, counted from the bottom; what it stored for its top "
       "2 layers is dropped."},
      {3, 1,
       "The project was saved for 3 layers, the document has 1. The settings of its bottom layer "
       "go to the document's layer; what it stored for its top 2 layers is dropped."},
      {2, 0,
       "The project was saved for 2 layers, the document has 0. What it stored for its 2 layers "
       "is dropped."},
  };
  for (const auto& [stored, layers, told] : cases)
    EXPECT_EQ(LayerCountWrongText(stored, layers), wrong + told);

  // Read from a file storing a focus row: where its layer is one the document does not have,
  // one sentence more names the row and the row the window keeps its focus on.
  const std::string lostOne =
      "The project was saved for 10 layers, the document has 9. The settings of its bottom 9 "
      "layers go to the document's layers, counted from the bottom; what it stored for its top "
      "layer is dropped.";
  const std::tuple<int32_t, int, int32_t, int, std::string> focusCases[] = {
      {10, 9, 1, 4,
       lostOne + " Its focus row 1 names a layer the document does not have; the focus stays on "
                 "row 4."},
      {7, 5, 2, 0,
       "The project was saved for 7 layers, the document has 5. The settings of its bottom 5 "
       "layers go to the document's layers, counted from the bottom; what it stored for its top "
       "2 layers is dropped. Its focus row 2 names a layer the document does not have; the focus "
       "stays on row 0 (none)."},
      {10, 9, 6, 4, lostOne},
      {10, 9, 0, 4, lostOne},
      {9, 10, 1, 3,
       "The project was saved for 9 layers, the document has 10. Its settings go to the bottom 9 "
       "layers (rows 2 to 10), counted from the bottom; row 1 keeps its own offset and depth "
       "settings."},
  };
  for (const auto& [stored, layers, focus, kept, told] : focusCases) {
    const ProjectReadResult r =
        Read(WithFocusRow(StoredLayers(stored, stored, {}), focus), layers, 3000);
    EXPECT_EQ(LayerCountWrongText(r, layers, kept), wrong + told) << "focus row " << focus;
  }
}

// A reading that fails after a wrong count tells the count first, and never that settings were
// taken: none were. A count below 0 is no count: the file is damaged. A count beyond what the
// file holds ends the reading where the file ends.
TEST(ProjectFile, AWrongLayerCountBeforeAFailureIsToldWithoutTheSettings) {
  const std::pair<std::string, std::string> cases[] = {
      {StoredLayers(3, 3, {}).substr(0, StoredLayers(3, 3, {}).rfind("3 4")),
       "The total number of layers is wrong! The project was saved for 3 layers, the document "
       "has 2.\nThe project file is damaged: it ends inside the depth settings of layer 3."},
      {StoredLayers(2147483647, 3, {}),
       "The total number of layers is wrong! The project was saved for 2147483647 layers, the "
       "document has 2.\nThe project file is damaged: it ends inside the offset of layer 7."},
      {StoredLayers(-1, 2, {}), "The project file is damaged: its layer count is -1."},
      {StoredLayers(-2147483647, 0, {}),
       "The project file is damaged: its layer count is -2147483647."},
  };
  for (const auto& [text, told] : cases) {
    ProjectReadResult r;
    try {
      ReadProjectText(text, 2, 3000, r);
      ADD_FAILURE() << "read without an error: " << told;
    } catch (const PlatformError& e) {
      EXPECT_EQ(std::string(e.what()), told);
    }
    EXPECT_FALSE(r.HasParameters);
    EXPECT_FALSE(r.LayerCountWrong);
    EXPECT_FALSE(r.PathsReplaced);
    EXPECT_EQ(r.Offsets, std::vector<std::optional<int32_t>>(2));
  }
  // A stored count of 0 or the document's is no mismatch.
  EXPECT_FALSE(Read(Head99100(0, 3000), 2, 3000).LayerCountWrong);
  EXPECT_FALSE(Read(StoredLayers(2, 2, {}), 2, 3000).LayerCountWrong);
}

// The lines 1 and 2 every layout shares.
const std::string kHead = "C:\\old\\pic.psd\r\n 5.0E+0001 7 2  1.5\r\n";

TEST(ProjectFile, Layout39550) {
  const std::string text = kHead +
                           "39550 8 8 8\r\nmaker\r\nmaker\r\n 2.5 and text\r\n"
                           " 7.2E+0002 21 14 1 3\r\n"
                           "30\r\n0\r\n-30\r\n"
                           "1 2  0.5\r\n3 4  1.5\r\n5 6  2.5\r\n"
                           "2 0 0 2\r\n100 200 300 400 500 600 \r\r\n";
  const ProjectReadResult r = Read(text, 3, 1000);  // never scaled
  EXPECT_EQ(r.Lpi, 500000);
  EXPECT_EQ(r.FocusRow, 2);
  EXPECT_EQ(r.GlobalDepth, 15000);
  EXPECT_EQ(r.Scale, kFixedOne);
  EXPECT_TRUE(r.HasOutput);
  EXPECT_EQ(r.OutDpi, 7200000);
  EXPECT_EQ(r.InterlaceColorOption, 1);
  EXPECT_EQ(r.VCompress, 3);
  EXPECT_EQ(r.Offsets, (std::vector<std::optional<int32_t>>{30, 0, -30}));
  EXPECT_EQ(r.LayerSettings[2], (ProjectLayerSettings{5, 6, 25000}));
  EXPECT_EQ(r.PathsByLayer[2][0], (LevelPaths{{{100, 200}, {300, 400}, {500, 600}}}));
  EXPECT_EQ(r.DrawnLayers, (std::vector<uint8_t>{0, 0, 1}));
}

TEST(ProjectFile, Layout3099) {
  const std::string text = kHead +
                           "3099 10 20 30\r\n40\r\n"
                           "1 1  1.0\r\n2 2  2.0\r\n3 3  3.0\r\n4 4  4.0\r\n"
                           "3 14 0 2\r\n1 1 2 2 3 1 \r\r\n";
  const ProjectReadResult r = Read(text, 4, 1000);
  EXPECT_FALSE(r.HasOutput);
  EXPECT_EQ(r.Offsets, (std::vector<std::optional<int32_t>>{10, 20, 30, 40}));
  EXPECT_EQ(r.LayerSettings[3], (ProjectLayerSettings{4, 4, 40000}));
  EXPECT_EQ(r.PathsByLayer[3][14], (LevelPaths{{{1, 1}, {2, 2}, {3, 1}}}));
}

TEST(ProjectFile, Layout39300) {
  const std::string text = kHead +
                           "39300 10 20 30\r\n40\r\n"
                           "0 0 0 0\r\n7 10 \r\r\n"
                           "0 0 0 5\r\n7 10 14 0 -7 21 1 2 3 4 5 6 \r\r\n";
  const ProjectReadResult r = Read(text, 4, 3000);
  EXPECT_EQ(r.Offsets, (std::vector<std::optional<int32_t>>{10, 20, 30, 40}));
  EXPECT_EQ(r.LayerSettings[0], std::nullopt);  // no layer records in this layout
  EXPECT_FALSE(r.HasOutput);
  EXPECT_EQ(r.PathsByLayer[0][0],
            (LevelPaths{{{12, 17}, {24, 0}, {-12, 36}, {2, 3}, {5, 7}, {9, 10}}}));
  EXPECT_EQ(r.DrawnLayers, (std::vector<uint8_t>{1, 0, 0, 0}));
}

TEST(ProjectFile, OldLayoutsOnDocumentsOfFewerThanThreeLayers) {
  for (int layers : {1, 2}) {
    for (const char* tag : {"3099", "39300"}) {
      std::string text = kHead + tag + " 10 20 30\r\n";
      if (std::string(tag) == "3099")
        for (int i = 0; i < layers; ++i) text += "1 2  1.0\r\n";
      text += "0 4 0 2\r\n1 2 3 4 5 6 \r\r\n";
      const ProjectReadResult r = Read(text, layers, 1000);
      std::vector<std::optional<int32_t>> offsets{10, 20};
      offsets.resize(layers);
      EXPECT_EQ(r.Offsets, offsets) << tag;
      EXPECT_EQ(r.PathsByLayer.size(), static_cast<size_t>(layers));
      EXPECT_EQ(r.PathsByLayer[0][4].size(), 1u) << tag;
    }
  }
}

TEST(ProjectFile, FileWithoutHeaderStartsWithAPathRecord) {
  // Line 3 is the record of layer 1, level 2, path 0 with one vertex, kept as it is.
  const std::string text = kHead + "1 2 0 0\r\n9 8 \r\r\n0 1 0 2\r\n1 1 5 1 3 3 \r\r\n";
  const ProjectReadResult r = Read(text, 2, 3000);
  EXPECT_EQ(r.Tag, 1);
  EXPECT_FALSE(r.HasOutput);
  EXPECT_EQ(r.Offsets, (std::vector<std::optional<int32_t>>{std::nullopt, std::nullopt}));
  EXPECT_EQ(r.PathsByLayer[1][2], (LevelPaths{{{9, 8}}}));
  EXPECT_EQ(r.PathsByLayer[0][1], (LevelPaths{{{1, 1}, {5, 1}, {3, 3}}}));
  EXPECT_EQ(r.DrawnLayers, (std::vector<uint8_t>{1, 1}));
  // A first record without vertices is an empty path; one with a count below that is dropped.
  EXPECT_EQ(Read(kHead + "1 2 3 -1\r\n\r\r\n", 2, 3000).PathsByLayer[1][2], LevelPaths(4));
  const ProjectReadResult below = Read(kHead + "1 2 3 -2\r\n\r\r\n", 2, 3000);
  EXPECT_EQ(below.PathsByLayer, EmptyPaths(2));
  EXPECT_EQ(below.DrawnLayers, (std::vector<uint8_t>{0, 0}));
}

std::string Layout99100(int layers, const std::string& records) {
  std::string text = Head99100(layers, 3000);
  for (int i = 0; i < layers; ++i) text += "0\r\n";
  for (int i = 0; i < layers; ++i) text += "7 5  1.0\r\n";
  return text + records;
}

TEST(ProjectFile, PathIndicesInAnyOrder) {
  const DepthPath a{{1, 1}, {2, 2}, {3, 1}}, b{{4, 4}, {5, 5}, {6, 4}}, c{{7, 7}, {8, 8}, {9, 7}};
  // Path 3 first makes the level four paths long, the first three empty until their records
  // come; a lower index after a higher one shortens the level again.
  const std::string three = "0 5 3 2\r\n1 1 2 2 3 1 \r\r\n";
  const std::string zero = "0 5 0 2\r\n4 4 5 5 6 4 \r\r\n";
  const std::string one = "0 5 1 2\r\n7 7 8 8 9 7 \r\r\n";
  EXPECT_EQ(Read(Layout99100(1, three), 1, 3000).PathsByLayer[0][5], (LevelPaths{{}, {}, {}, a}));
  EXPECT_EQ(Read(Layout99100(1, three + zero), 1, 3000).PathsByLayer[0][5], (LevelPaths{b}));
  EXPECT_EQ(Read(Layout99100(1, three + one + zero), 1, 3000).PathsByLayer[0][5], (LevelPaths{b}));
  EXPECT_EQ(Read(Layout99100(1, zero + one + three), 1, 3000).PathsByLayer[0][5],
            (LevelPaths{b, c, {}, a}));
  EXPECT_EQ(Read(Layout99100(1, zero + three + one), 1, 3000).PathsByLayer[0][5],
            (LevelPaths{b, c}));
}

TEST(ProjectFile, PathsOfOneVertexOrNoneAreWrittenAndDroppedOnReading) {
  DocumentPaths paths = EmptyPaths(1);
  paths[0][2] = {{{5, 6}}, {}, {{1, 1}, {2, 2}, {3, 1}}};
  ProjectFileContent c = ExampleContent();
  c.Offsets = {0};
  c.LayerSettings = {{7, 5, kFixedOne}};
  const std::string text = FormatProjectFile(c, paths);
  EXPECT_NE(text.find("0 2 0 0\r\n5 6 \r\r\n0 2 1 -1\r\n\r\r\n0 2 2 2\r\n"), std::string::npos);
  const ProjectReadResult r = Read(text, 1, 3000);
  EXPECT_EQ(r.PathsByLayer[0][2], (LevelPaths{{}, {}, {{1, 1}, {2, 2}, {3, 1}}}));
  // Dropped alone, they leave the layer without paths.
  const ProjectReadResult alone =
      Read(Layout99100(1, "0 2 0 0\r\n5 6 \r\r\n0 2 1 -1\r\n\r\r\n"), 1, 3000);
  EXPECT_EQ(alone.PathsByLayer, EmptyPaths(1));
  EXPECT_EQ(alone.DrawnLayers, (std::vector<uint8_t>{0}));
}

TEST(ProjectFile, RecordsNamingNoPlaceInTheDocumentAreDropped) {
  const std::string good = "1 0 0 2\r\n1 1 2 2 3 1 \r\r\n";
  const std::string records =
      "2 0 0 2\r\n9 9 9 9 9 9 \r\r\n"    // layer beyond the document
      "-1 0 0 2\r\n9 9 9 9 9 9 \r\r\n"   // negative layer
      "0 15 0 2\r\n9 9 9 9 9 9 \r\r\n"   // level beyond the back
      "0 -1 0 2\r\n9 9 9 9 9 9 \r\r\n"   // negative level
      "0 0 -1 2\r\n9 9 9 9 9 9 \r\r\n"   // negative index
      "0 0 255 2\r\n9 9 9 9 9 9 \r\r\n"  // more paths than a level holds
      "0 0 2147483647 2\r\n9 9 9 9 9 9 \r\r\n" +
      good;
  const ProjectReadResult r = Read(Layout99100(2, records), 2, 3000);
  DocumentPaths expected = EmptyPaths(2);
  expected[1][0] = {{{1, 1}, {2, 2}, {3, 1}}};
  EXPECT_EQ(r.PathsByLayer, expected);
  EXPECT_EQ(r.DrawnLayers, (std::vector<uint8_t>{0, 1}));
  // The last index a level holds is taken.
  EXPECT_EQ(
      Read(Layout99100(1, "0 0 254 2\r\n1 1 2 2 3 1 \r\r\n"), 1, 3000).PathsByLayer[0][0].size(),
      255u);
  // A document without layers takes nothing.
  const ProjectReadResult none = Read(Layout99100(0, good), 0, 3000);
  EXPECT_TRUE(none.PathsByLayer.empty());
}

// Where each number of text ends, and where its lines end.
std::vector<size_t> TokenEnds(const std::string& text) {
  std::vector<size_t> ends;
  for (size_t i = 0; i < text.size(); ++i)
    if (!std::isspace(static_cast<unsigned char>(text[i])) &&
        (i + 1 == text.size() || std::isspace(static_cast<unsigned char>(text[i + 1]))))
      ends.push_back(i + 1);
  return ends;
}

// The end of the last number of line (1-based).
size_t EndOfLine(const std::string& text, int line) {
  size_t at = 0;
  for (int i = 1; i < line; ++i) at = text.find('\n', at) + 1;
  size_t end = text.find('\n', at);
  if (end == std::string::npos) end = text.size();
  while (end > at && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return end;
}

struct CutCase {
  const char* name;
  std::string text;
  int layers;
  std::vector<int> endLines;  // the lines after which the file may end; line 2 in every layout,
                              // as it is then a file without a header
};

TEST(ProjectFile, FileCutShortIsDamagedAndGivesNothingWhereItsLayoutCannotEnd) {
  const std::string example = FormatProjectFile(ExampleContent(), ExamplePaths());
  const CutCase cases[] = {
      {"99100", example, 2, {2, 10, 12, 14}},
      {"39550",
       kHead + "39550 8 8 8\r\nmaker\r\nmaker\r\n 2.5 and text\r\n 7.2E+0002 21 14 1 3\r\n"
               "30\r\n0\r\n-30\r\n1 2  0.5\r\n3 4  1.5\r\n5 6  2.5\r\n"
               "2 0 0 2\r\n100 200 300 400 500 600 \r\r\n",
       3,
       {2, 10, 13, 15}},
      {"3099",
       kHead + "3099 10 20 30\r\n40\r\n1 1  1.0\r\n2 2  2.0\r\n3 3  3.0\r\n4 4  4.0\r\n"
               "3 14 0 2\r\n1 1 2 2 3 1 \r\r\n",
       4,
       {2, 4, 8, 10}},
      {"39300",
       kHead + "39300 10 20 30\r\n40\r\n0 0 0 0\r\n7 10 \r\r\n0 0 0 5\r\n"
               "7 10 14 0 -7 21 1 2 3 4 5 6 \r\r\n",
       4,
       {2, 4, 6, 8}},
      {"NoHeader", kHead + "1 2 0 0\r\n9 8 \r\r\n0 1 0 2\r\n1 1 5 1 3 3 \r\r\n", 2, {2, 4, 6}},
      {"NoLayersStored", Head99100(0, 3000), 2, {2, 8}},
  };
  for (const CutCase& c : cases) {
    std::vector<size_t> whole;
    for (int line : c.endLines) whole.push_back(EndOfLine(c.text, line));
    for (size_t cut : TokenEnds(c.text)) {
      const std::string text = c.text.substr(0, cut) + "\r\n";
      ProjectReadResult r;
      const bool mayEnd = std::find(whole.begin(), whole.end(), cut) != whole.end();
      SCOPED_TRACE(std::string(c.name) + " cut after \"" + c.text.substr(0, cut) + "\"");
      if (mayEnd) {
        EXPECT_NO_THROW(ReadProjectText(text, c.layers, 3000, r));
        EXPECT_TRUE(r.HasParameters);
        continue;
      }
      try {
        ReadProjectText(text, c.layers, 3000, r);
        ADD_FAILURE() << "read without an error";
      } catch (const ReadBeyondEndError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("The project file is damaged: it ends inside ", 0),
                  0u)
            << e.what();
      }
      EXPECT_FALSE(r.HasParameters);
      EXPECT_FALSE(r.HasOutput);
      EXPECT_FALSE(r.PathsReplaced);
      EXPECT_FALSE(r.LayerCountWrong);
      EXPECT_EQ(r.Offsets, std::vector<std::optional<int32_t>>(c.layers));
      EXPECT_EQ(r.LayerSettings, std::vector<std::optional<ProjectLayerSettings>>(c.layers));
    }
  }
}

TEST(ProjectFile, FileThatEndsWhereItsLayoutMayReadsAsEver) {
  // Cut after line 2: a first record of zeros without a header, kept as it is.
  ProjectReadResult r = Read("/p.psd\r\n 4.2E+0001 7 3  1.0\r\n", 2, 3000);
  EXPECT_EQ(r.FocusRow, 3);
  EXPECT_EQ(r.Tag, 0);
  EXPECT_EQ(r.PathsByLayer[0][0], (LevelPaths{{{0, 0}}}));
  // A file written for no layers: the document's offsets and layer lines read 0.
  r = Read(Head99100(0, 3000), 2, 3000);
  EXPECT_TRUE(r.HasOutput);
  EXPECT_EQ(r.Offsets, (std::vector<std::optional<int32_t>>{0, 0}));
  EXPECT_EQ(r.LayerSettings[1], (ProjectLayerSettings{0, 0, 0}));
  // A file that ends after its offsets, as one of layout 39300 does: the layer lines read 0.
  r = Read(Head99100(2, 3000) + "5\r\n-5\r\n", 2, 3000);
  EXPECT_EQ(r.Offsets, (std::vector<std::optional<int32_t>>{5, -5}));
  EXPECT_EQ(r.LayerSettings[1], (ProjectLayerSettings{0, 0, 0}));
  // Blank lines after the last record are no record.
  r = Read(Layout99100(1, "0 4 0 2\r\n1 2 3 4 5 6 \r\r\n\r\n  \r\n"), 1, 3000);
  EXPECT_EQ(r.PathsByLayer[0][4], (LevelPaths{{{1, 2}, {3, 4}, {5, 6}}}));
}

// Every error of reading a project names its file.
void ErrorsNameTheFile(const std::string& path, const std::string& shownPath) {
  const std::string full = Layout99100(2, "1 4 0 3\r\n1 2 3 4 5 6 7 8 \r\r\n");
  const std::pair<std::string, std::string> cases[] = {
      {kHead + "99100 2 3000 2000\r\nhello\r\n", ""},
      {Head99100(2, 3000) + "hello\r\n", "Invalid numeric input: 'hello'"},
      {full.substr(0, full.find("5  1.0")), "it ends inside the depth settings of layer 1."},
      {Head99100(2, 3000) + "0\r\n", "it ends inside the offset of layer 2."},
      {full.substr(0, full.find(" 5 6 7 8")),
       "it ends inside the path record of layer 1, level 4, path 0."},
      {Layout99100(2, "0 0 0 2000000000\r\n"), "a path record of 2000000001 vertices."},
  };
  for (const auto& [text, original] : cases) {
    test::WriteAll(path, std::vector<uint8_t>(text.begin(), text.end()));
    ProjectReadResult r;
    try {
      ReadProjectFile(path, 2, 3000, r);
      ADD_FAILURE() << "no error for " << text;
    } catch (const PlatformError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("The project file \"" + shownPath + "\" is damaged: ", 0), 0u)
          << message;
      EXPECT_NE(message.find(original), std::string::npos) << message;
    }
  }
}

TEST(ProjectFile, ErrorsOfAFileNameIt) {
  test::TempDir dir;
  // A name with a line break and a right-to-left override is named on one line, as it is.
  for (const auto& [name, shown] :
       {std::pair<std::string, std::string>{"pic.rimo2", "pic.rimo2"},
        {"two\r\nlines\u202eexe.rimo2", "two\\x0D\\x0Alines\\xE2\\x80\\xAEexe.rimo2"}}) {
    ErrorsNameTheFile(dir.File(name), dir.File(shown));
  }
}

// A field that is not a number of its kind, wherever it stands, makes the whole file damaged:
// nothing read before it is given, so a caller never applies half a project.
TEST(ProjectFile, NumberThatIsNotANumberGivesNothing) {
  const std::string good =
      Layout99100(5, "1 4 0 2\r\n1 2 3 4 5 6 \r\r\n0 1 0 2\r\n1 2 3 4 5 6 \r\r\n");
  ASSERT_TRUE(Read(good, 5, 3000).PathsReplaced);
  const auto offsetOfLayer5 = good.find("0\r\n7 5");  // the last offset line
  ASSERT_NE(offsetOfLayer5, std::string::npos);
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const size_t at = from.empty() ? offsetOfLayer5 : t.find(from);
    t.replace(at, from.empty() ? 1 : from.size(), to);
    return t;
  };
  const std::string cases[] = {
      replaced("", "hello"),                                          // the offset of layer 5
      replaced("", "1.5"),                                            // a real for an integer
      replaced("1 2 3 4 5 6 \r\r\n0 1", "1 2 3 x 5 6 \r\r\n0 1"),     // a vertex
      replaced("0 1 0 2\r\n1 2 3 4", "0 1 0 2\r\n1 2 3 4294967296"),  // beyond 32 bits
      replaced(" 7 1  1.", " 7 1,5  1."),                             // line 2
      replaced(" 2 1\r\n", " nan 1\r\n"),                             // the output line
  };
  for (const std::string& text : cases) {
    ProjectReadResult r;
    r.HasParameters = true;  // what was there before is not kept either
    EXPECT_THROW(ReadProjectText(text, 5, 3000, r), ConvertError) << text;
    EXPECT_FALSE(r.HasParameters) << text;
    EXPECT_FALSE(r.HasOutput) << text;
    EXPECT_FALSE(r.PathsReplaced) << text;
    EXPECT_TRUE(r.PathsByLayer.empty()) << text;
    EXPECT_EQ(r.Offsets, std::vector<std::optional<int32_t>>(5)) << text;
    EXPECT_EQ(r.LayerSettings, std::vector<std::optional<ProjectLayerSettings>>(5)) << text;
  }
  ProjectReadResult r;
  try {
    ReadProjectText("/p.psd\r\nabc\r\n", 1, 3000, r);
    FAIL();
  } catch (const ConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid numeric input: 'abc'");
  }
}

TEST(ProjectFile, PathRecordTooLongToBeRealStopsTheReading) {
  ProjectReadResult r;
  EXPECT_THROW(ReadProjectText(Layout99100(1, "0 0 0 2000000000\r\n1 2 \r\r\n"), 1, 3000, r),
               FormatError);
  EXPECT_FALSE(r.HasOutput);
  EXPECT_FALSE(r.PathsReplaced);
  // A long record that names no place is read up to the end of the file without storing; as
  // the file ends before the record does, it was cut short.
  EXPECT_THROW(ReadProjectText(Layout99100(1, "5 0 0 1000000\r\n1 2 \r\r\n"), 1, 3000, r),
               ReadBeyondEndError);
  EXPECT_FALSE(r.PathsReplaced);
}

TEST(ProjectFile, SavedFileReplacesTheOldOneAndReadsBack) {
  test::TempDir dir;
  const std::string path = dir.File("pic.rimo2");
  test::WriteAll(path, {'o', 'l', 'd'});
  SaveProjectFile(path, ExampleContent(), ExamplePaths());
  const auto bytes = test::ReadAll(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            FormatProjectFile(ExampleContent(), ExamplePaths()));
  ProjectReadResult r;
  ReadProjectFile(path, 2, 3000, r);
  EXPECT_EQ(r.PathsByLayer[1][7].size(), 1u);
  EXPECT_THROW(ReadProjectFile(dir.File("missing.rimo2"), 2, 3000, r), FileError);
  EXPECT_EQ(ReadProjectPsdPath(path), "/work/pic.psd");
  EXPECT_EQ(ProjectPsdPathOf(ReadProjectFileText(path)), "/work/pic.psd");
}

// A path with a line break would be cut on reading and the rest read out of step: the writer
// refuses it, and the project already there stays.
TEST(ProjectFile, PsdPathWithALineBreakIsRefused) {
  test::TempDir dir;
  const std::string path = dir.File("pic.rimo2");
  test::WriteAll(path, {'o', 'l', 'd'});
  const std::pair<const char*, const char*> names[] = {
      {"/work/two\nlines.psd", "/work/two\\x0Alines.psd"},
      {"/work/two\rlines.psd", "/work/two\\x0Dlines.psd"},
      {"/work/two\r\nlines.psd", "/work/two\\x0D\\x0Alines.psd"},
  };
  for (const auto& [name, shown] : names) {
    ProjectFileContent c = ExampleContent();
    c.PsdFileName = name;
    // The message names the path on its one line, the break shown by its bytes.
    try {
      FormatProjectFile(c, ExamplePaths());
      ADD_FAILURE() << "formatted " << name;
    } catch (const FormatError& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("The project cannot be saved: the path of the Photoshop document \"") +
                    shown +
                    "\" holds a line break, which a project file cannot store on its first line. "
                    "Rename the document, import it again and save the project.");
    }
    EXPECT_THROW(SaveProjectFile(path, c, ExamplePaths()), FormatError) << name;
    const auto bytes = test::ReadAll(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
  }
}

// ---- The window's texts

ProjectFieldTexts GoodTexts() {
  ProjectFieldTexts t;
  t.Lpi = "42.4775";
  t.FocusRow = "1";
  t.Depth = "1.0";
  t.OutDpi = "(Auto)";
  t.OutWidthCm = "21";
  t.OutHeightCm = "14";
  t.ColorIndex = 2;
  t.VCompress = "1";
  t.Offsets = {"0", "-67"};
  return t;
}

TEST(ProjectFields, ConvertsTheExampleFields) {
  ProjectFileContent c = ExampleContent();
  const std::string expected = FormatProjectFile(c, ExamplePaths());
  c.Lpi = c.FocusRow = c.GlobalDepth = 0;
  c.Offsets.clear();
  ConvertProjectFields(GoodTexts(), c);
  EXPECT_EQ(FormatProjectFile(c, ExamplePaths()), expected);

  ProjectFieldTexts t = GoodTexts();
  t.OutDpi = "720";
  t.OutWidthCm = "21.123456789";  // all digits, not four decimals
  t.Depth = "50";                 // no range rule
  ConvertProjectFields(t, c);
  EXPECT_EQ(c.OutDpi, 7200000);
  EXPECT_EQ(c.OutWidthCm, 21.123456789);
  EXPECT_EQ(c.GlobalDepth, 500000);
  EXPECT_EQ(OutDpiText(kAutoOutDpi), "(Auto)");
  EXPECT_EQ(OutDpiText(7200000), "720");
}

TEST(ProjectFields, TextThatIsNotANumberChangesNothing) {
  using Field = std::string ProjectFieldTexts::*;
  for (Field f : {&ProjectFieldTexts::Lpi, &ProjectFieldTexts::FocusRow, &ProjectFieldTexts::Depth,
                  &ProjectFieldTexts::OutDpi, &ProjectFieldTexts::OutWidthCm,
                  &ProjectFieldTexts::OutHeightCm, &ProjectFieldTexts::VCompress}) {
    ProjectFieldTexts t = GoodTexts();
    t.*f = "abc";
    ProjectFileContent c = ExampleContent();
    EXPECT_THROW(ConvertProjectFields(t, c), ConvertError);
    EXPECT_EQ(FormatProjectFile(c, {}), FormatProjectFile(ExampleContent(), {}));
  }
  ProjectFieldTexts t = GoodTexts();
  t.Offsets[1] = "99999999999";
  ProjectFileContent c;
  EXPECT_THROW(ConvertProjectFields(t, c), ConvertError);
  t = GoodTexts();
  t.FocusRow = "1.5";
  EXPECT_THROW(ConvertProjectFields(t, c), ConvertError);
  try {
    StrToInt32("2147483648");
    FAIL();
  } catch (const ConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "'2147483648' is not a valid integer value");
  }
  EXPECT_EQ(StrToInt32("-2147483648"), INT32_MIN);
}

// ---- Where Open project looks for the PSD

TEST(ProjectPsd, OnlyTheStoredFileNameIsLookedUpInTheProjectsFolder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(ProjectPsdCandidates("/d/a/pic.rimo2", "/c/old/pic.psd"), V{"/d/a/pic.psd"});
  EXPECT_EQ(ProjectPsdCandidates("/d/a/pic.rimo2", "pic.psd"), V{"/d/a/pic.psd"});
  EXPECT_EQ(ProjectPsdCandidates("/d/a/pic.rimo2", "C:\\old\\pic.psd"),
            (V{"/d/a/C:\\old\\pic.psd", "/d/a/pic.psd"}));
  EXPECT_EQ(ProjectPsdCandidates("pic.rimo2", "/c/pic.psd"), V{"pic.psd"});
  EXPECT_EQ(ProjectPsdCandidates("/pic.rimo2", "/c/pic.psd"), V{"/pic.psd"});
  for (const char* stored :
       {"", "/c/old/", "..", "/c/..", ".", "C:\\..", "a\tb.psd", "/c/a\x7f.psd"})
    EXPECT_EQ(ProjectPsdCandidates("/d/a/pic.rimo2", stored).size(),
              std::string(stored).find('\\') != std::string::npos ? 1u : 0u)
        << stored;
  EXPECT_TRUE(ProjectPsdCandidates("/d/a/p.rimo2", std::string("a\0b.psd", 7)).empty());
  // What the message names when nothing is found: the last candidate, else the stored path.
  EXPECT_EQ(ProjectPsdLookedFor("/d/a/pic.rimo2", "/c/old/pic.psd"), "/d/a/pic.psd");
  EXPECT_EQ(ProjectPsdLookedFor("/d/a/pic.rimo2", "C:\\old\\pic.psd"), "/d/a/pic.psd");
  EXPECT_EQ(ProjectPsdLookedFor("/d/a/pic.rimo2", "/c/old/"), "/c/old/");
  // A line 1 of megabytes names no file the system could open: the message shows its start
  // and its end, as every message names a path.
  const std::string dots = "\u2026";
  const std::string stored = "/c/" + std::string(5'000'000, 'n');
  EXPECT_EQ(ProjectPsdLookedFor("/d/a/pic.rimo2", stored),
            "/d/a/" + std::string(35, 'n') + dots + std::string(100, 'n'));
  EXPECT_EQ(ProjectPsdLookedFor("/d/a/pic.rimo2", stored + "/"),
            "/c/" + std::string(37, 'n') + dots + std::string(99, 'n') + "/");
  // Bytes that are no characters count and show as \xNN, each one character; so do control
  // characters and bidirectional controls: the message is short, on its lines and reads as it
  // is, whatever line 1 holds.
  const auto times = [](const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
  };
  EXPECT_EQ(ProjectPsdLookedFor("/d/a/pic.rimo2", std::string(20'000'000, '\x80')),
            "/d/a/" + times("\\x80", 35) + dots + times("\\x80", 100));
  // Line 1 of 4,000 bytes 0x80 (within the length of a path the system opens).
  EXPECT_EQ(ProjectPsdLookedFor("/d/a/pic.rimo2", std::string(4000, '\x80')),
            "/d/a/" + times("\\x80", 35) + dots + times("\\x80", 100));
  EXPECT_EQ(ProjectPsdLookedFor("/d/a/pic.rimo2", std::string(4000, '\x80') + ".psd"),
            "/d/a/" + times("\\x80", 35) + dots + times("\\x80", 96) + ".psd");
  EXPECT_EQ(ProjectPsdLookedFor("/d/a/pic.rimo2", "/c/\xff\xfe.psd"), "/d/a/\\xFF\\xFE.psd");
  EXPECT_EQ(ProjectPsdLookedFor("/d/a/pic.rimo2", "/c/\x1b[2J\r\n.psd"),
            "/c/\\x1B[2J\\x0D\\x0A.psd");
  EXPECT_EQ(ProjectPsdLookedFor("/d/a/pic.rimo2", "C:\\old\\12\u202edsp.exe"),
            "/d/a/12\\xE2\\x80\\xAEdsp.exe");
}

TEST(ProjectPsd, TakesTheFirstRegularFile) {
  test::TempDir dir;
  test::WriteAll(dir.File("pic.psd"), {1});
  std::filesystem::create_directory(dir.File("folder.psd"));
  const std::string project = dir.File("x.rimo2");
  EXPECT_EQ(FindProjectPsd(project, "/elsewhere/pic.psd"), dir.File("pic.psd"));
  EXPECT_EQ(FindProjectPsd(project, "D:\\work\\pic.psd"), dir.File("pic.psd"));
  EXPECT_EQ(FindProjectPsd(project, "/elsewhere/folder.psd"), "");
  EXPECT_EQ(FindProjectPsd(project, "/elsewhere/missing.psd"), "");
  EXPECT_EQ(FindProjectPsd(project, "../pic.psd"), dir.File("pic.psd"));
}

TEST(ProjectPsd, ALinkBesideTheProjectIsNeverFollowed) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.File("project"));
  test::WriteAll(dir.File("secret"), {'8', 'B', 'P', 'S'});
  test::WriteAll(dir.File("project/real.psd"), {1});
  const std::string project = dir.File("project/x.rimo2");
  for (const std::string& target : {dir.File("secret"), std::string("real.psd")}) {
    const std::string link = dir.File("project/pic.psd");
    std::filesystem::remove(link);
    std::filesystem::create_symlink(target, link);
    try {
      const std::string found = FindProjectPsd(project, "/elsewhere/pic.psd");
      ADD_FAILURE() << "found " << found << " through a link to " << target;
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("\"" + link + "\""), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("symbolic link"), std::string::npos) << e.what();
    }
  }
  // A link named by bytes that are no characters is named by visible stand-ins.
  std::filesystem::create_symlink(dir.File("secret"), dir.File("project/\xff.psd"));
  try {
    FindProjectPsd(project, "\xff.psd");
    ADD_FAILURE() << "found a link";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("\"" + dir.File("project/\\xFF.psd") + "\""),
              std::string::npos)
        << e.what();
  }
  // One named by 250 such bytes is named by the start of its path and the end of its name.
  const std::string name250(250, '\x80');
  const std::string folder = dir.File("project/");
  std::string quoted = "\"" + folder.substr(0, 40);
  for (size_t i = folder.size(); i < 40; ++i) quoted += "\\x80";
  quoted += "\u2026";
  for (int i = 0; i < 100; ++i) quoted += "\\x80";
  quoted += "\"";
  std::filesystem::create_symlink(dir.File("secret"), folder + name250);
  try {
    FindProjectPsd(project, name250);
    ADD_FAILURE() << "found a link";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "The Photoshop document " + quoted +
                  " beside the project is a symbolic link: a project opens only a document that "
                  "is a file in its own folder.");
  }
  // A file of the Windows name is still found after a link of the whole name.
  std::filesystem::create_symlink(dir.File("secret"), dir.File("project/C:\\d\\real.psd"));
  EXPECT_EQ(FindProjectPsd(project, "C:\\d\\real.psd"), dir.File("project/real.psd"));
}

}  // namespace
}  // namespace lentora
