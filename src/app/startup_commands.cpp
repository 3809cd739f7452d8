// The main window's creation and close handlers: the work folder, the defaults, the settings
// file, the parameter fields and the start language; at exit the stop values, the settings and
// the emptying of the work folder.
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>

#include "app/main_window.h"
#include "app/widgets.h"
#include "platform/drives.h"
#include "platform/handler_guard.h"
#include "platform/program_folder.h"
#include "project/settings_file.h"
#include "shared/work_folder.h"

namespace lentora {
namespace {

QString FixedText(Fixed v) {
  return QString::fromStdString(FixedToText(v));
}

}  // namespace

void MainWindow::StartUp() {
  WorkFolders folders = SetUpWorkFolder(TheDrives());
  WorkFolderHold = std::move(folders.Held);
  Doc.WorkDir = folders.WorkDir;
  Imp.ViewGridDir = folders.ViewGridDir;
  if (!folders.Error.empty()) ReportError(folders.Error);
  Doc.ExeDir = ProgramFolder();

  Doc.AspectRatio = kFixedOne;
  pageTabs->setCurrentIndex(0);
  Doc.PsdLoaded = false;
  Ctl.SettingsChanged = 1;
  Imp.FrontStep = kFixedOne;
  Imp.BackStep = kFixedOne;
  Doc.LayerCount = 3;
  Params.FocusRow = 2;
  Params.GlobalDepth = kFixedOne;

  // A settings file that cannot be read is moved aside unchanged before anything replaces it,
  // and the program starts with the values of a new file; one that cannot be written is
  // reported and the values read stay.
  const SettingsAtStart start = StartSettingsFile(SettingsFilePath());
  if (!start.Problem.empty()) ReportError(start.Problem);
  Ctl.WriteSettingsAtExit = start.WriteAtExit;
  Ctl.SettingsAtStart = start.Values;
  const SettingsValues& s = start.Values;
  ReadSettingsInto(s, Params);

  // Each text set here runs the field's change handler when it changes the text.
  SetFieldText(lpiField, FixedText(Params.Lpi));
  SetFieldText(anglesField, "7");
  outputDpiBox->setCurrentText(Params.OutDpi == kAutoOutDpi ? QString("(Auto)")
                                                            : FixedText(Params.OutDpi));
  SetFieldText(outputWidthField, FixedText(Params.OutWidthCm));
  SetFieldText(outputHeightField, FixedText(Params.OutHeightCm));
  SetFieldText(verticalScaleField, QString::number(Params.VCompress));
  SetFieldText(depthField, FixedText(Params.GlobalDepth));
  colourModeBox->setCurrentIndex(
      Params.InterlaceColorOption < colourModeBox->count() ? Params.InterlaceColorOption : -1);

  Anim.AppState = kAppNothing;
  const FixedTexts& en = EnglishTexts();
  Lang.StatusImportText = en.StatusImportText;
  Lang.StatusReadyText = en.StatusReadyText;
  Lang.StatusPreviewText = en.StatusPreviewText;
  Lang.StatusStoppedText = en.StatusStoppedText;
  Lang.StatusAnaglyphText = en.StatusAnaglyphText;
  statusPanels->SetPanelText(1, en.InfoPanel);
  statusPanels->SetPanelText(2, en.SizePanel);
  statusPanels->SetPanelText(6, en.ColorPanel);
  statusPanels->SetPanelText(8, en.LayersPanel);
  layerTable->SetCells(0, 0, en.LayerHeader);
  layerTable->SetCells(1, 0, en.GroupHeader);
  layerTable->SetCells(2, 0, en.OffsetHeader);

  // Only the presence of the marker counts; the language of the settings file plays no part.
  Lang.LanguageChinese =
      QFileInfo(QString::fromStdString(Doc.ExeDir + "/chinese.ini")).isFile() ? 1 : 0;
  if (Lang.LanguageChinese == 1) ApplyLanguage();

  Composite.ViewIndex = 0;
  Ctl.CurrentLayer = 0;
  for (int k = 0; k < kDepthLevels; ++k) Editor.LevelCheckBoxes[k] = levelViewBoxes[k];
}

void MainWindow::ShutDown() {
  Anim.StopAnimation = kStopAnimationValue;
  Anim.StopLayerPreview = kStopLayerPreviewValue;
  // The TIFF export puts 7 x LPI in place of "(Auto)"; turned back, the next start shows "(Auto)".
  if (Params.OutDpi == 7 * Params.Lpi) Params.OutDpi = kAutoOutDpi;

  const SettingsValues s = SettingsFrom(Params, Lang.LanguageChinese);
  // A failed save is reported, and the window still closes and still empties its work folder.
  // A settings file the start could neither read nor move aside is never replaced. Nothing is
  // written when nothing changed since the start: another instance that ran meanwhile and quit
  // first keeps what it saved.
  if (Ctl.WriteSettingsAtExit && s != Ctl.SettingsAtStart) {
    try {
      SaveSettingsFile(SettingsFilePath(), s);
    } catch (const std::exception& e) {
      ReportError("The settings file \"" + SettingsFilePath() +
                  "\" cannot be written: " + e.what());
    }
  }

  if (Doc.PsdLoaded) {
    Doc.ComposedBitmap.Clear();
    Doc.ComposedMask.Clear();
    Doc.OverlayBitmap.Clear();
  }
  Doc.Layers.clear();
  Doc.LayerBitmaps.clear();
  Doc.LayerAlphas.clear();
  Imp.LayerOffsets.clear();

  try {
    EmptyWorkFolder(Doc.WorkDir);
  } catch (const std::exception& e) {
    ReportError(e);
  }
  // A folder of this instance's own is removed, and the work folder is free for the next one.
  WorkFolderHold.reset();
}

}  // namespace lentora
