#include "document/psd_reader.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "document/group_kinds.h"
#include "document/single_layer_view.h"
#include "platform/bitmap.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "psd_builder.h"
#include "shared/layer_previews.h"
#include "shared/layer_rows.h"
#include "shared/work_files.h"
#include "synthesis/camera_groups.h"
#include "synthesis/view_composite.h"
#include "test_support.h"

namespace lentora {
namespace {

using test::MakeLayer;
using test::PsdDesc;
using test::PsdLayerSpec;

// A document read from built bytes in a fresh folder, with its work folder beside.
struct Reading {
  test::TempDir dir;
  std::string psd = dir.File("in.psd");
  std::string work = dir.File("work/");
  Document doc;

  Reading() { std::filesystem::create_directory(work); }

  void Read(const std::vector<uint8_t>& bytes) {
    test::WriteAll(psd, bytes);
    ReadPsdFile(psd, work, doc);
  }
  size_t WorkFileCount() const {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(work)) ++n;
    return n;
  }
};

// An RGB document with one small raw layer.
PsdDesc OneLayer(int w, int h) {
  PsdDesc s;
  s.width = w;
  s.height = h;
  s.layers.push_back(MakeLayer(0, 0, 2, 2, {-1, 0, 1, 2}, [](int, int, int) { return 255; }));
  s.mergedImage = false;
  return s;
}

uint8_t Sample(int id, int x, int y) {
  return static_cast<uint8_t>(40 * (id + 1) + 7 * x + 13 * y);
}

TEST(PsdReader, PreviewSizeFollowsThePictureWidth) {
  struct Case {
    int w, h;
    Fixed scale;
    int pw, ph;
  } cases[] = {
      {1500, 1000, 10000, 1500, 1000},  // at the limit: full size
      {800, 600, 10000, 800, 600},
      {1501, 1000, 7995, 1200, 800},  // 799.5 rounds to the even 800
      {2400, 1601, 5000, 1200, 800},  // 800.5 rounds to 800
      {1700, 1000, 7059, 1200, 706},
      {1536, 1000, 7812, 1200, 781},  // 7812.5 rounds to the even 7812
  };
  for (const Case& c : cases) {
    Reading r;
    r.Read(test::BuildPsd(OneLayer(c.w, c.h)));
    EXPECT_EQ(r.doc.PreviewScale, c.scale) << c.w;
    EXPECT_EQ(r.doc.PreviewWidth, c.pw) << c.w;
    EXPECT_EQ(r.doc.PreviewHeight, c.ph) << c.w;
    EXPECT_EQ(r.doc.ImageWidth, c.w);
    EXPECT_EQ(r.doc.ImageHeight, c.h);
  }
}

TEST(PsdReader, PreviewPicturesAreTheLayerSidesTimesTheRoundedScale) {
  PsdDesc s = OneLayer(2400, 1601);
  // 1000 x 601 at 0.5: 300.5 rounds to the even 300.
  s.layers[0] = MakeLayer(
      10, 20, 1000, 601, {-1, 0, 1, 2}, [](int id, int x, int y) { return Sample(id, x, y); },
      true);
  s.layers.push_back(MakeLayer(0, 0, 3, 1, {0, 1, 2}, [](int, int, int) { return 9; }));
  Reading r;
  r.Read(test::BuildPsd(s));
  ASSERT_EQ(r.doc.LayerBitmaps.size(), 2u);
  EXPECT_EQ(r.doc.LayerBitmaps[0].Width(), 500);
  EXPECT_EQ(r.doc.LayerBitmaps[0].Height(), 300);
  EXPECT_EQ(r.doc.LayerAlphas[0].Width(), 500);
  EXPECT_EQ(r.doc.LayerAlphas[0].Height(), 300);
  EXPECT_EQ(r.doc.LayerBitmaps[1].Width(), 2);   // 1.5 rounds to 2
  EXPECT_EQ(r.doc.LayerBitmaps[1].Height(), 0);  // 0.5 rounds to 0
  // The stretch samples: preview pixel (x, y) holds a full-size pixel, never a mix.
  const Bitmap full = LoadBmp(LayerFile(r.work, 1));
  ASSERT_EQ(full.Width(), 1000);
  ASSERT_EQ(full.Height(), 601);
  const Bitmap& p = r.doc.LayerBitmaps[0];
  for (int y : {0, 150, 299}) {
    for (int x : {0, 250, 499}) {
      const int sx = (2 * x + 1) * 1000 / 1000, sy = (2 * y + 1) * 601 / 600;
      EXPECT_EQ(std::memcmp(p.ScanLine(y) + 3 * x, full.ScanLine(sy) + 3 * sx, 3), 0)
          << x << "," << y;
    }
  }
}

TEST(PsdReader, ResolutionAndCentimetres) {
  struct Case {
    bool present;
    uint16_t whole, fraction;
    int width;
    Fixed dpi, widthCm;
  } cases[] = {
      {true, 72, 0, 1000, 720000, 352778},     // 1000 px at 72 DPI: 35.2778 cm
      {true, 72, 32768, 100, 725000, 35034},   // 72.5
      {true, 200, 2048, 100, 2000312, 12698},  // 312.5 ten-thousandths round to the even 312
      {true, 300, 0, 3543, 3000000, 299974},   // 29.9974 cm
      {true, 0, 0, 100, 2000000, 12700},       // 0 stands for 200 DPI
      {false, 0, 0, 100, 2000000, 12700},      // no resolution at all: 200 DPI
  };
  for (const Case& c : cases) {
    PsdDesc s = OneLayer(c.width, 50);
    if (c.present) s.resources.push_back({1005, test::ResolutionData(c.whole, c.fraction), ""});
    Reading r;
    r.Read(test::BuildPsd(s));
    EXPECT_EQ(r.doc.Dpi, c.dpi) << c.whole << "+" << c.fraction;
    EXPECT_EQ(r.doc.WidthCm, c.widthCm) << c.whole << "+" << c.fraction;
    EXPECT_EQ(r.doc.HeightCm, FixedFromReal(50 / FixedToReal(c.dpi) * 2.54));
  }
}

TEST(PsdReader, ResourcesAreFoundWhereverTheyStandAndNeverReadOutsideTheirSection) {
  PsdDesc s = OneLayer(100, 50);
  s.layers.push_back(s.layers[0]);
  s.layers.push_back(s.layers[0]);
  s.layers.push_back(s.layers[0]);
  // A named block first, the group IDs before the resolution, fewer IDs than layers.
  s.resources.push_back({1006, {1, 2, 3}, "Alpha 1"});
  s.resources.push_back({1026, test::GroupIdData({0, 0x0102, 7}), ""});
  s.resources.push_back({1005, test::ResolutionData(150, 0), "x"});
  Reading r;
  r.Read(test::BuildPsd(s));
  EXPECT_EQ(r.doc.Dpi, 1500000);
  ASSERT_EQ(r.doc.LayerCount, 4);
  const uint8_t want[] = {0, 2, 7, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.doc.Layers[size_t(i)].Kind, want[i]) << i;

  // A resolution block too short to hold the resolution, and a block that claims more than its
  // section: the defaults hold.
  PsdDesc t = OneLayer(100, 50);
  t.resources.push_back({1005, {0, 72}, ""});
  std::vector<uint8_t> bytes = test::BuildPsd(t);
  Reading r2;
  r2.Read(bytes);
  EXPECT_EQ(r2.doc.Dpi, 2000000);
  PsdDesc u = OneLayer(100, 50);
  u.resources.push_back({1026, test::GroupIdData({5}), ""});
  test::PsdLayout layout;
  bytes = test::BuildPsd(u, &layout);
  bytes[layout.colourDataEnd + 4 + 8 + 3] = 200;  // the block's size: 200 bytes
  Reading r3;
  r3.Read(bytes);
  EXPECT_EQ(r3.doc.Layers[0].Kind, 0);
}

TEST(GroupKinds, LowByteWhenItNamesAGroupOtherwiseAFreeKind) {
  struct Case {
    std::vector<uint16_t> ids;
    size_t layers;
    std::vector<uint8_t> kinds;
  } cases[] = {
      {{}, 3, {0, 0, 0}},
      {{0, 1, 99, 5}, 4, {0, 1, 99, 5}},
      {{0x0102, 0x0201}, 2, {2, 1}},                  // only the low byte counts
      {{1, 100, 255, 256, 100}, 5, {1, 2, 3, 4, 2}},  // 100, 255 and 256 take free kinds, in order
      {{3, 0x0203, 0x0300}, 3, {3, 3, 1}},
      {{7, 7}, 5, {7, 7, 0, 0, 0}},  // fewer IDs than layers
      {{4, 5, 6}, 2, {4, 5}},        // more IDs than layers
  };
  for (const Case& c : cases) EXPECT_EQ(KindsFromGroupIds(c.ids, c.layers), c.kinds);

  // With all 99 kinds taken, (ID - 1) mod 99 + 1.
  std::vector<uint16_t> ids;
  for (uint16_t k = 1; k <= 99; ++k) ids.push_back(k);
  ids.push_back(300 - 44);  // low byte 0
  const std::vector<uint8_t> kinds = KindsFromGroupIds(ids, ids.size());
  EXPECT_EQ(kinds.back(), (256 - 1) % 99 + 1);
}

TEST(PsdReader, NegativeLayerCountGivesItsAbsoluteValue) {
  PsdDesc s = OneLayer(10, 10);
  s.layers.push_back(s.layers[0]);
  s.layers.push_back(s.layers[0]);
  s.layerCount = -3;
  Reading r;
  r.Read(test::BuildPsd(s));
  EXPECT_EQ(r.doc.LayerCount, 3);
  EXPECT_EQ(r.doc.Layers.size(), 3u);
  EXPECT_EQ(r.WorkFileCount(), 6u);
}

// What Open project reads a project against before it imports: the layer count and width the
// import then gives, and the import's own error for a document it refuses by its structure.
TEST(PsdReader, OutlineIsWhatTheImportGives) {
  test::TempDir dir;
  PsdDesc negative = OneLayer(2000, 10);  // wider than a preview: the width is still the file's
  negative.layers.push_back(negative.layers[0]);
  negative.layerCount = -2;
  const std::string built = dir.File("built.psd");
  test::WriteAll(built, test::BuildPsd(negative));
  const std::string notPsd = dir.File("text.psd");
  test::WriteAll(notPsd, {'h', 'e', 'l', 'l', 'o'});
  const std::pair<std::string, bool> documents[] = {
      {built, false},
      {test::DataFile("im_five_layers_1600.psd"), false},
      {test::DataFile("agpsd_groups.psd"), false},  // empty layers and a folder's
      {test::DataFile("im_gray_rle.psd"), false},
      {notPsd, true},
      {test::DataFile("broken_truncated.psd"), true},
      {test::DataFile("agpsd_zip.psd"), true},
      {dir.File("missing.psd"), true},
  };
  for (const auto& [path, refused] : documents) {
    const std::string work = dir.File("work/");
    std::filesystem::create_directory(work);
    Document doc;
    std::string importError, outlineError;
    try {
      ReadPsdFile(path, work, doc);
    } catch (const PlatformError& e) {
      importError = e.what();
    }
    std::filesystem::remove_all(work);
    try {
      const PsdOutline outline = ReadPsdOutline(path);
      EXPECT_EQ(outline.LayerCount, doc.LayerCount) << path;
      EXPECT_EQ(outline.ImageWidth, doc.ImageWidth) << path;
    } catch (const PlatformError& e) {
      outlineError = e.what();
    }
    EXPECT_EQ(outlineError, importError) << path;
    EXPECT_EQ(importError.empty(), !refused) << path;
  }
}

// One 4 x 1 Gray layer whose grey channel is the given packed row (row count in front).
PsdDesc PackedGray(const std::vector<uint8_t>& packed) {
  PsdDesc s;
  s.width = s.height = 8;
  s.mode = 1;
  PsdLayerSpec l;
  l.right = 4;
  l.bottom = 1;
  test::PsdChannelSpec c;
  c.id = 0;
  c.compression = 1;
  c.data = {0, static_cast<uint8_t>(packed.size())};
  c.data.insert(c.data.end(), packed.begin(), packed.end());
  l.channels.push_back(c);
  s.layers.push_back(l);
  return s;
}

TEST(PsdReader, PackBitsChannels) {
  struct Case {
    std::vector<uint8_t> packed;
    std::vector<uint8_t> grey;
  } cases[] = {
      {{0x80, 0x01, 0xAA, 0xBB, 0xFF, 0x07}, {0xAA, 0xBB, 7, 7}},  // -128 is skipped
      {{0xFD, 0x33}, {0x33, 0x33, 0x33, 0x33}},
      {{0xFF, 0x07}, {7, 7, 0, 0}},                    // a short channel leaves 0
      {{0x05, 1, 2}, {1, 2, 0, 0}},                    // a literal cut short copies what is there
      {{0x02, 1, 2, 3, 0x02, 4, 5, 6}, {1, 2, 3, 4}},  // decoding stops at the layer's size
  };
  for (const Case& c : cases) {
    Reading r;
    r.Read(test::BuildPsd(PackedGray(c.packed)));
    const Bitmap full = LoadBmp(LayerFile(r.work, 1));
    ASSERT_EQ(full.Format(), PixelFormat::Bit8);
    EXPECT_EQ(std::vector<uint8_t>(full.ScanLine(0), full.ScanLine(0) + 4), c.grey);
    EXPECT_EQ(std::vector<uint8_t>(r.doc.LayerBitmaps[0].ScanLine(0),
                                   r.doc.LayerBitmaps[0].ScanLine(0) + 4),
              c.grey);
    const Bitmap alpha = LoadBmp(LayerAlphaFile(r.work, 1));
    EXPECT_EQ(alpha.ScanLine(0)[3], 255);  // no transparency channel: opaque
  }
}

TEST(PsdReader, EmptyLayersGetPicturesWithoutPixels) {
  PsdDesc s = OneLayer(20, 20);
  PsdLayerSpec empty;
  empty.top = empty.bottom = 5;
  empty.left = 3;
  empty.right = 3;
  for (int16_t id : {-1, 0, 1, 2}) empty.channels.push_back(test::RawChannel(id, {}));
  s.layers.push_back(empty);
  PsdLayerSpec inverted = empty;  // edges the wrong way round, as some writers leave them
  inverted.top = 9;
  inverted.bottom = 2;
  inverted.left = 7;
  inverted.right = 4;
  s.layers.push_back(inverted);
  s.layers.push_back(s.layers[0]);
  Reading r;
  r.Read(test::BuildPsd(s));
  ASSERT_EQ(r.doc.LayerCount, 4);
  for (int i : {1, 2}) {
    const Layer& l = r.doc.Layers[size_t(i)];
    EXPECT_EQ(l.Width * l.Height, 0) << i;
    EXPECT_GE(l.Width, 0);
    EXPECT_GE(l.Height, 0);
    EXPECT_TRUE(r.doc.LayerBitmaps[size_t(i)].Empty());
    EXPECT_EQ(r.doc.LayerBitmaps[size_t(i)].Format(), PixelFormat::Bit24);
    EXPECT_TRUE(LoadBmp(LayerFile(r.work, i + 1)).Empty());
    EXPECT_TRUE(LoadBmp(LayerAlphaFile(r.work, i + 1)).Empty());
  }
  EXPECT_EQ(r.doc.Layers[2].Right, 7);
  EXPECT_EQ(r.doc.Layers[2].Bottom, 9);
  EXPECT_EQ(r.doc.LayerBitmaps[3].Width(), 2);
}

TEST(PsdReader, OtherColourModesKeepRecordsButHaveNoPictures) {
  PsdDesc s = OneLayer(30, 20);
  s.mode = 9;  // Lab
  s.layers.push_back(MakeLayer(4, 5, 6, 7, {-1, 0, 1, 2}, Sample));
  s.resources.push_back({1005, test::ResolutionData(96, 0), ""});
  s.resources.push_back({1026, test::GroupIdData({0, 4}), ""});
  Reading r;
  r.Read(test::BuildPsd(s));
  EXPECT_EQ(r.doc.ColorMode, 9);
  EXPECT_EQ(r.doc.ImageWidth, 30);
  EXPECT_EQ(r.doc.LayerCount, 2);
  EXPECT_EQ(r.doc.Layers[1].Left, 4);
  EXPECT_EQ(r.doc.Layers[1].Width, 6);
  EXPECT_EQ(r.doc.Layers[1].Kind, 4);
  EXPECT_EQ(r.doc.Dpi, 960000);
  ASSERT_EQ(r.doc.LayerBitmaps.size(), 2u);
  ASSERT_EQ(r.doc.LayerAlphas.size(), 2u);
  for (const Bitmap& b : r.doc.LayerBitmaps) EXPECT_EQ(b.Format(), PixelFormat::None);
  EXPECT_EQ(r.WorkFileCount(), 0u);
}

TEST(PsdReader, RecordFieldsAreKept) {
  PsdDesc s = OneLayer(10, 10);
  s.layers[0].blendKey = "mul ";
  s.layers[0].opacity = 153;
  s.layers[0].clipping = 1;
  s.layers[0].flags = 8;
  Reading r;
  r.Read(test::BuildPsd(s));
  const Layer& l = r.doc.Layers[0];
  EXPECT_EQ(l.BlendKey, "mul ");
  EXPECT_EQ(l.Opacity, 153);
  EXPECT_EQ(l.Clipping, 1);
  EXPECT_EQ(l.Flags, 8);
  EXPECT_EQ(l.ChannelCount, 4);
  EXPECT_EQ(l.ChannelIds, (std::vector<int16_t>{-1, 0, 1, 2}));
  EXPECT_EQ(l.ChannelLengths, (std::vector<uint32_t>{6, 6, 6, 6}));
  EXPECT_EQ(l.BaseLevel, 0);
  EXPECT_EQ(l.Smooth, 0);
  EXPECT_EQ(l.Depth, 0);
}

// The pixels of one 3 x 2 layer for a mode and a list of channel IDs.
struct RoleCase {
  const char* what;
  uint16_t mode;
  std::vector<int16_t> ids;
};

void PrintTo(const RoleCase& c, std::ostream* os) {
  *os << c.what;
}

class ChannelRoles : public ::testing::TestWithParam<RoleCase> {};

TEST_P(ChannelRoles, AreTakenFromTheChannelIds) {
  const RoleCase& c = GetParam();
  PsdDesc s;
  s.width = s.height = 10;
  s.mode = c.mode;
  s.layers.push_back(MakeLayer(1, 2, 3, 2, c.ids, Sample, c.mode == 4));
  // A user mask (-2) has its own rectangle: here 5 bytes, not 6.
  for (auto& ch : s.layers[0].channels)
    if (ch.id == -2) ch.data.resize(ch.compression ? ch.data.size() : 5);
  Reading r;
  r.Read(test::BuildPsd(s));
  const Bitmap pic = LoadBmp(LayerFile(r.work, 1));
  const Bitmap alpha = LoadBmp(LayerAlphaFile(r.work, 1));
  const int colours = c.mode == 1 ? 1 : c.mode == 3 ? 3 : 4;
  auto has = [&](int id) { return std::find(c.ids.begin(), c.ids.end(), id) != c.ids.end(); };
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(alpha.ScanLine(y)[x], has(-1) ? Sample(-1, x, y) : 255) << c.what;
      for (int id = 0; id < colours; ++id) {
        const int byte = c.mode == 3 ? 2 - id : id;  // RGB is stored blue, green, red
        EXPECT_EQ(pic.ScanLine(y)[x * colours + byte], has(id) ? Sample(id, x, y) : 0)
            << c.what << " channel " << id;
      }
    }
  }
  EXPECT_EQ(std::memcmp(r.doc.LayerBitmaps[0].ScanLine(1), pic.ScanLine(1), 3 * size_t(colours)),
            0);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ChannelRoles,
    ::testing::Values(RoleCase{"RGB transparency first", 3, {-1, 0, 1, 2}},
                      RoleCase{"RGB transparency last", 3, {0, 1, 2, -1}},
                      RoleCase{"RGB without transparency", 3, {0, 1, 2}},
                      RoleCase{"RGB shuffled with a user mask", 3, {2, -2, 0, -1, 1}},
                      RoleCase{"RGB lacking blue", 3, {-1, 0, 1}},
                      RoleCase{"RGB with a spot channel", 3, {-1, 0, 1, 2, 3}},
                      RoleCase{"Gray", 1, {-1, 0}}, RoleCase{"Gray without transparency", 1, {0}},
                      RoleCase{"Gray with RGB channels", 1, {0, 1, 2, -1}},
                      RoleCase{"CMYK transparency first", 4, {-1, 0, 1, 2, 3}},
                      RoleCase{"CMYK transparency last", 4, {0, 1, 2, 3, -1}},
                      RoleCase{"CMYK background", 4, {0, 1, 2, 3}}));

TEST(PsdReader, DuplicateChannelIdsTakeTheFirst) {
  PsdDesc s = OneLayer(10, 10);
  s.layers[0] = MakeLayer(0, 0, 2, 1, {-1, 0, 1, 2}, Sample);
  s.layers[0].channels.push_back(test::RawChannel(0, {1, 1}));
  Reading r;
  r.Read(test::BuildPsd(s));
  EXPECT_EQ(r.doc.LayerBitmaps[0].ScanLine(0)[2], Sample(0, 0, 0));
}

// Refusals: each mutation of a good document and a word the message must hold. Nothing may be
// written to the work folder and the document stays as it was.
struct Refusal {
  const char* what;
  std::function<void(PsdDesc&)> change;
  const char* says;
};

TEST(PsdReader, RefusesWhatItCannotHoldBeforeWritingAnything) {
  const Refusal cases[] = {
      {"no layers", [](PsdDesc& s) { s.layers.clear(); }, "holds no layers"},
      {"256 layers", [](PsdDesc& s) { s.layers.assign(256, s.layers[0]); },
       "256 layers; at most 255"},
      {"too wide", [](PsdDesc& s) { s.width = 32768; }, "32768 x"},
      {"too high", [](PsdDesc& s) { s.height = 40000; }, "at most 32767"},
      {"no width", [](PsdDesc& s) { s.width = 0; }, "damaged"},
      {"layer too wide", [](PsdDesc& s) { s.layers[1].right = s.layers[1].left + 32768; },
       "layer 2 is 32768 x"},
      {"ZIP", [](PsdDesc& s) { s.layers[1].channels[2].compression = 2; }, "layer 2 uses ZIP"},
      {"ZIP with prediction", [](PsdDesc& s) { s.layers[0].channels[0].compression = 3; },
       "ZIP compression with prediction"},
      {"unknown compression", [](PsdDesc& s) { s.layers[0].channels[1].compression = 7; },
       "unknown compression (7)"},
      {"PSB", [](PsdDesc& s) { s.version = 2; }, "(PSB)"},
      // The window keeps width / height in four decimals and divides by it.
      {"1 x 32767", [](PsdDesc& s) { s.width = 1, s.height = 32767; },
       "the picture is 1 x 32767 pixels (0.0127 x 416.1409 cm at 200 dpi)"},
      {"1 x 20000", [](PsdDesc& s) { s.width = 1, s.height = 20000; }, "1 x 20000 pixels"},
      {"a side below 0.0001 cm",
       [](PsdDesc& s) {
         s.height = 1;
         s.resources.push_back({1005, test::ResolutionData(65535, 0), ""});
       },
       "40 x 1 pixels"},
      {"version 3", [](PsdDesc& s) { s.version = 3; }, "version 3"},
      {"16 bits", [](PsdDesc& s) { s.depth = 16; }, "16 bits per channel"},
      // Any mode but Bitmap holds layers of its depth: a Lab document of 16 bits keeps them in
      // an 'Lr16' block, where no reader of 8-bit layers looks, and is refused for its depth.
      {"Lab, 16 bits, as Photoshop stores it",
       [](PsdDesc& s) { s.mode = 9, s.depth = 16, s.layersInLr16 = true; },
       "it has 16 bits per channel; only 8 bits per channel can be imported"},
      {"Lab, 16 bits, layers where 8-bit ones are", [](PsdDesc& s) { s.mode = 9, s.depth = 16; },
       "it has 16 bits per channel; only 8 bits per channel can be imported"},
      {"Lab, 32 bits", [](PsdDesc& s) { s.mode = 9, s.depth = 32, s.layersInLr16 = true; },
       "it has 32 bits per channel; only 8 bits per channel can be imported"},
      {"Multichannel, 16 bits", [](PsdDesc& s) { s.mode = 7, s.depth = 16, s.layersInLr16 = true; },
       "it has 16 bits per channel; only 8 bits per channel can be imported"},
      {"Duotone, 16 bits", [](PsdDesc& s) { s.mode = 8, s.depth = 16; },
       "it has 16 bits per channel; only 8 bits per channel can be imported"},
      {"Bitmap (1 bit, never with layers)",
       [](PsdDesc& s) { s.mode = 0, s.depth = 1, s.layers.clear(); }, "it holds no layers"},
      {"not a PSD", [](PsdDesc& s) { s.signature = "8BIM"; }, "not a Photoshop document"},
      {"no pixel channel",
       [](PsdDesc& s) {
         for (auto& c : s.layers[1].channels) c.id = 7;
       },
       "layer 2 has no channel with pixels"},
      {"raw channel too short", [](PsdDesc& s) { s.layers[1].channels[3].data.pop_back(); },
       "too short"},
      {"packed channel that cannot fill the layer",
       [](PsdDesc& s) {
         s.layers[0] = MakeLayer(0, 0, 300, 1, {-1, 0, 1, 2}, Sample, true);
         s.layers[0].channels[1].data = {0, 2, 0xFF, 7};  // 2 packed bytes for 300 pixels
       },
       "too short"},
  };
  for (const Refusal& c : cases) {
    PsdDesc s;
    s.width = 40;
    s.height = 30;
    s.layers.push_back(MakeLayer(0, 0, 4, 3, {-1, 0, 1, 2}, Sample, true));
    s.layers.push_back(MakeLayer(5, 6, 7, 8, {0, 1, 2, -1}, Sample));
    c.change(s);
    Reading r;
    r.doc.LayerCount = 77;
    try {
      r.Read(test::BuildPsd(s));
      ADD_FAILURE() << c.what << ": read without an error";
    } catch (const PlatformError& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find(c.says), std::string::npos) << c.what << ": " << text;
      EXPECT_NE(text.find(r.psd), std::string::npos) << c.what << ": " << text;
    }
    EXPECT_EQ(r.WorkFileCount(), 0u) << c.what;
    EXPECT_EQ(r.doc.LayerCount, 77) << c.what;
    EXPECT_TRUE(r.doc.Layers.empty()) << c.what;
  }
}

// A refusal names the document as every message names a path: on one line, as it is (a line
// break and a right-to-left override shown by their bytes), a long path by its start and its end.
TEST(PsdReader, RefusalsNameTheDocumentShortOnOneLine) {
  test::TempDir dir;
  const std::string longFolder = dir.File(std::string(100, 'a') + "/" + std::string(100, 'b'));
  std::filesystem::create_directories(longFolder);
  const std::string longPath = longFolder + "/picture.psd";
  const std::pair<std::string, std::string> documents[] = {
      {dir.File("two\nlines\u202eexe.psd"),
       "\"" + dir.File("two\\x0Alines\\xE2\\x80\\xAEexe.psd") + "\""},
      {longPath,
       "\"" + longPath.substr(0, 40) + "\u2026" + longPath.substr(longPath.size() - 100) + "\""},
  };
  PsdDesc good = OneLayer(40, 30);
  PsdDesc noWidth = good, tooNarrow = good, tooDeep = good, pastTheEnd = good;
  noWidth.width = 0;
  tooNarrow.width = 1, tooNarrow.height = 20000;
  tooDeep.depth = 16;
  pastTheEnd.layers[0].channels[1].lengthInRecord = 1'000'000;
  const std::vector<uint8_t> notAPsd = {'h', 'e', 'l', 'l', 'o'};
  for (const auto& [path, quoted] : documents) {
    const std::pair<std::vector<uint8_t>, std::string> cases[] = {
        {notAPsd, quoted + " cannot be imported: it is not a Photoshop document."},
        {test::BuildPsd(noWidth),
         "The Photoshop document " + quoted + " is damaged: the picture is 0 x 30 pixels."},
        {test::BuildPsd(tooDeep), quoted +
                                      " cannot be imported: it has 16 bits per channel; only 8 "
                                      "bits per channel can be imported."},
        {test::BuildPsd(pastTheEnd),
         "Read beyond end of file " + quoted +
             ": the pixel data of layer 1 runs past the end of the file."},
        {test::BuildPsd(tooNarrow),
         quoted + " cannot be imported: the picture is 1 x 20000 pixels (0.0127 x 254 cm at "
                  "200 dpi); a picture narrower than 1/20000 of its height, or with a side below "
                  "0.0001 cm, cannot be imported."},
    };
    for (const auto& [bytes, want] : cases) {
      test::WriteAll(path, bytes);
      const std::string work = dir.File("work/");
      std::filesystem::create_directory(work);
      Document doc;
      std::string said = "(no error)";
      try {
        ReadPsdFile(path, work, doc);
      } catch (const PlatformError& e) {
        said = e.what();
      }
      EXPECT_EQ(said, want);
      std::filesystem::remove_all(work);
    }
  }
}

TEST(PsdReader, EmptyLayerSectionsAreRefused) {
  PsdDesc s = OneLayer(10, 10);
  test::PsdLayout layout;
  const std::vector<uint8_t> good = test::BuildPsd(s, &layout);
  for (size_t field : {layout.resourcesEnd, layout.resourcesEnd + 4}) {
    std::vector<uint8_t> bytes = good;
    std::memset(&bytes[field], 0, 4);
    Reading r;
    EXPECT_THROW(
        {
          try {
            r.Read(bytes);
          } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find("holds no layers"), std::string::npos);
            throw;
          }
        },
        FormatError);
  }
}

TEST(PsdReader, EveryCutBeforeTheEndOfTheLayersFailsCleanly) {
  PsdDesc s;
  s.width = 12;
  s.height = 9;
  s.resources.push_back({1005, test::ResolutionData(300, 0), ""});
  s.resources.push_back({1026, test::GroupIdData({1, 1}), ""});
  s.layers.push_back(MakeLayer(0, 0, 5, 4, {-1, 0, 1, 2}, Sample, true));
  s.layers.push_back(MakeLayer(2, 3, 4, 2, {0, 1, 2, -1}, Sample));
  test::PsdLayout layout;
  const std::vector<uint8_t> good = test::BuildPsd(s, &layout);
  for (size_t cut = 0; cut < good.size(); ++cut) {
    Reading r;
    test::WriteAll(r.psd, std::vector<uint8_t>(good.begin(), good.begin() + long(cut)));
    if (cut < layout.layerSectionEnd) {
      EXPECT_THROW(ReadPsdFile(r.psd, r.work, r.doc), PlatformError) << cut;
      EXPECT_EQ(r.WorkFileCount(), 0u) << cut;
      EXPECT_EQ(r.doc.LayerCount, 0) << cut;
    } else {
      // The merged image is not read.
      EXPECT_NO_THROW(ReadPsdFile(r.psd, r.work, r.doc)) << cut;
      EXPECT_EQ(r.doc.LayerCount, 2);
    }
  }
}

TEST(PsdReader, LengthsPastTheEndFailCleanly) {
  PsdDesc s = OneLayer(10, 10);
  s.layers[0] = MakeLayer(0, 0, 3, 3, {-1, 0, 1, 2}, Sample, true);
  test::PsdLayout layout;
  const std::vector<uint8_t> good = test::BuildPsd(s, &layout);
  const size_t record = layout.resourcesEnd + 4 + 4 + 2;
  struct Patch {
    const char* what;
    size_t at;
    uint32_t value;
  } patches[] = {
      {"colour mode data", layout.headerEnd, 0xFFFFFFF0u},
      {"resources", layout.colourDataEnd, 0x7FFFFFFFu},
      {"layer section", layout.resourcesEnd, 0xFFFFFFFFu},
      {"layer information", layout.resourcesEnd + 4, 0xFFFFFFF0u},
      {"channel length", record + 18 + 2, 0xFFFFFFF0u},
      {"last channel length", record + 18 + 18 + 2, 0x00100000u},
      {"extra data length", record + 18 + 24 + 12, 0xFFFFFF00u},
      {"layer bottom", record + 8, 0x00007000u},  // a huge layer with a few bytes of data
      {"layer right", record + 12, 0x00007000u},
  };
  for (const Patch& p : patches) {
    std::vector<uint8_t> bytes = good;
    for (int i = 0; i < 4; ++i) bytes[p.at + size_t(i)] = uint8_t(p.value >> (24 - 8 * i));
    Reading r;
    EXPECT_THROW(r.Read(bytes), PlatformError) << p.what;
    EXPECT_EQ(r.WorkFileCount(), 0u) << p.what;
  }
  Reading missing;
  EXPECT_THROW(ReadPsdFile(missing.dir.File("none.psd"), missing.work, missing.doc), FileError);
}

TEST(PsdReader, AnUnwritableWorkFolderRaisesAFileError) {
  Reading r;
  test::WriteAll(r.psd, test::BuildPsd(OneLayer(10, 10)));
  EXPECT_THROW(ReadPsdFile(r.psd, r.dir.File("no/such/folder/"), r.doc), FileError);
  EXPECT_EQ(r.doc.LayerCount, 0);
}

TEST(PsdReader, KeepsProportionsDownTo1In19999) {
  Reading r;
  PsdDesc s = OneLayer(1, 19999);
  r.Read(test::BuildPsd(s));
  EXPECT_EQ(r.doc.ImageHeight, 19999);
}

// Rows of a layer above or below the picture never show: the work files and previews hold only
// the rows on the picture, whatever height the layer declares. (The layer is far wider than the
// picture, so its preview comes from the work files.)
TEST(PsdReader, KeepsOnlyTheLayerRowsOnThePicture) {
  struct Case {
    int top;
    int first, rows;  // the layer rows kept
  } cases[] = {{0, 0, 10},    {-1995, 1995, 5}, {-2996, 2996, 4}, {6, 0, 4},
               {-5000, 0, 0}, {10, 0, 0},       {-2000, 2000, 0}};
  const int w = 1500, h = 2000;
  for (const Case& c : cases) {
    SCOPED_TRACE("layer top " + std::to_string(c.top));
    PsdDesc s;
    s.width = 20;
    s.height = 10;
    s.mergedImage = false;
    s.layers.push_back(MakeLayer(-7, c.top, w, h + 1000 * (c.top == -2996), {-1, 0}, Sample, true));
    if (c.top == -2000) s.layers[0] = MakeLayer(-7, c.top, w, h, {-1, 0}, Sample, false);
    Reading r;
    r.Read(test::BuildPsd(s));
    EXPECT_EQ(r.doc.Layers[0].Top, c.top);  // the record stays as declared
    const Bitmap pic = LoadBmp(LayerFile(r.work, 1));
    const Bitmap alpha = LoadBmp(LayerAlphaFile(r.work, 1));
    ASSERT_EQ(pic.Height(), c.rows);
    ASSERT_EQ(alpha.Height(), c.rows);
    EXPECT_EQ(pic.Width(), w);
    r.doc.WorkDir = r.work;
    EXPECT_TRUE(r.doc.LayerBitmaps[0].Empty());
    EXPECT_EQ(LayerPreviewFiles(r.doc, 0).Height(), c.rows);
    int wrong = 0;
    for (int y = 0; y < c.rows; ++y)
      for (int x = 0; x < w; x += 7) {
        wrong += pic.ScanLine(y)[3 * x + 2] != Sample(0, x, c.first + y);
        wrong += pic.ScanLine(y)[3 * x] != 0;
        wrong += alpha.ScanLine(y)[x] != Sample(-1, x, c.first + y);
      }
    EXPECT_EQ(wrong, 0);
  }
}

// The import decodes a layer a band of rows at a time, writes each band to its place in the work
// files and samples the previews from it. Whatever the mode, width (row padding, pixels left
// after the sixteen-pixel steps), channels present and rows cut off, the work files hold the
// bytes SaveBmp writes for the kept rows, and the previews are the stretch of the whole kept
// picture.
TEST(PsdReader, BandsMakeTheWholePictureWorkFilesAndPreviews) {
  struct Case {
    const char* what;
    uint16_t mode;
    int docW, docH;
    int left, top, w, h;
    std::vector<int16_t> ids;
    bool packed;
  } cases[] = {
      {"rgb, sampled preview, rows cut above and below",
       3,
       1601,
       900,
       -5,
       -30,
       1617,
       960,
       {-1, 0, 1, 2},
       true},
      {"rgb, raw, no green and no transparency", 3, 1601, 900, 0, 100, 1603, 700, {2, 0}, false},
      {"grey, sampled preview", 1, 2001, 600, 0, 0, 2001, 600, {-1, 0}, true},
      {"cmyk, sampled preview", 4, 1502, 500, 0, -10, 1502, 530, {-1, 0, 1, 2, 3}, true},
      {"rgb, full-size preview", 3, 1000, 700, 3, -40, 997, 800, {-1, 0, 1, 2}, true},
      {"grey, full-size preview, raw, opaque", 1, 999, 300, 0, 0, 999, 300, {0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PsdDesc s;
    s.mode = c.mode;
    s.width = c.docW;
    s.height = c.docH;
    s.mergedImage = false;
    s.layers.push_back(MakeLayer(c.left, c.top, c.w, c.h, c.ids, Sample, c.packed));
    Reading r;
    r.Read(test::BuildPsd(s));
    const Layer& l = r.doc.Layers[0];
    const RowSpan kept = KeptRows(r.doc, l);
    const RowSpan shown = ShownPreviewRows(r.doc, l);
    ASSERT_GT(kept.Count, 0);

    const std::string files[2] = {LayerFile(r.work, 1), LayerAlphaFile(r.work, 1)};
    const Bitmap pic = LoadBmp(files[0]), alpha = LoadBmp(files[1]);
    for (const std::string& f : files) {
      const std::string again = r.dir.File("again.bmp");
      SaveBmp(LoadBmp(f), again);
      EXPECT_EQ(test::ReadAll(f), test::ReadAll(again)) << f;
    }
    ASSERT_EQ(pic.Height(), kept.Count);
    ASSERT_EQ(pic.Width(), c.w);
    const auto has = [&](int id) { return std::count(c.ids.begin(), c.ids.end(), id) > 0; };
    const int colours = c.mode == 1 ? 1 : c.mode == 3 ? 3 : 4;
    int wrong = 0;
    for (int y = 0; y < kept.Count; ++y)
      for (int x = 0; x < c.w; ++x) {
        for (int ch = 0; ch < colours; ++ch) {
          const int at = c.mode == 3 ? 2 - ch : ch;  // RGB is stored blue, green, red
          const uint8_t want = has(int16_t(ch)) ? Sample(ch, x, kept.First + y) : 0;
          wrong += pic.ScanLine(y)[colours * x + at] != want;
        }
        const uint8_t opaque = has(-1) ? Sample(-1, x, kept.First + y) : 255;
        wrong += alpha.ScanLine(y)[x] != opaque;
      }
    EXPECT_EQ(wrong, 0);

    const int64_t previewRows = PreviewRowsOf(l.Height, r.doc.PreviewScale);
    const Bitmap* previews[2] = {&r.doc.LayerBitmaps[0], &r.doc.LayerAlphas[0]};
    const Bitmap* sources[2] = {&pic, &alpha};
    for (int k = 0; k < 2; ++k) {
      Bitmap want(previews[k]->Width(), shown.Count, sources[k]->Format());
      StretchNearestRows(*sources[k], kept.First, l.Height, want, shown.First, previewRows);
      ASSERT_EQ(previews[k]->Height(), want.Height());
      ASSERT_EQ(previews[k]->Format(), want.Format());
      for (int y = 0; y < want.Height(); ++y)
        ASSERT_EQ(std::memcmp(previews[k]->ScanLine(y), want.ScanLine(y), want.Stride()), 0)
            << "preview " << k << " row " << y;
    }
  }
}

// An import takes over the memory of pictures freed before it (the last import's previews) and
// does not clear it first: every byte of its previews, row padding included, must still come out
// as from a fresh import. The first import's previews are filled with other bytes and freed, and
// the same document is imported again into their memory.
TEST(PsdReader, PreviewsOverReusedMemoryComeOutWhole) {
  struct Case {
    const char* what;
    uint16_t mode;
    int docW, docH, w, h;
  } cases[] = {
      {"rgb, sampled preview 1201 wide (padded rows)", 3, 1601, 900, 1603, 900},
      {"rgb, full-size preview 997 wide (padded rows)", 3, 1000, 700, 997, 700},
      {"grey, full-size preview 999 wide (padded rows)", 1, 999, 300, 999, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReleaseKeptPictures();
    PsdDesc s;
    s.mode = c.mode;
    s.width = c.docW;
    s.height = c.docH;
    s.mergedImage = false;
    s.layers.push_back(MakeLayer(0, 0, c.w, c.h, {-1, 0, 1, 2}, Sample, true));
    const std::vector<uint8_t> bytes = test::BuildPsd(s);
    Reading r;
    r.Read(bytes);
    const std::string files[2] = {LayerFile(r.work, 1), LayerAlphaFile(r.work, 1)};
    const std::vector<uint8_t> firstFiles[2] = {test::ReadAll(files[0]), test::ReadAll(files[1])};
    std::vector<const uint8_t*> freed;
    for (Bitmap* b : {&r.doc.LayerBitmaps[0], &r.doc.LayerAlphas[0]}) {
      ASSERT_GE(b->ByteCount(), size_t{256} << 10) << "large enough to be kept for reuse";
      std::memset(b->Bits(), 0xA5, b->ByteCount());
      freed.push_back(b->Bits());
    }
    r.doc = Document{};
    r.Read(bytes);

    const Bitmap* previews[2] = {&r.doc.LayerBitmaps[0], &r.doc.LayerAlphas[0]};
    for (int k = 0; k < 2; ++k) {
      EXPECT_NE(std::find(freed.begin(), freed.end(), previews[k]->Bits()), freed.end())
          << "preview " << k << " is in the freed memory";
      EXPECT_EQ(test::ReadAll(files[k]), firstFiles[k]);
      const Bitmap source = LoadBmp(files[k]);
      Bitmap want(previews[k]->Width(), previews[k]->Height(), source.Format());
      StretchNearest(source, want);
      ASSERT_EQ(previews[k]->Format(), want.Format());
      for (int y = 0; y < want.Height(); ++y)
        ASSERT_EQ(std::memcmp(previews[k]->ScanLine(y), want.ScanLine(y), want.Stride()), 0)
            << "preview " << k << " row " << y;
    }
  }
}

size_t VirtualMemoryBytes();

// Runs f in a child process under a resource limit and returns what it reported: "ok" or the
// message of the error it raised. For the address space the limit is the room left above what
// the child holds once it has let go of what it keeps.
std::string InChild(int resource, rlim_t limit, const std::function<void()>& f) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::signal(SIGXFSZ, SIG_IGN);  // a file past the limit gives an error, not a signal
    // Large blocks come from fresh mappings, so memory that earlier tests freed (inside the heap
    // or kept by the picture pool) cannot serve them and the address-space limit decides.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    ReleaseKeptPictures();
    if (resource == RLIMIT_AS) limit += VirtualMemoryBytes();
    const rlimit l{limit, limit};
    setrlimit(resource, &l);
    std::string said = "ok";
    try {
      f();
    } catch (const std::exception& e) {
      said = e.what();
    }
    [[maybe_unused]] const ssize_t n = write(fds[1], said.data(), said.size());
    _exit(0);
  }
  close(fds[1]);
  std::string said;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return said;
}

size_t VirtualMemoryBytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

// When memory or disk runs out, the message names the file and the work folder keeps nothing of
// the import: a small first layer is written before the second one fails.
TEST(PsdReader, AnImportThatRunsOutLeavesNoWorkFileAndNamesTheFile) {
  struct Case {
    const char* what;
    int resource;
    int width, height;  // of the picture and its second layer
    const char* says;   // besides a file name
  } cases[] = {
      // The import holds no layer at full size, but a picture up to 1500 pixels wide keeps its
      // previews at full size: here 108 MB, more than malloc may serve from memory it holds
      // already, which includes the arenas of threads earlier tests started (each may grow to
      // 64 MB inside address space it has reserved).
      {"memory", RLIMIT_AS, 1500, 24000, "Not enough memory"},
      {"disk", RLIMIT_FSIZE, 400, 400, "ly2.gjs"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reserves far more address space than any limit would leave.
    if (c.resource == RLIMIT_AS) continue;
#endif
    PsdDesc s;
    s.width = c.width;
    s.height = c.height;
    s.mergedImage = false;
    s.layers.push_back(MakeLayer(0, 0, 4, 4, {-1, 0, 1, 2}, Sample));
    s.layers.push_back(MakeLayer(
        0, 0, c.width, c.height, {-1, 0}, [](int, int, int) { return 99; }, true));
    Reading r;
    test::WriteAll(r.psd, test::BuildPsd(s));
    const rlim_t limit = c.resource == RLIMIT_AS ? rlim_t{24} << 20 : 200000;
    const std::string said = InChild(c.resource, limit, [&] { ReadPsdFile(r.psd, r.work, r.doc); });
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    if (c.resource == RLIMIT_AS) {
      EXPECT_NE(said.find(r.psd), std::string::npos) << said;
    }
    EXPECT_EQ(r.WorkFileCount(), 0u);
  }
}

// Layers declared far wider than the picture: the import's memory follows the picture, not the
// layers' widths. Twelve layers of 32767 x 100 pixels over a picture of 100 x 100 would hold
// 157 MB of previews at the layers' width; the import, a preview composite and a single-layer
// view all fit in 48 MiB.
TEST(PsdReader, MemoryFollowsThePictureNotTheLayerWidths) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves far more address space than the limit leaves";
#endif
  PsdDesc s;
  s.width = 100;
  s.height = 100;
  s.mergedImage = false;
  for (int k = 0; k < 12; ++k)
    s.layers.push_back(MakeLayer(
        -16000 + 9 * k, 0, 32767, 100, {-1, 0, 1, 2},
        [k](int id, int x, int) { return uint8_t(id < 0 ? 255 : (x / 1000 + k) * 7); }, true));
  Reading r;
  test::WriteAll(r.psd, test::BuildPsd(s));
  r.doc.WorkDir = r.work;
  const std::string said = InChild(RLIMIT_AS, rlim_t{48} << 20, [&] {
    ReadPsdFile(r.psd, r.work, r.doc);
    ViewRequest view;
    for (const Layer& l : r.doc.Layers) view.LayerX.push_back(l.Left);
    Bitmap composed, mask;
    ComposeView(r.doc, BuildCameraGroups(r.doc.Layers, r.doc.LayerCount), view,
                ComposeSize::Preview, composed, mask);
    ComposeSingleLayerView(r.doc, 3, composed, mask);
  });
  EXPECT_EQ(said, "ok");
}

// Every thread of an import reads the file opened at the start: a document replaced under its
// name once the import has begun (here right after its structure is read, before any layer) is
// not read, and the import is the first document's alone.
TEST(PsdReader, ReadsTheFileItOpenedWhenItsNameIsReplaced) {
  auto document = [](int seed) {
    PsdDesc s;
    s.width = 300;
    s.height = 300;
    s.mergedImage = false;
    for (int k = 0; k < 8; ++k)
      s.layers.push_back(MakeLayer(k, -k, 300, 300, {-1, 0, 1, 2}, [seed](int id, int x, int y) {
        return uint8_t(seed * 101 + id * 7 + x * 3 + y);
      }));
    return test::BuildPsd(s);
  };
  const std::vector<uint8_t> first = document(1), second = document(2);
  ASSERT_EQ(first.size(), second.size()) << "the same structure, other pixels";
  Reading alone;
  alone.Read(first);
  Reading r;
  test::WriteAll(r.psd, first);
  const std::string replacement = r.dir.File("replacement.psd");
  test::WriteAll(replacement, second);
  SetPsdOpenedHookForTests([&] { std::filesystem::rename(replacement, r.psd); });
  try {
    ReadPsdFile(r.psd, r.work, r.doc);
  } catch (...) {
    SetPsdOpenedHookForTests({});
    throw;
  }
  SetPsdOpenedHookForTests({});
  ASSERT_EQ(test::ReadAll(r.psd), second) << "the name now names the other document";
  ASSERT_EQ(r.doc.LayerCount, 8);
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE("layer " + std::to_string(n));
    EXPECT_EQ(test::ReadAll(LayerFile(r.work, n)), test::ReadAll(LayerFile(alone.work, n)));
    EXPECT_EQ(test::ReadAll(LayerAlphaFile(r.work, n)),
              test::ReadAll(LayerAlphaFile(alone.work, n)));
    const Bitmap& got = r.doc.LayerBitmaps[size_t(n - 1)];
    const Bitmap& want = alone.doc.LayerBitmaps[size_t(n - 1)];
    ASSERT_EQ(got.ByteCount(), want.ByteCount());
    EXPECT_EQ(std::memcmp(got.Bits(), want.Bits(), got.ByteCount()), 0);
  }
}

// Layers are read a few at a time; when several fail, the error is the first failing layer's,
// as when they are read in order, and no work file is left.
TEST(PsdReader, OfSeveralFailingLayersTheFirstIsNamed) {
  PsdDesc s;
  s.width = 400;
  s.height = 400;
  s.mergedImage = false;
  s.layers.push_back(MakeLayer(0, 0, 4, 4, {-1, 0, 1, 2}, Sample));
  for (int k = 0; k < 4; ++k)  // each too large for the file size limit
    s.layers.push_back(MakeLayer(0, 0, 400, 400, {-1, 0}, Sample, true));
  Reading r;
  test::WriteAll(r.psd, test::BuildPsd(s));
  for (int run = 0; run < 5; ++run) {
    const std::string said =
        InChild(RLIMIT_FSIZE, 200000, [&] { ReadPsdFile(r.psd, r.work, r.doc); });
    EXPECT_NE(said.find("ly2.gjs"), std::string::npos) << said;
    EXPECT_EQ(r.WorkFileCount(), 0u);
  }
}

}  // namespace
}  // namespace lentora
