// Temporary figures of the path tools on the shown picture: the rubber band, highlighted paths,
// vertex squares and the free-transform frame. They are drawn in not-XOR mode with a green pen,
// so drawing a figure a second time removes it again; each closed outline is one draw call, since
// pixels covered by two calls would flip twice. Coordinates are preview pixels, the picture's
// own pixels.
#pragma once

#include <QImage>
#include <QPainter>
#include <optional>

#include "editor/path_editor_state.h"
#include "shared/layer.h"

namespace lentora {

class OutlineCanvas {
 public:
  // picture must be a picture the mode is exact on (24- or 32-bit); a grey picture is turned
  // into a 24-bit one first.
  OutlineCanvas(QImage& picture, int penWidth);

  void Polygon(const DepthPath& path);   // closed outline
  void Polyline(const DepthPath& path);  // open line through the vertices
  void Line(PicturePoint a, PicturePoint b);
  // The hollow square from (x - 2h, y - 2h) to (x + 2h, y + 2h).
  void Square(PicturePoint at, int h);
  void Rectangle(int left, int top, int right, int bottom);
  void Ellipse(int left, int top, int right, int bottom);
  // The square in mask mode (pen AND picture) with a solid white brush: it stays on the picture
  // and marks a selected vertex.
  void MaskSquare(PicturePoint at, int h);

 private:
  QPainter painter_;
};

// The smallest box holding every vertex of the copies, and its centre (rounded half to even).
// None when there is no copy or the first copy has no vertex.
std::optional<XformBox> CalcSelectionBounds(const LevelPaths& copies);

// The selection copies and the frame with its eight squares and the centre ring, in not-XOR
// mode: drawn twice, they are gone.
void DrawTransformFrame(QImage& picture, const LevelPaths& copies, const XformBox& box,
                        int hitPenWidth);

}  // namespace lentora
