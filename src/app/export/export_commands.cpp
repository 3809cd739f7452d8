// Export tiff, Export PSD and Export Gif, and the grid GIF that no control reaches.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

#include "app/commands.h"
#include "app/export/dot_mask_window_ui.h"
#include "app/main_window.h"
#include "output/gif_export.h"
#include "output/psd_export.h"
#include "output/tiff_export.h"
#include "platform/binary_io.h"
#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/file_names.h"
#include "platform/handler_guard.h"
#include "platform/save_target.h"
#include "platform/text_numbers.h"

namespace lentora {
namespace {

std::string Text(const QLineEdit* e) {
  return e->text().toStdString();
}

}  // namespace

// ---- Export tiff

void MainWindow::ExportTiff() {
  if (!Doc.PsdLoaded) return;
  if (!exportTiffDialog.Execute()) return;
  RequireRenderedDocument();
  // Every field is converted, and the output's target checked, before anything changes: a text
  // that is not a number or a target the save would refuse (a name too long for its folder,
  // another user's link, a device) is reported and a running animation goes on.
  TiffExportJob job;
  job.Lpi = FixedFromText(Text(lpiField));
  job.Offsets = LayerTableOffsets();
  job.FocusOffset = FocusOffset(job.Offsets, Params.FocusRow);
  job.CenterView = Composite.CenterView;
  job.GlobalDepth = Params.GlobalDepth;
  job.OutFile = exportTiffDialog.FileName;
  job.OutDpi = OutputDpiFromText(outputDpiBox->currentText().toStdString(), job.Lpi);
  job.OutWidthCm = FixedFromText(Text(outputWidthField));
  job.OutHeightCm = FixedFromText(Text(outputHeightField));
  job.VCompress = static_cast<uint8_t>(StrToInt(Text(verticalScaleField)));  // kept in 8 bits
  CheckSaveTarget(job.OutFile);

  ShowHourglass();
  Params.Lpi = job.Lpi;
  Anim.StopAnimation = kStopAnimationValue;  // a running animation ends when this returns
  // No command of the window runs while the interlacer lets it repaint; the window comes back
  // however the export ends.
  setEnabled(false);
  rightPanel->setEnabled(true);
  struct Restore {
    MainWindow* f;
    ~Restore() {
      f->setEnabled(true);
      f->progressBar->setValue(0);
      ShowNormalCursor();
    }
  } restore{this};

  viewFileList.clear();
  Params.OutDpi = job.OutDpi;
  Params.OutWidthCm = job.OutWidthCm;
  Params.OutHeightCm = job.OutHeightCm;
  Params.InterlaceColorOption = 2;  // one output file with every channel
  Params.VCompress = job.VCompress;
  TiffExportSteps steps;
  steps.BeforeView = [this](const ViewRequest& view) {
    Composite.ViewIndex = view.ViewIndex;
    Composite.LayerX = view.LayerX;
    Progress.Base = view.ProgressBase;
    Progress.Span = view.ProgressSpan;
  };
  steps.ViewWritten = [this](const std::string& name) { viewFileList.push_back(name); };
  steps.Progress = [this](int position) { progressBar->setValue(position); };
  steps.PumpMessages = [] { PumpOutsideHandlers([] { QCoreApplication::processEvents(); }); };
  ExportViewsAndInterlace(Doc, Composite.Groups, job, Doc.ComposedBitmap, Doc.ComposedMask, steps);

  progressBar->setValue(100);
  ApplyWindowEvent(kEventTiffExported);
  TheDialogs().Beep();
}

// Ctrl+E acts only while the tool button does.
void MainWindow::ExportTiffFromMenu() {
  if (exportTiffButton->isEnabled()) ExportTiff();
}

// ---- Export PSD: the views of the last TIFF export as layers

void MainWindow::ExportPsd() {
  if (!exportPsdDialog.Execute()) return;
  ShowHourglass();
  WritePsdFromViews(exportPsdDialog.FileName, Doc.WorkDir, kViewCount, Doc.ColorMode);
  TheDialogs().Beep();
  ShowNormalCursor();
}

void MainWindow::ExportLinesPsd() {}

// ---- Export Gif: the views of the last preview, rocking back and forth

void MainWindow::ExportGif() {
  exportGifDialog.FileName = ChangeFileExt(Doc.PsdFileName, ".gif");
  if (!exportGifDialog.Execute()) return;
  ShowHourglass();
  const int result = ExportViewsGif(
      {.FileName = exportGifDialog.FileName, .MaxWidth = 800, .Delay = 10}, Doc.WorkDir,
      Doc.ColorMode, [this](int position) { progressBar->setValue(position); });
  progressBar->setValue(result);
  TheDialogs().Beep();
  ShowNormalCursor();
}

// The grid GIF walks the border of a grid of views that nothing in the program makes (the grid
// size stays 0 x 0), so only the first picture would be added.
void MainWindow::ExportGridGif() {
  exportGifDialog.FileName = ChangeFileExt(Doc.PsdFileName, ".gif");
  if (!exportGifDialog.Execute()) return;
  ShowHourglass();
  const int result = ExportYd3dGif(
      {.FileName = exportGifDialog.FileName, .MaxWidth = 800, .Delay = 10}, Imp.ViewGridDir, 0, 0,
      [this](int position) { progressBar->setValue(position); });
  progressBar->setValue(result);
  TheDialogs().Beep();
  ShowNormalCursor();
}

// ---- The dot-mask window

void MainWindow::ShowDotMaskWindow() {
  if (!dotMaskWindow) return;
  dotMaskWindow->ShowCentredOn(this);
}

}  // namespace lentora
