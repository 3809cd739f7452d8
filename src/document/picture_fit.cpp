/*
 * Shrinks the client by 4 to leave a 2-pixel margin, scales the picture to the side that binds and
 * centres the result.
 */
#include "document/picture_fit.h"

#include "platform/rounding.h"

namespace lentora {

PictureRect FitPicture(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight) {
  PictureRect r;
  r.Width = clientWidth - 4;
  r.Height = clientHeight - 4;
  // On an empty picture, or a client of 4 pixels or less, the unfitted size comes back with Left
  // and Top at 0.
  if (pictureWidth <= 0 || pictureHeight <= 0 || r.Width <= 0 || r.Height <= 0) return r;
  const double picture = static_cast<double>(pictureWidth) / pictureHeight;
  const double box = static_cast<double>(r.Width) / r.Height;
  // A 200 x 100 picture in a 304 x 304 client leaves a 300 x 300 box. The picture is wider, so its
  // height becomes 150, with Left 2 and Top 77.
  if (picture > box)
    r.Height = static_cast<int>(Round(static_cast<double>(r.Width) * pictureHeight / pictureWidth));
  else
    r.Width = static_cast<int>(Round(static_cast<double>(r.Height) * pictureWidth / pictureHeight));
  r.Left = static_cast<int>(Round((clientWidth - r.Width) / 2.0));
  r.Top = static_cast<int>(Round((clientHeight - r.Height) / 2.0));
  return r;
}

}  // namespace lentora
