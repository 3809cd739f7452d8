// Import psd: the open dialog, the import driver and the default offsets of the layer table.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "app/commands.h"
#include "app/dialog_start_folder.h"
#include "app/main_window.h"
#include "app/widgets.h"
#include "document/default_offsets.h"
#include "document/picture_fit.h"
#include "document/psd_reader.h"
#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/text_numbers.h"
#include "shared/color_mode.h"

namespace lentora {
namespace {

QString Number(Fixed v) {
  return QString::fromStdString(FixedToText(v));
}

}  // namespace

void MainWindow::ImportPsd() {
  // The samples beside the program when they are there; else the folder of the last PSD
  // chosen, or the user's home.
  openPsdDialog.InitialDir = DialogStartFolder({openPsdDialog.FileName});
  if (!openPsdDialog.Execute()) return;
  Doc.PsdFileName = openPsdDialog.FileName;
  RunImport();
}

// The import driver. A failure at any step leaves the window as it is with no document: the
// previous document is gone, nothing that needs one is enabled, and the error is shown.
void MainWindow::RunImport() {
  // The animations show the document about to be replaced: they end first, as Stop ends them.
  if (stopButton->isEnabled()) Stop();
  if (layerStopButton->isEnabled()) StopPreviewingLayer();
  try {
    ReleaseDocumentForImport();
    if (Doc.WorkDir.empty())
      throw FileError("There is no work folder for the pictures of \"" + Doc.PsdFileName +
                      "\"; see the message shown at start.");
    ReadPsdFile(Doc.PsdFileName, Doc.WorkDir, Doc);
    ShowDocumentInfo();
    SetImportDefaults();
    SetDefaultOffsets();
    RebuildCameraGroups();
    // The layer view and the path editor index the layers with CurrentLayer: it follows the
    // table's selection, which the rebuilt table keeps where it can (a row beyond the new table
    // becomes its last row).
    if (Doc.LayerCount > 0 && layerTable->Row() < 1) {
      const QSignalBlocker quiet(layerTable);
      layerTable->SetCurrentCell(2, 1);
    }
    Ctl.CurrentLayer = Doc.LayerCount > 0 ? Doc.LayerCount - layerTable->Row() : 0;
    Progress.Span = 40;
    Progress.Base = 60;
    ComposeCurrentView(ComposeSize::Preview);
    ShowFirstComposite();
    EnableImportedCommands();
  } catch (...) {
    ClearDocument();
    throw;
  }
}

// Steps before the reader: the previous pictures go, the save dialogs get their default names.
void MainWindow::ReleaseDocumentForImport() {
  if (Doc.PsdLoaded) {
    Doc.ComposedBitmap.Clear();
    Doc.ComposedMask.Clear();
    Doc.OverlayBitmap.Clear();
    Doc.LayerBitmaps.clear();
    Doc.LayerAlphas.clear();
  }
  Doc.PsdLoaded = true;
  Anim.ViewsOfDocument = false;  // the work folder's views are the old document's
  exportTiffDialog.FileName = ChangeFileExt(Doc.PsdFileName, ".tif");
  exportPsdDialog.FileName = ChangeFileExt(Doc.PsdFileName, "_3D.psd");
  exportGifDialog.FileName = ChangeFileExt(Doc.PsdFileName, ".gif");
  saveProjectDialog.FileName = ChangeFileExt(Doc.PsdFileName, ".rimo2");
  Doc.ComposedBitmap.Clear();
  Doc.ComposedMask.Clear();
  Doc.OverlayBitmap.Clear();
  Anim.AppState = kAppImported;
  Doc.LayerBitmaps.clear();
  Doc.LayerAlphas.clear();
  Doc.PathsByLayer.clear();
  Editor.EditLayer = -1;
  Editor.SelectionLayer = -1;  // the old document's selection names nothing now
  ShowHourglass();
  Doc.Layers.clear();
  Imp.UngroupedLayers.clear();
  progressBar->setValue(0);
}

void MainWindow::ShowDocumentInfo() {
  const QString mode = QString::fromStdString(ModeName(Doc.ColorMode));
  if (!mode.isEmpty()) colourModeInfo->setText(mode);
  layerCountInfo->setText(QString::number(Doc.LayerCount));
  dpiInfo->setText(Number(Doc.Dpi));
  widthCmInfo->setText(Number(Doc.WidthCm));
  heightCmInfo->setText(Number(Doc.HeightCm));
  statusPanels->SetPanelText(3, Number(Doc.WidthCm) + " x " + Number(Doc.HeightCm));
  statusPanels->SetPanelText(5, Number(Doc.Dpi));
  statusPanels->SetPanelText(7, colourModeInfo->text());
  statusPanels->SetPanelText(9, QString::number(Doc.LayerCount));
}

// The LPI and the proportions, every layer's place and depth defaults, the focus layer.
void MainWindow::SetImportDefaults() {
  Params.Lpi = FixedFromText(lpiField->text().toStdString());
  if (Doc.HeightCm == 0) throw PlatformError("Floating point division by zero");
  Doc.AspectRatio = FixedFromReal(FixedToReal(Doc.WidthCm) / FixedToReal(Doc.HeightCm));
  const double width = StrToFloat(outputWidthField->text().toStdString());
  if (Doc.AspectRatio == 0) throw PlatformError("Floating point division by zero");
  SetFieldText(outputHeightField,
               QString::fromStdString(FloatToStr(width / FixedToReal(Doc.AspectRatio))));

  Imp.ImageWidthDiv16 = Fixed{Doc.ImageWidth} * 625;
  Composite.LayerX.assign(Doc.LayerCount, 0);
  for (int i = 0; i < Doc.LayerCount; ++i) {
    Layer& l = Doc.Layers[i];
    Composite.LayerX[i] = l.Left;
    if (l.Depth == 0) l.Depth = kFixedOne;
    if (l.Smooth == 0) l.Smooth = kDefaultSmooth;
    if (l.BaseLevel == 0) l.BaseLevel = kDefaultBaseLevel;
  }
  Editor.OrderLevel = 0;
  Imp.UngroupedLayers = FindUngroupedLayers(Doc.Layers);
  Imp.UngroupedCount = static_cast<int>(Imp.UngroupedLayers.size());
  Imp.FocusPick = DefaultFocusPick(Imp.UngroupedCount);
  Params.FocusRow = DefaultFocusRow(Doc.LayerCount, Imp.UngroupedLayers, Imp.FocusPick);
  SetFieldText(focusLayerField, QString::number(Params.FocusRow));
}

// The composite of the import, fitted into the picture area with its proportions, centred.
void MainWindow::ShowFirstComposite() {
  pictureView->AlignClient = false;
  Editor.DrawMode = false;
  ShowComposedBitmap();
  const PictureRect fit = FitPicture(pictureArea->ClientWidth(), pictureArea->ClientHeight(),
                                     Doc.PreviewWidth, Doc.PreviewHeight);
  pictureView->setGeometry(fit.Left, fit.Top, fit.Width, fit.Height);
  pictureArea->UpdateScrollRange();
}

// The commands an imported document makes available, the texts, the beep.
void MainWindow::EnableImportedCommands() {
  ApplyWindowEvent(kEventImported);
  previewSpeedSlider->setEnabled(true);
  rightPanel->setEnabled(true);
  settingsTabs->setEnabled(true);
  layerTable->setEnabled(true);

  ShowStatusText();
  setWindowTitle("Lentora 10.1   " + QString::fromStdString(ExtractFileName(Doc.PsdFileName)));
  ShowNormalCursor();
  progressBar->setValue(0);
  pageTabs->setCurrentIndex(0);
  TheDialogs().Beep();
  pathToolBar->hide();
  drawLineTool->setChecked(true);
}

void MainWindow::SetDefaultOffsets() {
  const DefaultOffsets d = ComputeDefaultOffsets(Doc.LayerCount, Imp.UngroupedLayers, Imp.FocusPick,
                                                 Imp.ImageWidthDiv16);
  Imp.LayerOffsets = d.LayerOffsets;
  Imp.FrontStep = d.FrontStep;
  Imp.BackStep = d.BackStep;
  // Rebuilding the table is no selection by the user: the import sets the selection afterwards.
  const QSignalBlocker quiet(layerTable);
  layerTable->SetRowCount(Doc.LayerCount + 1);
  const std::vector<LayerTableRow> rows =
      LayerTableTexts(Doc.Layers, Imp.LayerOffsets, Params.FocusRow);
  for (int r = 1; r <= static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < 3; ++c) layerTable->SetCells(c, r, QString::fromStdString(rows[r - 1][c]));
}

void MainWindow::ClearDocument() {
  Doc.Layers.clear();
  Doc.LayerBitmaps.clear();
  Doc.LayerAlphas.clear();
  Doc.ComposedBitmap.Clear();
  Doc.ComposedMask.Clear();
  Doc.OverlayBitmap.Clear();
  Doc.PathsByLayer.clear();
  Editor.EditLayer = -1;
  Editor.SelectionLayer = -1;  // the old document's selection names nothing now
  Doc.LayerCount = 0;
  Doc.ImageWidth = Doc.ImageHeight = Doc.PreviewWidth = Doc.PreviewHeight = 0;
  Doc.PsdLoaded = false;
  Imp.UngroupedLayers.clear();
  Imp.UngroupedCount = 0;
  Imp.LayerOffsets.clear();
  Composite.LayerX.clear();
  Composite.Groups = {};
  Params.FocusRow = 0;
  Ctl.CurrentLayer = 0;
  Anim.AppState = kAppNothing;
  // An import started inside an animation: with Stop disabled below, nothing else could end it.
  Anim.StopAnimation = kStopAnimationValue;
  Anim.StopLayerPreview = kStopLayerPreviewValue;
  {
    const QSignalBlocker quiet(layerTable);
    layerTable->SetRowCount(1);
  }
  pictureView->SetPicture(Bitmap());
  pictureView->AlignClient = true;
  pictureView->setGeometry(0, 0, pictureArea->ClientWidth(), pictureArea->ClientHeight());
  pictureArea->UpdateScrollRange();
  for (QLabel* l : {layerCountInfo, dpiInfo, widthCmInfo, heightCmInfo}) l->clear();
  for (int panel : {3, 5, 7, 9}) statusPanels->SetPanelText(panel, QString());
  ApplyWindowEvent(kEventDocumentDropped);
  for (QWidget* w : std::initializer_list<QWidget*>{rightPanel, settingsTabs, layerTable})
    w->setEnabled(false);
  pathToolBar->hide();
  pageTabs->setCurrentIndex(0);
  setWindowTitle("Lentora 10.1.3");
  ShowStatusText();
  progressBar->setValue(0);
  ShowNormalCursor();
}

}  // namespace lentora
