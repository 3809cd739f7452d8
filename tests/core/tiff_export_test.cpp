// Export tiff's core on documents read from PSDs that ImageMagick made: every view file holds the
// composite of its view, the list runs from view 7 to view 1, the progress windows follow the
// views, and the interlaced output has the size of its parameters (read back by tiffinfo).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "document/psd_reader.h"
#include "output/plain_tiff.h"
#include "output/tiff_export.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "shared/color_mode.h"
#include "shared/work_files.h"
#include "synthesis/layer_shift.h"
#include "synthesis/view_composite.h"
#include "synthesis_fixture.h"
#include "test_support.h"

namespace lentora {
namespace {

TEST(TiffExport, NumbersOfTheCommand) {
  // Views 7 .. 1 move the bar from 5, 15, .. 65, ten steps each.
  const int bases[] = {65, 55, 45, 35, 25, 15, 5};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(FullViewProgressBase(k), bases[k]) << k;
  EXPECT_EQ(CmToInches(100000), 39370);                     // 10 cm = 3.937007.. inches
  EXPECT_EQ(CmToInches(25400), 10000);                      // exactly one inch
  EXPECT_EQ(OutputDpiFromText("(Auto)", 424775), 2973425);  // 7 x 42.4775, exact
  EXPECT_EQ(OutputDpiFromText("720", 424775), 7200000);
  EXPECT_THROW(OutputDpiFromText("(auto)", 424775), ConvertError);
}

class TiffExportOf : public ::testing::TestWithParam<const char*> {};

TEST_P(TiffExportOf, WritesEveryViewAndInterlacesThem) {
  test::TempDir dir;
  Document doc;
  doc.WorkDir = dir.Path();
  ReadPsdFile(test::DataFile(GetParam()), dir.Path(), doc);
  const CameraGroups groups = BuildCameraGroups(doc.Layers, doc.LayerCount);
  TiffExportJob job;
  for (int i = 0; i < doc.LayerCount; ++i) job.Offsets.push_back(12 * i - 7);
  job.FocusOffset = job.Offsets[1];
  job.GlobalDepth = 15000;
  job.OutFile = dir.File("out.tif");
  job.Lpi = 500000;
  job.OutDpi = 7 * job.Lpi;
  job.OutWidthCm = 25400;  // one inch: 50 lenses of 7 columns
  job.OutHeightCm = 12700;
  job.VCompress = 2;

  std::vector<int> viewIndices, bases, progress;
  std::vector<std::string> written;
  TiffExportSteps steps;
  steps.BeforeView = [&](const ViewRequest& v) {
    viewIndices.push_back(v.ViewIndex);
    bases.push_back(v.ProgressBase);
    EXPECT_EQ(v.ProgressSpan, 10);
    EXPECT_EQ(v.LayerX, ComputeLayerX(doc.Layers, doc.LayerCount, job.Offsets, job.FocusOffset,
                                      v.ViewIndex, kCenterView, job.GlobalDepth));
  };
  steps.ViewWritten = [&](const std::string& name) { written.push_back(name); };
  steps.Progress = [&](int p) { progress.push_back(p); };
  int pumps = 0;
  steps.PumpMessages = [&] { ++pumps; };
  Bitmap composed, mask;
  ExportViewsAndInterlace(doc, groups, job, composed, mask, steps);

  EXPECT_EQ(viewIndices, (std::vector<int>{6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(bases, (std::vector<int>{5, 15, 25, 35, 45, 55, 65}));
  std::vector<std::string> names;
  for (int v = 7; v >= 1; --v) names.push_back(dir.Path() + "vwd00" + std::to_string(v) + ".gjs");
  EXPECT_EQ(written, names);
  EXPECT_GT(pumps, 0);
  EXPECT_EQ(progress.back(), 0);  // the interlacer ends at 0

  // Each file holds its view at the document's resolution; each mask its coverage.
  for (int k = 0; k < kViewCount; ++k) {
    ViewRequest r;
    r.ViewIndex = k;
    r.LayerX = ComputeLayerX(doc.Layers, doc.LayerCount, job.Offsets, job.FocusOffset, k,
                             kCenterView, job.GlobalDepth);
    Bitmap want, wantMask;
    ASSERT_TRUE(ComposeView(doc, groups, r, ComposeSize::Full, want, wantMask));
    Bitmap got;
    ASSERT_TRUE(LoadTiffAsBitmap(FullViewFile(doc.WorkDir, k + 1), got));
    EXPECT_TRUE(test::SamePixels(got, want)) << "view " << k + 1;
    EXPECT_TRUE(test::SamePixels(LoadBmp(FullViewMaskFile(doc.WorkDir, k + 1)), wantMask));
    if (k == 0) {
      EXPECT_TRUE(test::SamePixels(composed, want));  // the pictures keep view 1
      EXPECT_TRUE(test::SamePixels(mask, wantMask));
    }
  }
  const std::string info = test::RunCommand("tiffinfo " + job.OutFile + " 2>&1");
  EXPECT_NE(info.find("Image Width: 350 Image Length: 87"), std::string::npos) << info;
  EXPECT_NE(info.find("Resolution: 350, 175 pixels/inch"), std::string::npos) << info;
}

INSTANTIATE_TEST_SUITE_P(ColourModes, TiffExportOf,
                         ::testing::Values("im_rgb_rle.psd", "im_gray_rle.psd", "im_cmyk_rle.psd"));

// A view that fails after the one before it was written: that view file still lands whole (its
// sync and rename were under way), the failing one and the output never appear, and no temporary
// file stays behind.
TEST(TiffExport, AFailedViewLeavesTheViewsBeforeItInPlace) {
  test::TempDir dir;
  Document doc;
  doc.WorkDir = dir.Path();
  ReadPsdFile(test::DataFile("im_rgb_rle.psd"), dir.Path(), doc);
  const CameraGroups groups = BuildCameraGroups(doc.Layers, doc.LayerCount);
  TiffExportJob job = test::OneInchFlatJob(doc, dir.File("out.tif"));
  TiffExportSteps steps;
  steps.BeforeView = [&](const ViewRequest& v) {
    if (v.ViewIndex == 5) std::filesystem::remove(LayerFile(doc.WorkDir, 1));
  };
  Bitmap composed, mask;
  EXPECT_THROW(ExportViewsAndInterlace(doc, groups, job, composed, mask, steps), FileError);

  Bitmap got;
  ASSERT_TRUE(LoadTiffAsBitmap(FullViewFile(doc.WorkDir, 7), got));
  EXPECT_EQ(got.Width(), doc.ImageWidth);
  EXPECT_EQ(got.Height(), doc.ImageHeight);
  EXPECT_FALSE(std::filesystem::exists(FullViewFile(doc.WorkDir, 6)));
  EXPECT_FALSE(std::filesystem::exists(job.OutFile));
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(e.path().filename().string().find(".gjs."), std::string::npos) << e.path();
}

// A second export replaces the view masks of the first with new files instead of emptying the
// old ones in place (which makes ext4 send them to the disk when they are closed): a reader that
// holds an old mask still reads it whole, and the new mask holds the new coverage.
TEST(TiffExport, ASecondExportReplacesTheMasksInsteadOfEmptyingThem) {
  test::TempDir dir;
  Document doc;
  doc.WorkDir = dir.Path();
  ReadPsdFile(test::DataFile("im_rgb_rle.psd"), dir.Path(), doc);
  const CameraGroups groups = BuildCameraGroups(doc.Layers, doc.LayerCount);
  TiffExportJob job = test::OneInchFlatJob(doc, dir.File("out.tif"));
  Bitmap composed, mask;
  ExportViewsAndInterlace(doc, groups, job, composed, mask);
  const std::string maskName = FullViewMaskFile(doc.WorkDir, 4);
  const std::vector<uint8_t> first = test::ReadAll(maskName);
  std::FILE* held = std::fopen(maskName.c_str(), "rb");
  ASSERT_NE(held, nullptr);
  for (int i = 0; i < doc.LayerCount; ++i) job.Offsets[i] = 9 * i;
  ExportViewsAndInterlace(doc, groups, job, composed, mask);
  // The held file is not the one under the name any more, and it was never emptied.
  struct stat heldStat {
  }, nameStat{};
  ASSERT_EQ(fstat(fileno(held), &heldStat), 0);
  ASSERT_EQ(stat(maskName.c_str(), &nameStat), 0);
  EXPECT_NE(heldStat.st_ino, nameStat.st_ino);
  std::vector<uint8_t> old(first.size() + 1);
  EXPECT_EQ(std::fread(old.data(), 1, old.size(), held), first.size());
  std::fclose(held);
  old.resize(first.size());
  EXPECT_EQ(old, first);
  ViewRequest r;
  r.ViewIndex = 3;
  r.LayerX = ComputeLayerX(doc.Layers, doc.LayerCount, job.Offsets, job.FocusOffset, 3, kCenterView,
                           job.GlobalDepth);
  Bitmap want, wantMask;
  ASSERT_TRUE(ComposeView(doc, groups, r, ComposeSize::Full, want, wantMask));
  EXPECT_TRUE(test::SamePixels(LoadBmp(maskName), wantMask));
}

TEST(TiffExport, RefusesADocumentWithoutPictures) {
  test::TempDir dir;
  Document doc;
  doc.WorkDir = dir.Path();
  doc.ColorMode = 9;  // Lab
  TiffExportJob job;
  job.OutFile = dir.File("out.tif");
  Bitmap c, m;
  EXPECT_THROW(ExportViewsAndInterlace(doc, {}, job, c, m), PlatformError);
  EXPECT_FALSE(std::filesystem::exists(FullViewFile(doc.WorkDir, 7)));
  EXPECT_FALSE(std::filesystem::exists(job.OutFile));
}

}  // namespace
}  // namespace lentora
