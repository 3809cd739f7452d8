// The path editor's state as every tool sees it: the active tool, the level that receives new
// paths, the path being drawn, the selection and its working copies, the free-transform box and
// the path clipboard. All of it is zero at program start.
//
// Limits that come from byte-wide counts and hit-map codes: a level holds at most 255 paths, the
// selection and the clipboard at most 255 paths, and the vertex tools pick vertices 0 to 2047 of
// a path (see the point map in hit_maps.h). The editor refuses whatever would pass the first two.
#pragma once

#include <cstdint>
#include <vector>

#include "shared/layer.h"

namespace lentora {

enum PathToolId : uint8_t {
  kToolNone = 0,
  kToolDrawLine = 1,
  kToolAddPoint = 2,
  kToolFreeTransform = 3,
  kToolMoveLine = 4,
  kToolMovePoint = 5,
  kToolDeletePoint = 6,
};

constexpr int kMaxSelectedPaths = 255;     // the selection and the clipboard
constexpr uint8_t kNoCode = 255;           // nothing under the pointer in every hit map
constexpr uint16_t kNoPointCode = 0xFFFF;  // nothing under the pointer in the point map
constexpr uint16_t kNoPointIndex = 0xFFFF;

// The cursor shapes the tools show on the picture.
enum class ToolCursor : uint8_t {
  Default,
  Cross,
  SizeAll,
  Arrow,
  No,
  SizeNS,
  SizeWE,
  SizeNWSE,
  SizeNESW
};

// The free-transform box: the smallest rectangle holding every vertex of the selection copies.
struct XformBox {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t CenterX = 0, CenterY = 0;
  bool operator==(const XformBox&) const = default;
};

struct PathEditorState {
  // The layer whose entry of PathsByLayer the editor works on (its EditPaths); -1 while the
  // DrawLine tab is not shown. An index and not a copy, so the paths have one storage only.
  int EditLayer = -1;
  // True while the picture shows the drawing surface (from entering the tab until the tab is
  // left or the single-layer preview takes the picture over).
  bool SurfaceShown = false;

  uint8_t PathTool = kToolNone;
  uint8_t OrderLevel = 0;  // 0..14: receives new paths; Delete line and Delete level act on it
  uint8_t MouseDownFlag = 0;

  DepthPath DrawPoints;        // the path being drawn, or the path being edited
  int32_t DrawPointCount = 0;  // vertices of the path being drawn; 0 = none
  PicturePoint LastPoint, RubberEnd;

  int SelectionLayer = -1;   // the layer the selection belongs to
  PathIds SelPathIds;        // the selection, in selection order (at most kMaxSelectedPaths)
  LevelPaths SelPathCopies;  // working copies of the selected paths during a drag
  std::vector<uint16_t> SelPointIds;  // the selected vertex, or the two ends of a segment
  uint16_t SelPointIndex = 0;

  uint16_t HitCode = 0;  // the point map's code under the pointer
  uint8_t HandleCode = 0;
  uint8_t HitPenWidth = 0;  // two screen pixels in preview pixels

  int32_t MouseImgX = 0, MouseImgY = 0;  // press point (Draw Line: last pointer or release)
  int32_t HoverImgX = 0, HoverImgY = 0;  // last pointer position
  XformBox Xform;
  uint8_t LevelPathCount = 0;

  LevelPaths ClipboardPaths;
  std::vector<uint8_t> ClipboardLevels;

  ToolCursor Cursor = ToolCursor::Default;  // the picture's cursor as the tools set it last

  int SelPathCount() const { return static_cast<int>(SelPathIds.size()); }
};

}  // namespace lentora
