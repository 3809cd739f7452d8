// The main window of Lentora.
//
// Its controls are named for what they are (lpiField, layerTable, previewButton,
// exportTiffAction, ...) and its command handlers for what the command does (Preview, ExportTiff,
// SaveProject). Steps that no control runs by itself are plain member functions (RunImport,
// ComposeCurrentView, SetDefaultOffsets...), which other handlers call directly.
//
// Which file holds which handlers, and how to add a command: docs/DEVELOPING.md.
//
// State: the document (Doc), the parameters (Params) and the window's running state (Ctl, Anim,
// Composite, Progress, Zoom, Imp, Editor, Lang; see window_state.h) are plain structs owned
// here. The layer table (layerTable) is the store of the layer offsets. Dialogs (FileDialog members
// such as exportTiffDialog), message boxes, the beep and the shell go through TheDialogs(); the
// window tests (tests/app, see app_fixture.h) install ScriptedDialogs, which answers from a queue
// and records what was shown. Long work shows the hourglass with
// ShowHourglass()/ShowNormalCursor(). A handler that has to stop raises a PlatformError with the
// user's text; RunHandler shows it and the program goes on.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/language_texts.h"
#include "app/window_state.h"
#include "editor/path_editor_state.h"
#include "platform/file_dialog.h"
#include "shared/document.h"
#include "shared/work_folder.h"
#include "synthesis/camera_groups.h"
#include "synthesis/view_composite.h"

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
struct Command;
class PictureView;
class RadioChoice;
class ScrollArea;
class StatusPanels;
class LayerGrid;
struct ProjectReadResult;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window and runs its creation handler StartUp.
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // ---- State
  Document Doc;
  Parameters Params;
  ControlState Ctl;
  AnimationState Anim;
  CompositeRequest Composite;
  ProgressRange Progress;
  ZoomPan Zoom;
  ImportState Imp;
  EditorState Editor;
  LanguageState Lang;
  // The work folder Doc.WorkDir, held open and locked from StartUp until ShutDown.
  std::unique_ptr<HeldWorkFolder> WorkFolderHold;

  // ---- Menus (File, Edit, View, Help) and their items
  // Every QAction, QToolButton and QPushButton member is a command's control, made by its row of
  // Commands() under the member's own name; one no row makes stays null, and CommandTableTest
  // names it.
  QMenu *fileMenu, *editMenu, *viewMenu, *helpMenu;
  QAction *openProjectAction = nullptr, *saveProjectAction = nullptr, *importPsdAction = nullptr,
          *importDefaultSettingsAction = nullptr, *importSettingsAction = nullptr,
          *exportSettingsAction = nullptr, *previewAction = nullptr, *stopPreviewAction = nullptr,
          *glassesPreviewAction = nullptr, *exportTiffAction = nullptr, *exportPsdAction = nullptr,
          *exportGifAction = nullptr, *exportLinesPsdAction = nullptr, *quitAction = nullptr;
  QAction *beginLineAction = nullptr, *undoVertexAction = nullptr, *deleteLineAction = nullptr,
          *deleteLevelAction = nullptr, *deleteAllLinesAction = nullptr,
          *deleteSelectionAction = nullptr, *selectAllAction = nullptr,
          *freeTransformAction = nullptr, *cutAction = nullptr, *copyAction = nullptr,
          *pasteAction = nullptr;
  QAction *zoomInAction = nullptr, *zoomOutAction = nullptr, *showWorkFolderAction = nullptr;
  QAction *helpAction = nullptr, *aboutAction = nullptr, *webPageAction = nullptr,
          *switchLanguageAction = nullptr;

  // ---- Main tool bar
  QToolBar* mainToolBar;
  QToolButton *openProjectButton = nullptr, *saveProjectButton = nullptr,
              *importPsdButton = nullptr, *previewButton = nullptr, *stopButton = nullptr,
              *glassesButton = nullptr, *exportTiffButton = nullptr, *zoomInButton = nullptr,
              *zoomOutButton = nullptr, *beginLineButton = nullptr, *undoVertexButton = nullptr,
              *deleteLineButton = nullptr, *deleteLevelButton = nullptr,
              *deleteAllLinesButton = nullptr;
  QToolButton* stereoPairButton = nullptr;  // stereo pair; never shown
  QToolButton* languageButton = nullptr;    // language; never shown
  // ---- Path tool bar (hidden until the DrawLine tab is shown)
  QToolBar* pathToolBar;
  QToolButton *drawLineTool = nullptr, *addPointTool = nullptr, *deletePointTool = nullptr,
              *moveLineTool = nullptr, *movePointTool = nullptr, *levelUpButton = nullptr,
              *levelDownButton = nullptr, *cutButton = nullptr, *copyButton = nullptr,
              *pasteButton = nullptr;

  // ---- Picture area
  ScrollArea* pictureArea;
  PictureView* pictureView;
  QLabel* frontLabel;  // "Front", travels with the animation
  QProgressBar* progressBar;
  std::vector<std::string> viewFileList;  // names of the view files for the interlacer
  StatusPanels* statusPanels;
  QTimer* frameTimer;  // the frame step's timer, single shot

  // ---- Right-hand panel
  QGroupBox* rightPanel;
  QTabWidget* pageTabs;
  QWidget *setLayerPage, *drawLinePage;
  // "SetLayer"
  PictureView* logoPicture;  // the maker's logo
  RadioChoice* layerViewChoice;
  LayerGrid* layerTable;
  QTabWidget* settingsTabs;
  QWidget *depthSettingsPage, *outputSettingsPage;
  QLabel *lpiLabel, *anglesLabel, *focusLayerLabel, *depthLabel;
  QLineEdit *lpiField, *anglesField, *focusLayerField, *depthField;
  QLabel *outputDpiLabel, *outputWidthLabel, *outputHeightLabel, *widthUnitLabel, *heightUnitLabel,
      *verticalScaleLabel, *colourLabel, *verticalDpiLabel;
  QComboBox *outputDpiBox, *colourModeBox, *verticalDpiBox;
  QLineEdit *outputWidthField, *outputHeightField, *verticalScaleField;
  // "DrawLine"
  QFrame* levelPanel;
  RadioChoice* orderChoice;
  QFrame* orderMarker;  // marks the Order level
  QLabel* viewHeader;   // "View"
  QFrame* levelViewPanel;
  std::array<QCheckBox*, kDepthLevels> levelViewBoxes{};  // levels 1 .. 15
  QLabel* backLabel;                                      // "Back"
  QGroupBox* baseLevelBox;
  QSlider *baseLevelSlider, *smoothSlider;
  QLabel *layerDepthLabel, *smoothLabel;
  QLineEdit* layerDepthField;
  QPushButton *layerPreviewButton = nullptr, *layerStopButton = nullptr;
  // Hidden: the information labels and the preview speed.
  QGroupBox* InfoBox;
  QLabel *colourModeInfo, *layerCountInfo, *dpiInfo, *widthCmInfo, *heightCmInfo;
  QSlider* previewSpeedSlider;

  // ---- Dialogs
  FileDialog openPsdDialog;      // PSD
  FileDialog openProjectDialog;  // project
  FileDialog saveProjectDialog;  // project
  FileDialog exportTiffDialog;   // TIFF export
  FileDialog exportGifDialog;    // GIF export
  FileDialog exportPsdDialog;    // PSD export

  // ---- Start-up and shutdown (src/app/startup_commands.cpp)
  void StartUp();
  void ShutDown();

  // ---- Parameter panel (src/app/parameter_commands.cpp)
  void ApplyLpi();
  void AnglesChanged();
  void ApplyFocusLayer();
  void DepthChanged();
  void OutputWidthChanged();
  void ApplyVerticalScale();
  void ApplyColourMode();

  // ---- Language (src/app/language_commands.cpp)
  void ApplyLanguage();
  void SwitchLanguage();

  // ---- Layer view (src/app/layer_view_commands.cpp)
  void ChangeLayerView();
  void ShowCurrentLayerAlone();
  void SelectLayerRow();

  // ---- Help, about, quit, shell (src/app/help_commands.cpp)
  void ShowHelp();
  void ShowAbout();
  void Quit();
  void OpenWebPage();
  void ShowWorkFolder();

  // ---- Import (src/app/import/import_commands.cpp)
  void ImportPsd();
  void RunImport();
  void SetDefaultOffsets();

  // ---- Composite and camera groups (src/app/preview/composite_commands.cpp)
  void ComposeCurrentView(ComposeSize size);
  void RebuildCameraGroups();

  // ---- Preview and animation, glasses (src/app/preview/preview_commands.cpp)
  void Preview();
  void ComposeAndAnimate();
  void Stop();
  void StopPreviewingLayer();
  void PreviewLayer();
  void PreviewFromMenu();
  void StopFromMenu();
  void FrameTimerFired();
  // One frame step of the animations: frameTimer runs once while the window's events are handled.
  void FrameStep();
  void PreviewSpeedChanged();
  void GlassesPreview();
  void GlassesPreviewFromMenu();
  void ExportStereoPair();

  // ---- Zoom and hand panning (src/app/preview/zoom_commands.cpp)
  void ZoomIn();
  void ZoomOut();
  void WindowKeyDown(int Key, Qt::KeyboardModifiers Shift);
  void WindowKeyPress(QChar Key);
  void WindowKeyUp(int Key, Qt::KeyboardModifiers Shift);
  void PictureAreaMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void PictureAreaMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
  void PictureAreaMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

  // ---- Exports (src/app/export/export_commands.cpp)
  void ExportTiff();
  void ExportTiffFromMenu();
  void ExportPsd();
  void ExportLinesPsd();  // "Export Lines PSD": never shown, does nothing
  void ExportGif();
  void ExportGridGif();      // the grid GIF; bound to no control
  void ShowDotMaskWindow();  // shows dotMaskWindow; bound to no control

  // ---- DrawLine tab and path tools (src/app/paths/path_commands.cpp)
  void EnterDrawLinePage();
  // Shows the tab's layer alone again with its tinted paths, and rebuilds the maps the tools
  // pick with, as entering the tab does (the zoom stays).
  void ShowDrawLineLayer();
  void LeaveDrawLinePage();
  void ChooseOrderLevel();
  void RedrawPathOverlay();
  void ChooseDrawLine();
  void ChooseAddPoint();
  void ChooseDeletePoint();
  void ChooseMoveLine();
  void ChooseMovePoint();
  void MoveSelectionLevelUp();
  void MoveSelectionLevelDown();
  void CutPaths();
  void CopyPaths();
  void PastePaths();
  void BeginLine();
  void UndoVertex();  // Undo the last vertex
  void DeleteLine();
  void DeleteLevel();
  void DeleteAllLines();
  void SelectAllPaths();
  void DeleteSelectedPaths();
  void FreeTransform();
  void PictureMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void PictureMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
  void PictureMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void PictureDoubleClick();
  // The paths the editor works on: PathsByLayer[Editor.EditLayer], the same storage; nullptr
  // while the DrawLine tab is not shown or the entry does not exist.
  LayerPaths* EditPaths();
  // Call after PathsByLayer was replaced (a project read): the selection is dropped and, while the
  // tab is shown, the editor works on the current layer's entry again, given 15 levels.
  void PointEditPathsAtCurrentLayer();
  // A command that writes the current layer's record works on that layer's own paths: when
  // another row of the table was chosen while the tab is shown, the editor goes on with that
  // layer (its entry given 15 levels, no selection), and the layer edited before keeps its paths.
  // Returns those paths; nullptr when there is no current layer or it belongs to a camera group.
  LayerPaths* FollowCurrentLayer();

  // ---- Project files (src/app/project/project_commands.cpp)
  void OpenProject();
  void SaveProject();
  void ImportDefaultSettings();
  void ImportSettings();
  void ExportSettings();
  void ReadProject();
  void WriteProject();
  // Gives the window what a reading of the project file path found, and names the file in the
  // caption.
  void ApplyProjectReading(const std::string& path, const ProjectReadResult& r);
  // The reading's fields, offsets, layer settings and paths.
  void ApplyProjectFields(const ProjectReadResult& r);

  // ---- Helpers shared by the handlers
  // Switches the commands' menu items and buttons on and off as the command table says for the
  // event (a WindowEvent of app/commands.h).
  void ApplyWindowEvent(uint32_t event);
  // The guidance text of the last status panel, as AppState selects it.
  void ShowStatusText();
  // Shows ComposedBitmap in pictureView, as a 24-bit display copy for Gray and CMYK documents.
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
  // Registers a caption the language switch exchanges: with the given English and Chinese texts,
  // or with the pair of the control's object name in ControlCaptions().
  void RegisterSwappable(QObject* control, std::function<QString()> caption,
                         std::function<void(const QString&)> setCaption);
  void RegisterSwappable(QObject* control, std::function<QString()> caption,
                         std::function<void(const QString&)> setCaption, const char* english,
                         const char* chinese);
  void AddMenuItem(QMenu* menu, const Command& c);
  void AddToolButton(QToolBar* bar, const Command& c);
  QPushButton* AddPageButton(QWidget* page, const Command& c);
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
  QWidget* shownPage_ = nullptr;  // the page of pageTabs shown last
};

}  // namespace lentora
