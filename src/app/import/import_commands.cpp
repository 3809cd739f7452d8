// Import psd: the open dialog, the import driver and the default offsets of the layer table.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "app/main_window.h"
#include "app/widgets.h"
#include "document/default_offsets.h"
#include "document/picture_fit.h"
#include "document/psd_reader.h"
#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/program_folder.h"
#include "platform/text_numbers.h"
#include "shared/color_mode.h"

namespace lentora {
namespace {

QString Number(Fixed v) {
  return QString::fromStdString(FixedToText(v));
}

}  // namespace

void TForm1::SpeedButton1Click(QObject*) {
  // The samples beside the program when they are there; else the folder of the last PSD
  // chosen, or the user's home, so the dialog never starts in a folder that does not exist.
  const std::string sample = ProgramFolder() + "/sample";
  const QString last = QFileInfo(QString::fromStdString(OpenDialog2.FileName)).absolutePath();
  if (QFileInfo(QString::fromStdString(sample)).isDir())
    OpenDialog2.InitialDir = sample;
  else if (!OpenDialog2.FileName.empty() && QFileInfo(last).isDir())
    OpenDialog2.InitialDir = last.toStdString();
  else
    OpenDialog2.InitialDir = QDir::homePath().toStdString();
  if (!OpenDialog2.Execute()) return;
  Doc.PsdFileName = OpenDialog2.FileName;
  BitBtn1Click(this);
}

// The import driver. A failure at any step leaves the window as it is with no document: the
// previous document is gone, nothing that needs one is enabled, and the error is shown.
void TForm1::BitBtn1Click(QObject*) {
  // The animations show the document about to be replaced: they end first, as Stop ends them.
  if (SpeedButton2->isEnabled()) SpeedButton2Click(this);
  if (BitBtn6->isEnabled()) BitBtn6Click(this);
  try {
    ReleaseDocumentForImport();
    if (Doc.WorkDir.empty())
      throw FileError("There is no work folder for the pictures of \"" + Doc.PsdFileName +
                      "\"; see the message shown at start.");
    ReadPsdFile(Doc.PsdFileName, Doc.WorkDir, Doc);
    ShowDocumentInfo();
    SetImportDefaults();
    Button10Click(this);
    Button8Click(this);
    // The layer view and the path editor index the layers with CurrentLayer: it follows the
    // table's selection, which the rebuilt table keeps where it can (a row beyond the new table
    // becomes its last row).
    if (Doc.LayerCount > 0 && StringGrid1->Row() < 1) {
      const QSignalBlocker quiet(StringGrid1);
      StringGrid1->SetCurrentCell(2, 1);
    }
    Ctl.CurrentLayer = Doc.LayerCount > 0 ? Doc.LayerCount - StringGrid1->Row() : 0;
    View.ProgressSpan = 40;
    View.ProgressBase = 60;
    Button2Click(BitBtn1);
    ShowFirstComposite();
    EnableImportedCommands();
  } catch (...) {
    ClearDocument();
    throw;
  }
}

// Steps before the reader: the previous pictures go, the save dialogs get their default names.
void TForm1::ReleaseDocumentForImport() {
  if (Doc.PsdLoaded == 1) {
    Doc.ComposedBitmap.Clear();
    Doc.ComposedMask.Clear();
    Doc.OverlayBitmap.Clear();
    Doc.LayerBitmaps.clear();
    Doc.LayerAlphas.clear();
  }
  Doc.PsdLoaded = 1;
  SaveDialog2.FileName = ChangeFileExt(Doc.PsdFileName, ".tif");
  SaveDialog5.FileName = ChangeFileExt(Doc.PsdFileName, "_3D.psd");
  SaveDialog3.FileName = ChangeFileExt(Doc.PsdFileName, ".gif");
  SaveDialog1.FileName = ChangeFileExt(Doc.PsdFileName, ".rimo2");
  Doc.ComposedBitmap.Clear();
  Doc.ComposedMask.Clear();
  Doc.OverlayBitmap.Clear();
  Ctl.AppState = kAppImported;
  Doc.LayerBitmaps.clear();
  Doc.LayerAlphas.clear();
  Doc.LayerPaths.clear();
  Editor.EditLayer = -1;
  Editor.SelectionLayer = -1;  // the old document's selection names nothing now
  ShowHourglass();
  Doc.Layers.clear();
  Imp.UngroupedLayers.clear();
  ProgressBar1->setValue(0);
}

void TForm1::ShowDocumentInfo() {
  const QString mode = QString::fromStdString(ModeName(Doc.ColorMode));
  if (!mode.isEmpty()) Label20->setText(mode);
  Label18->setText(QString::number(Doc.LayerCount));
  Label17->setText(Number(Doc.Dpi));
  Label8->setText(Number(Doc.WidthCm));
  Label12->setText(Number(Doc.HeightCm));
  StatusBar1->SetPanelText(3, Number(Doc.WidthCm) + " x " + Number(Doc.HeightCm));
  StatusBar1->SetPanelText(5, Number(Doc.Dpi));
  StatusBar1->SetPanelText(7, Label20->text());
  StatusBar1->SetPanelText(9, QString::number(Doc.LayerCount));
}

// The LPI and the proportions, every layer's place and depth defaults, the focus layer.
void TForm1::SetImportDefaults() {
  Params.Lpi = FixedFromText(Edit5->text().toStdString());
  if (Doc.HeightCm == 0) throw PlatformError("Floating point division by zero");
  Doc.AspectRatio = FixedFromReal(FixedToReal(Doc.WidthCm) / FixedToReal(Doc.HeightCm));
  const double width = StrToFloat(Edit9->text().toStdString());
  if (Doc.AspectRatio == 0) throw PlatformError("Floating point division by zero");
  SetFieldText(Edit10, QString::fromStdString(FloatToStr(width / FixedToReal(Doc.AspectRatio))));

  Imp.ImageWidthDiv16 = Fixed{Doc.ImageWidth} * 625;
  View.LayerX.assign(Doc.LayerCount, 0);
  for (int i = 0; i < Doc.LayerCount; ++i) {
    Tlayer& l = Doc.Layers[i];
    View.LayerX[i] = l.Left;
    if (l.Depth == 0) l.Depth = kFixedOne;
    if (l.Smooth == 0) l.Smooth = kDefaultSmooth;
    if (l.BaseLevel == 0) l.BaseLevel = kDefaultBaseLevel;
  }
  Editor.OrderLevel = 0;
  Imp.UngroupedLayers = FindUngroupedLayers(Doc.Layers);
  Imp.UngroupedCount = static_cast<int>(Imp.UngroupedLayers.size());
  Imp.FocusPick = DefaultFocusPick(Imp.UngroupedCount);
  Params.FocusRow = DefaultFocusRow(Doc.LayerCount, Imp.UngroupedLayers, Imp.FocusPick);
  SetFieldText(Edit2, QString::number(Params.FocusRow));
}

// The composite of the import, fitted into the picture area with its proportions, centred.
void TForm1::ShowFirstComposite() {
  Image1->AlignClient = false;
  View.DrawMode = 0;
  ShowComposedBitmap();
  const PictureRect fit = FitPicture(ScrollBox1->ClientWidth(), ScrollBox1->ClientHeight(),
                                     Doc.PreviewWidth, Doc.PreviewHeight);
  Image1->setGeometry(fit.Left, fit.Top, fit.Width, fit.Height);
  ScrollBox1->UpdateScrollRange();
}

// The commands an imported document makes available, the texts, the beep.
void TForm1::EnableImportedCommands() {
  for (QToolButton* b : {SpeedButton3, SpeedButton4}) b->setEnabled(true);
  for (QToolButton* b : {SpeedButton10, SpeedButton6, SpeedButton7, SpeedButton8})
    b->setEnabled(false);
  SpeedButton9->setEnabled(true);
  SpeedButton29->setEnabled(false);
  N7->setEnabled(false);
  TrackBar1->setEnabled(true);
  GroupBox2->setEnabled(true);
  PageControl2->setEnabled(true);
  SpeedButton5->setEnabled(false);
  SpeedButton11->setEnabled(false);
  ExportGif1->setEnabled(false);
  StringGrid1->setEnabled(true);

  ShowStatusText();
  setWindowTitle("Lentora 10.1   " + QString::fromStdString(ExtractFileName(Doc.PsdFileName)));
  ShowNormalCursor();
  ProgressBar1->setValue(0);
  PSD1->setEnabled(false);
  N3->setEnabled(true);
  SpeedButton15->setEnabled(true);
  Saveproject1->setEnabled(true);
  N4->setEnabled(true);
  PageControl1->setCurrentIndex(0);
  TheDialogs().Beep();
  ToolBar2->hide();
  ToolButton1->setChecked(true);
}

void TForm1::Button10Click(QObject*) {
  const DefaultOffsets d = ComputeDefaultOffsets(Doc.LayerCount, Imp.UngroupedLayers, Imp.FocusPick,
                                                 Imp.ImageWidthDiv16);
  Imp.LayerOffsets = d.LayerOffsets;
  Imp.FrontStep = d.FrontStep;
  Imp.BackStep = d.BackStep;
  // Rebuilding the table is no selection by the user: the import sets the selection afterwards.
  const QSignalBlocker quiet(StringGrid1);
  StringGrid1->SetRowCount(Doc.LayerCount + 1);
  const std::vector<LayerTableRow> rows =
      LayerTableTexts(Doc.Layers, Imp.LayerOffsets, Params.FocusRow);
  for (int r = 1; r <= static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < 3; ++c) StringGrid1->SetCells(c, r, QString::fromStdString(rows[r - 1][c]));
}

void TForm1::ClearDocument() {
  Doc.Layers.clear();
  Doc.LayerBitmaps.clear();
  Doc.LayerAlphas.clear();
  Doc.ComposedBitmap.Clear();
  Doc.ComposedMask.Clear();
  Doc.OverlayBitmap.Clear();
  Doc.LayerPaths.clear();
  Editor.EditLayer = -1;
  Editor.SelectionLayer = -1;  // the old document's selection names nothing now
  Doc.LayerCount = 0;
  Doc.ImageWidth = Doc.ImageHeight = Doc.PreviewWidth = Doc.PreviewHeight = 0;
  Doc.PsdLoaded = 0;
  Imp.UngroupedLayers.clear();
  Imp.UngroupedCount = 0;
  Imp.LayerOffsets.clear();
  View.LayerX.clear();
  View.Groups = {};
  Params.FocusRow = 0;
  Ctl.CurrentLayer = 0;
  Ctl.AppState = kAppNothing;
  // An import started inside an animation: with Stop disabled below, nothing else could end it.
  Ctl.StopAnimation = kStopAnimationValue;
  Ctl.StopLayerPreview = kStopLayerPreviewValue;
  {
    const QSignalBlocker quiet(StringGrid1);
    StringGrid1->SetRowCount(1);
  }
  Image1->SetPicture(Bitmap());
  Image1->AlignClient = true;
  Image1->setGeometry(0, 0, ScrollBox1->ClientWidth(), ScrollBox1->ClientHeight());
  ScrollBox1->UpdateScrollRange();
  for (QLabel* l : {Label18, Label17, Label8, Label12}) l->clear();
  for (int panel : {3, 5, 7, 9}) StatusBar1->SetPanelText(panel, QString());
  for (QToolButton* b : {SpeedButton3, SpeedButton4, SpeedButton9, SpeedButton2, SpeedButton5,
                         SpeedButton29, SpeedButton13, SpeedButton10, SpeedButton6, SpeedButton7,
                         SpeedButton8, SpeedButton11, SpeedButton15})
    b->setEnabled(false);
  for (QAction* a : {N7, PSD1, ExportGif1, N3, N4, Saveproject1}) a->setEnabled(false);
  for (QWidget* w : std::initializer_list<QWidget*>{GroupBox2, PageControl2, StringGrid1})
    w->setEnabled(false);
  ToolBar2->hide();
  PageControl1->setCurrentIndex(0);
  setWindowTitle("Lentora 10.1.3");
  ShowStatusText();
  ProgressBar1->setValue(0);
  ShowNormalCursor();
}

}  // namespace lentora
