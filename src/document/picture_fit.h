// Where a picture is placed when it is fitted into the picture area: as large as the client area
// less two pixels on each side allows, with the picture's proportions, centred.
#pragma once

namespace lentora {

struct PictureRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const PictureRect&) const = default;
};

// clientWidth x clientHeight is the visible area, pictureWidth x pictureHeight the picture
// (both non-zero); roundings are to nearest, ties to even.
PictureRect FitPicture(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight);

}  // namespace lentora
