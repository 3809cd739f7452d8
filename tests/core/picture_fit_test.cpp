// Fitting the first composite into the picture area, and the dialogs' default file names.
#include <gtest/gtest.h>

#include "document/picture_fit.h"
#include "platform/file_names.h"

namespace lentora {
namespace {

TEST(PictureFit, KeepsProportionsAndCentres) {
  EXPECT_EQ(FitPicture(655, 606, 1200, 800), (PictureRect{2, 86, 651, 434}));
  EXPECT_EQ(FitPicture(655, 606, 600, 900), (PictureRect{127, 2, 401, 602}));
  // Same proportions as the area: the height is kept.
  EXPECT_EQ(FitPicture(104, 54, 200, 100), (PictureRect{2, 2, 100, 50}));
}

TEST(FileNames, ExtensionReplacedOrAdded) {
  EXPECT_EQ(ChangeFileExt("/work/pic.psd", ".tif"), "/work/pic.tif");
  EXPECT_EQ(ChangeFileExt("/work/pic.psd", "_3D.psd"), "/work/pic_3D.psd");
  EXPECT_EQ(ChangeFileExt("/work/pic.v2.psd", ".gif"), "/work/pic.v2.gif");
  EXPECT_EQ(ChangeFileExt("/work.d/pic", ".rimo2"), "/work.d/pic.rimo2");
  EXPECT_EQ(ExtractFileName("/work/pic.psd"), "pic.psd");
  EXPECT_EQ(ExtractFileName("pic.psd"), "pic.psd");
}

}  // namespace
}  // namespace lentora
