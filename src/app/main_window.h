// The main window of Lentora.
//
// Its controls keep the names they have in the design of the window (Edit5, StringGrid1,
// SpeedButton9, N7, ...) and its command handlers are named after the control and the event
// (BitBtn1Click, SpeedButton9Click). Hidden buttons of the design are plain member functions
// (Button2Click, Button10Click, BitBtn1Click...), which other handlers call directly.
//
// Where things live:
//   src/app/main_window.cpp          construction: widgets, menus, tool bars, the language pairs
//   src/app/main_window_bind.cpp     which signal runs which handler (every handler runs inside
//                                    RunHandler, the application's default error handler)
//   src/app/startup_commands.cpp     FormCreate, FormClose (work folder, settings, shutdown)
//   src/app/parameter_commands.cpp   the parameter panel: Edit5Exit, Edit3Change, ...
//   src/app/language_commands.cpp    SpeedButton14Click, Languages1Click
//   src/app/layer_view_commands.cpp  RadioGroup1Click, Button3Click, StringGrid1Click
//   src/app/help_commands.cpp        help, about, quit, web page, work folder
//   src/app/import/import_commands.cpp         SpeedButton1Click, BitBtn1Click, Button10Click
//   src/app/preview/composite_commands.cpp     Button2Click, Button8Click: composite, camera groups
//   src/app/preview/preview_commands.cpp       Preview, Stop, the animation, glasses preview
//   src/app/preview/layer_preview_commands.cpp the DrawLine tab's single-layer preview
//   src/app/preview/zoom_commands.cpp          zoom and hand panning
//   src/app/export/export_commands.cpp         Export tiff, PSD and Gif
//   src/app/export/dot_mask_window_ui.cpp      the dot-mask window
//   src/app/paths/path_commands.cpp            the DrawLine tab and every path tool
//   src/app/paths/path_edit_commands.cpp       the Edit menu's path commands, levels, clipboard
//   src/app/project/project_commands.cpp       project files
//   src/app/platform/                          the real dialogs and the application object
// A new handler is declared here, bound in main_window_bind.cpp, and defined in the
// *_commands.cpp file of its subsystem under src/app; its logic goes into a core function of that
// subsystem where core_tests reach it.
//
// State: the document (Doc), the parameters (Params) and the window's running state (Ctl, View,
// Imp, Editor, Lang) are plain structs owned here. The layer table StringGrid1 is the store of
// the layer offsets. Dialogs (FileDialog members such as SaveDialog2), message boxes, the beep
// and the shell go through TheDialogs(); the window tests (tests/app, see app_fixture.h) install
// ScriptedDialogs, which answers from a queue and records what was shown. Long work shows the
// hourglass with ShowHourglass()/ShowNormalCursor(). A handler that has to stop raises a
// PlatformError with the user's text; RunHandler shows it and the program goes on.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/language_texts.h"
#include "editor/path_editor_state.h"
#include "platform/file_dialog.h"
#include "shared/document.h"
#include "synthesis/camera_groups.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;

namespace lentora {

class PathEditor;
class TImage;
class TRadioGroup;
class TScrollBox;
class TStatusBar;
class TStringGrid;
struct ProjectReadResult;

// What the program is doing; selects the guidance text in the last status panel.
enum AppStates { kAppNothing = 0, kAppImported = 1, kAppPreviewing = 2, kAppStopped = 3 };

constexpr int kStopAnimationValue = 601;     // ends the view animation
constexpr int kStopLayerPreviewValue = 605;  // ends the single-layer animation

struct ControlState {
  int StopAnimation = 0;
  int StopLayerPreview = 0;
  int AppState = kAppNothing;
  int SettingsChanged = 0;                    // the next preview rebuilds every drawn-depth layer
  int CurrentLayer = 0;                       // layer index of the table's selected row
  std::array<int32_t, 5> SettingsReserved{};  // carried through the settings file unchanged
};

// The view handshake of the composite, the screen-to-picture mapping and the panning state.
struct ViewState {
  int ViewIndex = 0;             // 0..6
  std::vector<int64_t> LayerX;   // every layer's left edge in the view, full-size pixels
  CameraGroups Groups;           // the camera-group table as last built
  int CenterView = kCenterView;  // view 4
  int ProgressBase = 0;
  int ProgressSpan = 0;
  Fixed ViewZoom = 0;  // preview pixels per screen pixel
  Fixed ViewOffsetX = 0, ViewOffsetY = 0;
  uint8_t DrawMode = 0;  // 1 while the DrawLine tab is shown
  int FrameCounter = 0;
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

// The path editor's state (src/editor/path_editor_state.h) and the View check boxes. The paths
// it edits are LayerPaths[EditLayer] itself, reached through TForm1::EditPaths().
struct EditorState : PathEditorState {
  std::array<QCheckBox*, kDepthLevels> LevelCheckBoxes{};
};

struct LanguageState {
  uint8_t LanguageChinese = 0;
  QString StatusImportText, StatusReadyText, StatusPreviewText, StatusStoppedText;
  QString StatusAnaglyphText;
  QString StatusText;  // the guidance text chosen by AppState at the last switch
};

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window and runs its creation handler FormCreate.
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // ---- State
  Document Doc;
  Parameters Params;
  ControlState Ctl;
  ViewState View;
  ImportState Imp;
  EditorState Editor;
  LanguageState Lang;

  // ---- Menus (File, Edit, View, Help) and their items
  QMenu *N2, *N10, *N15, *N20;
  QAction *Openproject1, *Saveproject1, *N6, *Importdefaultsettings1, *N3, *N4, *N18, *N25, *N26,
      *N7, *PSD1, *ExportGif1, *PSD2, *N9;
  QAction *N23, *N14, *N11, *N12, *N13, *DeleteSelect1, *SelectAll1, *FreeTransform1, *Cut1, *Copy1,
      *Pastup1;
  QAction *N16, *N17, *Showgrouptiff1;
  QAction *N21, *N22, *WebLink1, *Languages1;

  // ---- Main tool bar
  QToolBar* ToolBar1;
  QToolButton *SpeedButton12, *SpeedButton15, *SpeedButton1, *SpeedButton9, *SpeedButton2,
      *SpeedButton5, *SpeedButton29, *SpeedButton3, *SpeedButton4, *SpeedButton13, *SpeedButton10,
      *SpeedButton6, *SpeedButton7, *SpeedButton8;
  QToolButton* SpeedButton11;  // stereo pair; never shown
  QToolButton* SpeedButton14;  // language; never shown
  // ---- Path tool bar (hidden until the DrawLine tab is shown)
  QToolBar* ToolBar2;
  QToolButton *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton4, *ToolButton5, *ToolButton7,
      *ToolButton8, *ToolButton9, *ToolButton12, *ToolButton10;

  // ---- Picture area
  TScrollBox* ScrollBox1;
  TImage* Image1;
  QLabel* Label24;  // "Front", travels with the animation
  QProgressBar* ProgressBar1;
  std::vector<std::string> ListBox1;  // names of the view files for the interlacer
  TStatusBar* StatusBar1;
  QTimer* Timer1;  // the frame step's timer, single shot
  // Hidden buttons of the design are handlers called directly; these stand for them as senders
  // (the composite works at full size only when its sender is BitBtn3).
  QObject *BitBtn1, *BitBtn2, *BitBtn3;

  // ---- Right-hand panel
  QGroupBox* GroupBox2;
  QTabWidget* PageControl1;
  QWidget *TabSheet1, *TabSheet2;
  // "SetLayer"
  TImage* Image2;  // the maker's logo
  TRadioGroup* RadioGroup1;
  TStringGrid* StringGrid1;
  QTabWidget* PageControl2;
  QWidget *TabSheet3, *TabSheet4;
  QLabel *Label7, *Label5, *Label1, *Label2;
  QLineEdit *Edit5, *Edit4, *Edit2, *Edit3;
  QLabel *Label25, *Label26, *Label27, *Label28, *Label29, *Label31, *Label30, *Label23;
  QComboBox *ComboBox2, *ComboBox1, *ComboBox3;
  QLineEdit *Edit9, *Edit10, *Edit11;
  // "DrawLine"
  QFrame* Panel2;
  TRadioGroup* RadioGroup2;
  QFrame* Panel4;  // marks the Order level
  QLabel* Panel3;  // "View"
  QFrame* Panel5;
  std::array<QCheckBox*, kDepthLevels> CheckBoxes{};  // CheckBox1 .. CheckBox15
  QLabel* Panel6;                                     // "Back"
  QGroupBox* GroupBox5;
  QSlider *TrackBar3, *TrackBar2;
  QLabel *Label22, *Label21;
  QLineEdit* Edit1;
  QPushButton *BitBtn5, *BitBtn6;
  // Hidden: the information labels and the preview speed.
  QGroupBox* InfoBox;
  QLabel *Label20, *Label18, *Label17, *Label8, *Label12;
  QSlider* TrackBar1;

  // ---- Dialogs
  FileDialog OpenDialog2;  // PSD
  FileDialog OpenDialog1;  // project
  FileDialog SaveDialog1;  // project
  FileDialog SaveDialog2;  // TIFF export
  FileDialog SaveDialog3;  // GIF export
  FileDialog SaveDialog5;  // PSD export

  // ---- Start-up and shutdown (src/app/startup_commands.cpp)
  void FormCreate(QObject* Sender = nullptr);
  void FormClose(QObject* Sender = nullptr);

  // ---- Parameter panel (src/app/parameter_commands.cpp)
  void Edit5Exit(QObject* Sender = nullptr);
  void Edit4Change(QObject* Sender = nullptr);
  void Edit2Exit(QObject* Sender = nullptr);
  void Edit3Change(QObject* Sender = nullptr);
  void Edit9Change(QObject* Sender = nullptr);
  void Edit11Exit(QObject* Sender = nullptr);
  void ComboBox1Exit(QObject* Sender = nullptr);

  // ---- Language (src/app/language_commands.cpp)
  void SpeedButton14Click(QObject* Sender = nullptr);
  void Languages1Click(QObject* Sender = nullptr);

  // ---- Layer view (src/app/layer_view_commands.cpp)
  void RadioGroup1Click(QObject* Sender = nullptr);
  void Button3Click(QObject* Sender = nullptr);
  void StringGrid1Click(QObject* Sender = nullptr);

  // ---- Help, about, quit, shell (src/app/help_commands.cpp)
  void Button5Click(QObject* Sender = nullptr);  // Help
  void N22Click(QObject* Sender = nullptr);      // About
  void N9Click(QObject* Sender = nullptr);       // Quit
  void WebLink1Click(QObject* Sender = nullptr);
  void Showgrouptiff1Click(QObject* Sender = nullptr);

  // ---- Import (src/app/import/import_commands.cpp)
  void SpeedButton1Click(QObject* Sender = nullptr);
  void BitBtn1Click(QObject* Sender = nullptr);
  void Button10Click(QObject* Sender = nullptr);

  // ---- Composite and camera groups (src/app/preview/composite_commands.cpp)
  void Button2Click(QObject* Sender);
  void Button8Click(QObject* Sender = nullptr);

  // ---- Preview and animation, glasses (src/app/preview/preview_commands.cpp)
  void SpeedButton9Click(QObject* Sender = nullptr);
  void BitBtn2Click(QObject* Sender = nullptr);
  void SpeedButton2Click(QObject* Sender = nullptr);
  void BitBtn6Click(QObject* Sender = nullptr);
  void BitBtn5Click(QObject* Sender = nullptr);
  void N18Click(QObject* Sender = nullptr);
  void N25Click(QObject* Sender = nullptr);
  void Timer1Timer(QObject* Sender = nullptr);
  // One frame step of the animations: Timer1 runs once while the window's events are handled.
  void FrameStep();
  void TrackBar1Change(QObject* Sender = nullptr);
  void SpeedButton5Click(QObject* Sender = nullptr);
  void N26Click(QObject* Sender = nullptr);
  void SpeedButton11Click(QObject* Sender = nullptr);

  // ---- Zoom and hand panning (src/app/preview/zoom_commands.cpp)
  void SpeedButton3Click(QObject* Sender = nullptr);
  void SpeedButton4Click(QObject* Sender = nullptr);
  void FormKeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);
  void FormKeyPress(QObject* Sender, QChar Key);
  void FormKeyUp(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);
  void ScrollBox1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                           int X, int Y);
  void ScrollBox1MouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
  void ScrollBox1MouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y);

  // ---- Exports (src/app/export/export_commands.cpp)
  void BitBtn3Click(QObject* Sender = nullptr);
  void N7Click(QObject* Sender = nullptr);
  void PSD1Click(QObject* Sender = nullptr);
  void PSD2Click(QObject* Sender = nullptr);  // "Export Lines PSD": never shown, does nothing
  void ExportGif1Click(QObject* Sender = nullptr);
  void Exportyd3dGif1Click(QObject* Sender = nullptr);    // the grid GIF; bound to no control
  void Yd3doutputsetup1Click(QObject* Sender = nullptr);  // shows FormYD; bound to no control

  // ---- DrawLine tab and path tools (src/app/paths/path_commands.cpp)
  void TabSheet2Show(QObject* Sender = nullptr);
  void TabSheet2Hide(QObject* Sender = nullptr);
  void RadioGroup2Click(QObject* Sender = nullptr);
  void Button11Click(QObject* Sender = nullptr);
  void ToolButton1Click(QObject* Sender = nullptr);
  void ToolButton2Click(QObject* Sender = nullptr);
  void ToolButton3Click(QObject* Sender = nullptr);
  void ToolButton4Click(QObject* Sender = nullptr);
  void ToolButton5Click(QObject* Sender = nullptr);
  void ToolButton7Click(QObject* Sender = nullptr);
  void ToolButton8Click(QObject* Sender = nullptr);
  void ToolButton9Click(QObject* Sender = nullptr);    // Cut
  void Copy1Click(QObject* Sender = nullptr);          // Copy
  void ToolButton10Click(QObject* Sender = nullptr);   // Paste
  void SpeedButton13Click(QObject* Sender = nullptr);  // Begin line
  void SpeedButton10Click(QObject* Sender = nullptr);  // Undo the last vertex
  void SpeedButton6Click(QObject* Sender = nullptr);   // Delete line
  void SpeedButton7Click(QObject* Sender = nullptr);   // Delete level
  void SpeedButton8Click(QObject* Sender = nullptr);   // Delete all
  void SelectAll1Click(QObject* Sender = nullptr);
  void DeleteSelect1Click(QObject* Sender = nullptr);
  void FreeTransform1Click(QObject* Sender = nullptr);
  void Image1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                       int Y);
  void Image1MouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
  void Image1MouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                     int Y);
  void Image1DblClick(QObject* Sender = nullptr);
  // The paths the editor works on: LayerPaths[Editor.EditLayer], the same storage; nullptr
  // while the DrawLine tab is not shown or the entry does not exist.
  Tnlayer* EditPaths();
  // Call after LayerPaths was replaced (a project read): the selection is dropped and, while the
  // tab is shown, the editor works on the current layer's entry again, given 15 levels.
  void PointEditPathsAtCurrentLayer();
  // A command that writes the current layer's record works on that layer's own paths: when
  // another row of the table was chosen while the tab is shown, the editor goes on with that
  // layer (its entry given 15 levels, no selection), and the layer edited before keeps its paths.
  // Returns those paths; nullptr when there is no current layer or it belongs to a camera group.
  Tnlayer* FollowCurrentLayer();

  // ---- Project files (src/app/project/project_commands.cpp)
  void SpeedButton12Click(QObject* Sender = nullptr);  // Open project
  void Saveproject1Click(QObject* Sender = nullptr);
  void Opensettingsdefault1Click(QObject* Sender = nullptr);
  void N3Click(QObject* Sender = nullptr);        // Import settings
  void N4Click(QObject* Sender = nullptr);        // Export settings
  void Button12Click(QObject* Sender = nullptr);  // project reader
  void Button13Click(QObject* Sender = nullptr);  // project writer
  // Gives the window what a project reading found: fields, offsets, layer settings, paths.
  void ApplyProjectReading(const ProjectReadResult& r);

  // ---- Helpers shared by the handlers
  // The guidance text of the last status panel, as AppState selects it.
  void ShowStatusText();
  // Shows ComposedBitmap in Image1, as a 24-bit display copy for Gray and CMYK documents.
  void ShowComposedBitmap();
  // The window's state with no document: pictures and layers dropped, every command that needs
  // a document disabled. A failed import ends here.
  void ClearDocument();
  // The settings file beside the program.
  std::string SettingsFilePath() const;

  // Components whose English caption and Chinese hint the language switch exchanges, in the
  // order of the window's component list.
  struct SwappableText {
    QObject* Control;
    std::function<QString()> Caption;
    std::function<void(const QString&)> SetCaption;
    QString Hint;
  };
  std::vector<SwappableText> SwappableTexts;

  // The help windows and about boxes this window owns (created by Help and About).
  std::vector<QPointer<QWidget>> OwnedWindows;

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void BuildMenus();
  void BuildToolBars();
  void BuildPictureArea();
  void BuildRightPanel();
  void BuildSetLayerPage();
  void BuildParameterPages();
  void BuildDrawLinePage();
  void BuildHiddenControls();
  void SetDefinitionStates();
  // The steps of the import driver (src/app/import/import_commands.cpp).
  void ReleaseDocumentForImport();
  void ShowDocumentInfo();
  void SetImportDefaults();
  void ShowFirstComposite();
  void EnableImportedCommands();
  void RegisterSwappable(QObject* control, std::function<QString()> caption,
                         std::function<void(const QString&)> setCaption);
  void BindHandlers();
  // ---- DrawLine tab
  // Runs a path-editor routine on the edited layer and shows what it asks for (cursor, Order
  // level, tool button, beeps); false, doing nothing, while the editor has no drawing surface.
  bool RunEditor(const std::function<void(PathEditor&)>& routine);
  // ---- Preview and exports (app/preview/preview_commands.cpp, app/export/export_commands.cpp)
  // The offsets of column 2 of the layer table by layer index; raises the conversion error of
  // the first cell that holds no whole number.
  std::vector<int32_t> LayerTableOffsets() const;
  // The offset of the focus row, 0 when the row is not in the table.
  int32_t FocusOffset(const std::vector<int32_t>& offsets, int focusRow) const;
  // Raises a PlatformError for a document whose colour mode has no pictures.
  void RequireRenderedDocument() const;
  void RebuildDrawnDepthLayers();
  void ComposePreviewViews();
  void AnimateViews();
  bool closed_ = false;
  QWidget* shownPage_ = nullptr;  // the page of PageControl1 shown last
};

}  // namespace lentora
