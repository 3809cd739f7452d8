// The pictures of the tool-bar buttons: Qt's standard icons where one fits, small drawings of
// our own elsewhere.
#pragma once

#include <QIcon>

class QStyle;

namespace lentora {

enum class ToolPicture {
  OpenProject,
  SaveProject,
  ImportPsd,
  Preview,
  Stop,
  Glasses,
  ExportTiff,
  ZoomIn,
  ZoomOut,
  BeginLine,
  DeletePoint,
  DeleteLine,
  DeleteLevel,
  DeleteAll,
  StereoPair,
  DrawLine,
  AddPoint,
  RemovePoint,
  MoveLine,
  MovePoint,
  LevelUp,
  LevelDown,
  Cut,
  Copy,
  Paste
};

QIcon ToolIcon(ToolPicture picture, const QStyle* style);

}  // namespace lentora
