// The reader against documents that other programs wrote (ImageMagick, GIMP, ag-psd; see
// tests/data/README.md), checked against what ImageMagick itself decodes from the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "document/psd_reader.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "shared/work_files.h"
#include "test_support.h"

namespace lentora {
namespace {

const std::string kConvert = "/usr/bin/convert";

struct Fixture {
  const char* file;
  uint16_t mode;
  int layers;
  std::vector<uint8_t> kinds;  // empty: all 0
};

void PrintTo(const Fixture& f, std::ostream* os) {
  *os << f.file;
}

// One line of `identify` per picture of the file: the merged image, then each non-empty layer.
struct Scene {
  int w = 0, h = 0, x = 0, y = 0;
  double dpi = 0;
  std::string colourspace;
};

std::vector<Scene> Identify(const std::string& path) {
  int status = 0;
  const std::string out = test::RunCommand(
      "identify -format '%w %h %X %Y %x %[colorspace]\\n' '" + path + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  std::vector<Scene> scenes;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    Scene s;
    std::istringstream l(line);
    l >> s.w >> s.h >> s.x >> s.y >> s.dpi >> s.colourspace;
    scenes.push_back(s);
  }
  return scenes;
}

// The pixels ImageMagick decodes from one picture of the file, as raw bytes of `format`.
std::vector<uint8_t> Decode(const std::string& path, size_t scene, const std::string& options,
                            const std::string& format) {
  int status = 0;
  const std::string out = test::RunCommand(kConvert + " '" + path + "[" + std::to_string(scene) +
                                               "]' " + options + " -depth 8 " + format + ":-",
                                           &status);
  EXPECT_EQ(status, 0);
  return std::vector<uint8_t>(out.begin(), out.end());
}

// Reads the file and checks size, mode, resolution, kinds, every layer's rectangle and every
// pixel of its work files and preview pictures against ImageMagick's decoding. The work files
// hold the layer's rows that lie on the picture (at scale 1 the preview samples no others).
void CheckAgainstImageMagick(const std::string& path, const Fixture& f) {
  test::TempDir dir;
  Document doc;
  ReadPsdFile(path, dir.Path(), doc);

  const std::vector<Scene> scenes = Identify(path);
  ASSERT_GE(scenes.size(), 2u);
  EXPECT_EQ(doc.ColorMode, f.mode);
  EXPECT_EQ(scenes[0].colourspace, f.mode == 1 ? "Gray" : f.mode == 3 ? "sRGB" : "CMYK");
  EXPECT_EQ(doc.ImageWidth, scenes[0].w);
  EXPECT_EQ(doc.ImageHeight, scenes[0].h);
  EXPECT_EQ(doc.Dpi, FixedFromReal(scenes[0].dpi));
  EXPECT_EQ(doc.WidthCm, FixedFromReal(scenes[0].w / FixedToReal(doc.Dpi) * 2.54));
  EXPECT_EQ(doc.PreviewScale, kFixedOne);
  ASSERT_EQ(doc.LayerCount, f.layers);
  ASSERT_EQ(doc.Layers.size(), size_t(f.layers));
  for (size_t i = 0; i < doc.Layers.size(); ++i)
    EXPECT_EQ(doc.Layers[i].Kind, f.kinds.empty() ? 0 : f.kinds[i]) << "layer " << i + 1;

  // ImageMagick leaves out empty layers: scene k + 1 is the k-th layer with pixels.
  const int colours = f.mode == 1 ? 1 : f.mode == 3 ? 3 : 4;
  const std::string format = f.mode == 1 ? "gray" : f.mode == 3 ? "rgb" : "cmyk";
  size_t scene = 0;
  for (size_t i = 0; i < doc.Layers.size(); ++i) {
    const Layer& l = doc.Layers[i];
    const Bitmap pic = LoadBmp(LayerFile(dir.Path(), int(i) + 1));
    const Bitmap alpha = LoadBmp(LayerAlphaFile(dir.Path(), int(i) + 1));
    const int first = std::clamp(-l.Top, 0, l.Height);
    const int rows = std::clamp(doc.ImageHeight - l.Top, 0, l.Height) - first;
    ASSERT_EQ(pic.Width(), l.Width);
    ASSERT_EQ(pic.Height(), std::max(0, rows));
    ASSERT_EQ(alpha.Width(), l.Width);
    ASSERT_EQ(alpha.Height(), pic.Height());
    if (l.Width == 0 || l.Height == 0) continue;
    ++scene;
    ASSERT_LT(scene, scenes.size());
    const Scene& s = scenes[scene];
    SCOPED_TRACE("layer " + std::to_string(i + 1));
    EXPECT_EQ(l.Left, s.x);
    EXPECT_EQ(l.Top, s.y);
    EXPECT_EQ(l.Width, s.w);
    EXPECT_EQ(l.Height, s.h);

    const std::vector<uint8_t> colour = Decode(path, scene, "", format);
    const std::vector<uint8_t> opacity = Decode(path, scene, "-alpha extract", "gray");
    ASSERT_EQ(colour.size(), size_t(l.Width) * l.Height * colours);
    ASSERT_EQ(opacity.size(), size_t(l.Width) * l.Height);
    int wrong = 0;
    for (int y = 0; y < pic.Height(); ++y) {
      for (int x = 0; x < l.Width; ++x) {
        const size_t p = size_t(first + y) * l.Width + x;
        for (int c = 0; c < colours; ++c) {
          const int byte = f.mode == 3 ? 2 - c : c;  // RGB is kept blue, green, red
          int want = colour[p * colours + c];
          if (f.mode == 4) want = 255 - want;  // the PSD keeps CMYK as inverted ink
          wrong += pic.ScanLine(y)[x * colours + byte] != want;
        }
        // ImageMagick folds the layer's opacity into the alpha it decodes.
        const double folded = alpha.ScanLine(y)[x] * l.Opacity / 255.0;
        wrong += std::abs(folded - opacity[p]) > 1.0;
      }
    }
    EXPECT_EQ(wrong, 0);
    // At scale 1 the preview pictures are the full-size ones.
    const Bitmap& preview = doc.LayerBitmaps[i];
    ASSERT_EQ(preview.Width(), l.Width);
    ASSERT_EQ(preview.Height(), pic.Height());
    for (int y = 0; y < pic.Height(); ++y) {
      EXPECT_EQ(std::memcmp(preview.ScanLine(y), pic.ScanLine(y), size_t(l.Width) * colours), 0);
      EXPECT_EQ(std::memcmp(doc.LayerAlphas[i].ScanLine(y), alpha.ScanLine(y), size_t(l.Width)), 0);
    }
  }
  EXPECT_EQ(scene + 1, scenes.size());
}

class ForeignPsd : public ::testing::TestWithParam<Fixture> {};

TEST_P(ForeignPsd, ReadsWhatImageMagickDecodes) {
  CheckAgainstImageMagick(test::DataFile(GetParam().file), GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ForeignPsd,
    ::testing::Values(Fixture{"im_rgb_raw.psd", 3, 3, {}}, Fixture{"im_rgb_rle.psd", 3, 3, {}},
                      Fixture{"im_gray_raw.psd", 1, 3, {}}, Fixture{"im_gray_rle.psd", 1, 3, {}},
                      Fixture{"im_cmyk_raw.psd", 4, 3, {}}, Fixture{"im_cmyk_rle.psd", 4, 3, {}},
                      Fixture{"gimp_rgb.psd", 3, 3, {}}, Fixture{"gimp_gray.psd", 1, 3, {}},
                      Fixture{"agpsd_cmyk.psd", 4, 3, {}},
                      // 1026 holds 0, 0, 1, 1, 0x0102, 256, 300, 0, 3, 3, 0; the folder adds
                      // layers 8 and 11 (empty). 256 has no usable low byte and takes kind 4.
                      Fixture{"agpsd_groups.psd", 3, 11, {0, 0, 1, 1, 2, 4, 44, 0, 3, 3, 0}}),
    [](const ::testing::TestParamInfo<Fixture>& p) {
      std::string n = p.param.file;
      return n.substr(0, n.find('.'));
    });

// The shipped sample: 9 layers, the three poses of the figure form camera group 1.
TEST(ForeignPsd, SampleDocument) {
  const std::string path = std::string(LENTORA_SAMPLE_DIR) + "/landscape.psd";
  CheckAgainstImageMagick(path, Fixture{"landscape.psd", 3, 9, {0, 0, 0, 0, 0, 0, 1, 1, 1}});
  test::TempDir dir;
  Document doc;
  ReadPsdFile(path, dir.Path(), doc);
  EXPECT_EQ(doc.ImageWidth, 1500);
  EXPECT_EQ(doc.PreviewWidth, 1500);
  EXPECT_EQ(doc.Dpi, 3000000);
  EXPECT_EQ(doc.WidthCm, 127000);
}

TEST(ForeignPsd, ZipCompressedChannelsAreRefusedByName) {
  test::TempDir dir;
  Document doc;
  try {
    ReadPsdFile(test::DataFile("agpsd_zip.psd"), dir.Path(), doc);
    FAIL() << "read a ZIP compressed document";
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("ZIP compression"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(ForeignPsd, RecordsKeepWhatTheWriterSet) {
  test::TempDir dir;
  Document doc;
  ReadPsdFile(test::DataFile("gimp_rgb.psd"), dir.Path(), doc);
  EXPECT_EQ(doc.Layers[2].Opacity, 153);  // 60 %
  EXPECT_EQ(doc.Layers[2].Top, -3);
  EXPECT_EQ(doc.Layers[2].BlendKey, "norm");
  ReadPsdFile(test::DataFile("im_gray_rle.psd"), dir.Path(), doc);
  EXPECT_EQ(doc.Layers[0].ChannelIds, (std::vector<int16_t>{0}));
  EXPECT_EQ(doc.Layers[1].ChannelIds, (std::vector<int16_t>{0, -1}));
}

// Every file cut short anywhere before the end of its layers gives an error, never a crash.
TEST(ForeignPsd, CutShortAnywhereFailsCleanly) {
  const std::vector<uint8_t> good = test::ReadAll(test::DataFile("gimp_gray.psd"));
  // Header, colour mode data, resources, then the layer section: its end.
  auto be32 = [&](size_t at) {
    return uint32_t(good[at]) << 24 | uint32_t(good[at + 1]) << 16 | uint32_t(good[at + 2]) << 8 |
           good[at + 3];
  };
  size_t pos = 26;
  pos += 4 + be32(pos);
  pos += 4 + be32(pos);
  const size_t layersEnd = pos + 4 + be32(pos);
  test::TempDir dir;
  const std::string cut = dir.File("cut.psd");
  std::filesystem::create_directory(dir.File("work"));
  for (size_t n = 0; n < layersEnd; ++n) {
    test::WriteAll(cut, std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
    Document doc;
    EXPECT_THROW(ReadPsdFile(cut, dir.File("work/"), doc), PlatformError) << n;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("work")));
}

}  // namespace
}  // namespace lentora
