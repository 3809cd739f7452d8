// The main window's running state, in plain structs the window owns beside the document and the
// parameters (shared/document.h): what the program is doing and the animations' stop requests,
// the composite's request and the progress range it reports in, zoom and panning, what the
// import works out, the path editor, and the language in use.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/path_editor_state.h"
#include "project/settings_file.h"
#include "shared/document.h"
#include "shared/fixed_point.h"
#include "synthesis/camera_groups.h"

class QCheckBox;

namespace lentora {

// What the program is doing; selects the guidance text in the last status panel.
enum AppStates { kAppNothing = 0, kAppImported = 1, kAppPreviewing = 2, kAppStopped = 3 };

constexpr int kStopAnimationValue = 601;     // ends the view animation
constexpr int kStopLayerPreviewValue = 605;  // ends the single-layer animation
// The single-layer animation ends at any value from this one on.
constexpr int kStopLayerPreviewFrom = 601;

// The layer chosen in the table, whether the parameters changed since the last preview, and
// whether the settings file may be written at exit.
struct ControlState {
  int SettingsChanged = 0;          // the next preview rebuilds every drawn-depth layer
  int CurrentLayer = 0;             // layer index of the table's selected row
  bool WriteSettingsAtExit = true;  // false: the start left an unreadable settings file alone
  SettingsValues SettingsAtStart;   // what the start read (or a new file's values)
};

// The animations: what the program is doing, the stop requests the frame loops poll, the frame.
struct AnimationState {
  int StopAnimation = 0;
  int StopLayerPreview = 0;
  int AppState = kAppNothing;
  int FrameCounter = 0;
  // The seven preview views in the work folder are of the document now loaded: set when a
  // preview has written all of them, cleared by every import.
  bool ViewsOfDocument = false;
};

// What the next composite composes: the view, every layer's place in it, the camera groups.
struct CompositeRequest {
  int ViewIndex = 0;             // 0..6
  std::vector<int64_t> LayerX;   // every layer's left edge in the view, full-size pixels
  CameraGroups Groups;           // the camera-group table as last built
  int CenterView = kCenterView;  // view 4
};

// The part of the progress bar a long step reports in: from Base over Span.
struct ProgressRange {
  int Base = 0;
  int Span = 0;
};

// The screen-to-picture mapping of the shown picture and the hand panning.
struct ZoomPan {
  Fixed ViewZoom = 0;  // preview pixels per screen pixel
  Fixed ViewOffsetX = 0, ViewOffsetY = 0;
  uint8_t PanKeyDown = 0, PanDragging = 0;
  int32_t PanStartX = 0, PanStartY = 0, PanScrollX = 0, PanScrollY = 0;
};

// What the import works out for the default offsets.
struct ImportState {
  Fixed ImageWidthDiv16 = 0;
  std::vector<uint16_t> UngroupedLayers;  // layers of Kind 0, top layer first
  int UngroupedCount = 0;
  int FocusPick = 0;
  std::vector<Fixed> LayerOffsets;
  Fixed FrontStep = 0, BackStep = 0;
  std::string ViewGridDir;  // the work drive's "trevotemp/"
};

// The path editor's state (src/editor/path_editor_state.h), the View check boxes and the drawing
// mode. The paths it edits are PathsByLayer[EditLayer] itself, reached through
// MainWindow::EditPaths().
struct EditorState : PathEditorState {
  std::array<QCheckBox*, kDepthLevels> LevelCheckBoxes{};
  bool DrawMode = false;  // true while the DrawLine tab is shown
};

struct LanguageState {
  uint8_t LanguageChinese = 0;
  QString StatusImportText, StatusReadyText, StatusPreviewText, StatusStoppedText;
  QString StatusAnaglyphText;
  QString StatusText;  // the guidance text chosen by AppState at the last switch
};

}  // namespace lentora
