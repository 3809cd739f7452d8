// Export tiff, Export PSD and Export Gif, and the grid GIF that no control reaches.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

#include "app/export/dot_mask_window_ui.h"
#include "app/main_window.h"
#include "output/gif_export.h"
#include "output/psd_export.h"
#include "output/tiff_export.h"
#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/file_names.h"
#include "platform/handler_guard.h"
#include "platform/text_numbers.h"

namespace lentora {
namespace {

std::string Text(const QLineEdit* e) {
  return e->text().toStdString();
}

}  // namespace

// ---- Export tiff

void TForm1::BitBtn3Click(QObject*) {
  if (Doc.PsdLoaded != 1) return;
  if (!SaveDialog2.Execute()) return;
  RequireRenderedDocument();
  // Every field is converted before anything changes: a text that is not a number is reported
  // and a running animation goes on.
  TiffExportJob job;
  job.Lpi = FixedFromText(Text(Edit5));
  job.Offsets = LayerTableOffsets();
  job.FocusOffset = FocusOffset(job.Offsets, Params.FocusRow);
  job.CenterView = View.CenterView;
  job.GlobalDepth = Params.GlobalDepth;
  job.OutFile = SaveDialog2.FileName;
  job.OutDpi = OutputDpiFromText(ComboBox2->currentText().toStdString(), job.Lpi);
  job.OutWidthCm = FixedFromText(Text(Edit9));
  job.OutHeightCm = FixedFromText(Text(Edit10));
  job.VCompress = static_cast<uint8_t>(StrToInt(Text(Edit11)));  // kept in 8 bits

  ShowHourglass();
  Params.Lpi = job.Lpi;
  Ctl.StopAnimation = kStopAnimationValue;  // a running animation ends when this returns
  // No command of the window runs while the interlacer lets it repaint; the window comes back
  // however the export ends.
  setEnabled(false);
  GroupBox2->setEnabled(true);
  struct Restore {
    TForm1* f;
    ~Restore() {
      f->setEnabled(true);
      f->ProgressBar1->setValue(0);
      ShowNormalCursor();
    }
  } restore{this};

  ListBox1.clear();
  Params.OutDpi = job.OutDpi;
  Params.OutWidthCm = job.OutWidthCm;
  Params.OutHeightCm = job.OutHeightCm;
  Params.InterlaceColorOption = 2;  // one output file with every channel
  Params.VCompress = job.VCompress;
  TiffExportSteps steps;
  steps.BeforeView = [this](const ViewRequest& view) {
    View.ViewIndex = view.ViewIndex;
    View.LayerX = view.LayerX;
    View.ProgressBase = view.ProgressBase;
    View.ProgressSpan = view.ProgressSpan;
  };
  steps.ViewWritten = [this](const std::string& name) { ListBox1.push_back(name); };
  steps.Progress = [this](int position) { ProgressBar1->setValue(position); };
  steps.PumpMessages = [] { PumpOutsideHandlers([] { QCoreApplication::processEvents(); }); };
  ExportViewsAndInterlace(Doc, View.Groups, job, Doc.ComposedBitmap, Doc.ComposedMask, steps);

  ProgressBar1->setValue(100);
  PSD1->setEnabled(true);
  TheDialogs().Beep();
}

// Ctrl+E acts only while the tool button does.
void TForm1::N7Click(QObject*) {
  if (SpeedButton29->isEnabled()) BitBtn3Click(N7);
}

// ---- Export PSD: the views of the last TIFF export as layers

void TForm1::PSD1Click(QObject*) {
  if (!SaveDialog5.Execute()) return;
  ShowHourglass();
  WritePsdFromViews(SaveDialog5.FileName, Doc.WorkDir, kViewCount, Doc.ColorMode);
  TheDialogs().Beep();
  ShowNormalCursor();
}

void TForm1::PSD2Click(QObject*) {}

// ---- Export Gif: the views of the last preview, rocking back and forth

void TForm1::ExportGif1Click(QObject*) {
  SaveDialog3.FileName = ChangeFileExt(Doc.PsdFileName, ".gif");
  if (!SaveDialog3.Execute()) return;
  ShowHourglass();
  const int result =
      ExportViewsGif({.FileName = SaveDialog3.FileName, .MaxWidth = 800, .Delay = 10}, Doc.WorkDir,
                     Doc.ColorMode, [this](int position) { ProgressBar1->setValue(position); });
  ProgressBar1->setValue(result);
  TheDialogs().Beep();
  ShowNormalCursor();
}

// The grid GIF walks the border of a grid of views that nothing in the program makes (the grid
// size stays 0 x 0), so only the first picture would be added.
void TForm1::Exportyd3dGif1Click(QObject*) {
  SaveDialog3.FileName = ChangeFileExt(Doc.PsdFileName, ".gif");
  if (!SaveDialog3.Execute()) return;
  ShowHourglass();
  const int result = ExportYd3dGif({.FileName = SaveDialog3.FileName, .MaxWidth = 800, .Delay = 10},
                                   Imp.ViewGridDir, 0, 0,
                                   [this](int position) { ProgressBar1->setValue(position); });
  ProgressBar1->setValue(result);
  TheDialogs().Beep();
  ShowNormalCursor();
}

// ---- The dot-mask window

void TForm1::Yd3doutputsetup1Click(QObject*) {
  if (!FormYD) return;
  FormYD->ShowCentredOn(this);
}

}  // namespace lentora
