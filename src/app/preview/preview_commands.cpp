// Preview and animation, Stop, the menu items that forward to them, the glasses preview and the
// stereo pair.
//
// The animation is a loop inside the Preview handler: between frames the window's events run
// (FrameStep), so every command that is still enabled works while the views rock back and forth,
// a second Preview nests a second animation, and one Stop (or Export tiff, the glasses preview,
// closing the window) ends them all before another frame is loaded.
#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/widgets.h"
#include "output/stereo_pair.h"
#include "platform/bmp.h"
#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/handler_guard.h"
#include "platform/rounding.h"
#include "platform/text_numbers.h"
#include "shared/color_mode.h"
#include "shared/display_conversion.h"
#include "shared/work_files.h"
#include "synthesis/anaglyph.h"
#include "synthesis/depth_views.h"
#include "synthesis/layer_shift.h"

namespace lentora {
namespace {

std::string Text(const QLineEdit* e) {
  return e->text().toStdString();
}

// The view a frame counter 1..14 shows: 1..7, then 7..1.
int FrameView(int counter) {
  return counter <= 7 ? counter : 15 - counter;
}

}  // namespace

// ---- What the preview and the exports share

std::vector<int32_t> MainWindow::LayerTableOffsets() const {
  std::vector<int32_t> offsets(Doc.LayerCount);
  for (int i = 0; i < Doc.LayerCount; ++i)
    offsets[i] = StrToInt32(layerTable->Cells(2, Doc.LayerCount - i).toStdString());
  return offsets;
}

int32_t MainWindow::FocusOffset(const std::vector<int32_t>& offsets, int focusRow) const {
  if (focusRow < 1 || focusRow > Doc.LayerCount) return 0;
  return offsets[Doc.LayerCount - focusRow];
}

void MainWindow::RequireRenderedDocument() const {
  if (!IsRenderedMode(Doc.ColorMode))
    throw PlatformError(
        "This document has no pictures to show or export: only Gray, RGB and "
        "CMYK documents are rendered (its colour mode is " +
        ColourModeName(Doc.ColorMode) + ").");
}

// ---- Preview

void MainWindow::Preview() {
  if (!Doc.PsdLoaded) return;
  RequireRenderedDocument();
  // Every text the preview converts is checked before anything changes, so a text that is not a
  // number is reported and leaves the window as it was, the table open for the correction.
  const int focusRow = StrToInt32(Text(focusLayerField));
  FixedFromText(depthField->text().isEmpty() ? "1.0" : Text(depthField));
  FixedFromText(lpiField->text().isEmpty() ? "75.55" : Text(lpiField));
  LayerTableOffsets();

  ShowHourglass();
  ApplyWindowEvent(kEventViewsOutdated);
  Params.FocusRow = focusRow;
  if (anglesField->text().isEmpty()) SetFieldText(anglesField, "7");
  if (Doc.PsdLoaded && Ctl.SettingsChanged == 1)
    for (Layer& l : Doc.Layers)
      if (l.Kind == kKindDrawnCurrent) l.Kind = kKindDrawnStale;
  Ctl.SettingsChanged = 0;
  if (depthField->text().isEmpty()) SetFieldText(depthField, "1.0");
  Params.GlobalDepth = FixedFromText(Text(depthField));
  if (lpiField->text().isEmpty()) SetFieldText(lpiField, "75.55");
  Params.Lpi = FixedFromText(Text(lpiField));

  try {
    RebuildDrawnDepthLayers();
    ComposeAndAnimate();
  } catch (...) {
    // Whatever failed, the window comes back as Stop leaves it: Import psd and the layer table
    // usable, every animation ended. Export tiff is enabled only once all seven views are
    // written; before that the document counts as imported, not previewed.
    progressBar->setValue(0);
    ShowNormalCursor();
    const bool composed = exportTiffButton->isEnabled();
    Stop();
    if (!composed) {
      Anim.AppState = kAppImported;
      ShowStatusText();
    }
    throw;
  }
  // Export Gif takes the views of the last preview, also after later changes of the settings,
  // but never those of a document an import inside the animation replaced (or, failing, left
  // no document at all).
  if (Doc.PsdLoaded && Anim.ViewsOfDocument) ApplyWindowEvent(kEventGifReady);
  ShowNormalCursor();
}

// Drawn-depth layers whose views are out of date get them now. A layer whose views fail stays
// marked, so the next Preview tries again.
void MainWindow::RebuildDrawnDepthLayers() {
  const LayerPaths noPaths(kDepthLevels);
  for (int i = 0; i < Doc.LayerCount; ++i) {
    Layer& layer = Doc.Layers[i];
    if (layer.Kind != kKindDrawnStale) continue;
    layer.Kind = kKindDrawnCurrent;
    const LayerPaths& paths =
        static_cast<size_t>(i) < Doc.PathsByLayer.size() ? Doc.PathsByLayer[i] : noPaths;
    try {
      BuildDepthLayerViews(Doc, layer, paths, i + 1, Params.GlobalDepth,
                           [this](int position) { progressBar->setValue(position); });
    } catch (...) {
      layer.Kind = kKindDrawnStale;
      throw;
    }
  }
}

void MainWindow::ComposeAndAnimate() {
  ComposePreviewViews();
  AnimateViews();
}

// The seven preview-size views into the work folder: "vw" in the document's format, "vwt" its
// mask, "vwv" the display copy of Gray and CMYK views.
void MainWindow::ComposePreviewViews() {
  Anim.AppState = kAppPreviewing;
  ApplyWindowEvent(kEventPreviewComposing);
  progressBar->setValue(0);
  RebuildCameraGroups();
  progressBar->setValue(10);
  // Qt paints every widget double-buffered, so frames replace each other without flicker.
  rightPanel->setEnabled(false);
  Params.FocusRow = StrToInt32(Text(focusLayerField));
  Composite.CenterView = kCenterView;
  pageTabs->setCurrentIndex(0);  // leaving the DrawLine tab runs its hide handler
  Progress.Span = 13;
  const std::vector<int32_t> offsets = LayerTableOffsets();
  const int32_t focus = FocusOffset(offsets, Params.FocusRow);
  for (int k = 0; k < kViewCount; ++k) {
    Progress.Base = static_cast<int>(Round(k * 90.0 / 7.0)) + 10;
    Composite.LayerX = ComputeLayerX(Doc.Layers, Doc.LayerCount, offsets, focus, k,
                                     Composite.CenterView, Params.GlobalDepth);
    Composite.ViewIndex = k;
    ComposeCurrentView(ComposeSize::Preview);
    SaveBmp(Doc.ComposedBitmap, ViewFile(Doc.WorkDir, k + 1));
    SaveBmp(Doc.ComposedMask, ViewMaskFile(Doc.WorkDir, k + 1));
    if (Doc.ColorMode == kModeCmyk || Doc.ColorMode == kModeGray) {
      if (Doc.ColorMode == kModeCmyk)
        CmykToRgbDisplay(Doc.ComposedBitmap);
      else
        GrayToRgbDisplay(Doc.ComposedBitmap);
      SaveBmp(Doc.ComposedBitmap, ViewDisplayFile(Doc.WorkDir, k + 1));
    }
  }

  Anim.ViewsOfDocument = true;
  ApplyWindowEvent(kEventPreviewReady);
  Anim.StopAnimation = 0;
  ShowStatusText();
  pageTabs->setCurrentIndex(0);
  layerViewChoice->SetItemIndex(0);  // runs the layer view's click when it changes the setting
  progressBar->setValue(0);
  ShowNormalCursor();
}

// Views 1..7, 7..1, ... from the work folder until StopAnimation reaches kStopAnimationValue, with
// the red "Front" label moving left as the view number grows, the way front layers move.
void MainWindow::AnimateViews() {
  Anim.FrameCounter = 0;
  Anim.StopAnimation = 0;
  frontLabel->move(static_cast<int>(Round(pictureArea->width() / 2.0)) - 20, frontLabel->y());
  frontLabel->show();
  frontLabel->raise();
  struct HideLabel {
    QLabel* label;
    ~HideLabel() { label->hide(); }
  } hide{frontLabel};
  for (;;) {
    FrameStep();
    if (Anim.StopAnimation >= kStopAnimationValue) break;
    Anim.FrameCounter = Anim.FrameCounter + 1 == 15 ? 1 : Anim.FrameCounter + 1;
    const int v = FrameView(Anim.FrameCounter);
    frontLabel->move(static_cast<int>(Round(pictureArea->width() / 2.0 - 20 - v * 50.0 / 7.0)),
                     frontLabel->y());
    pictureView->SetPicture(LoadBmp(Doc.ColorMode == kModeRgb ? ViewFile(Doc.WorkDir, v)
                                                              : ViewDisplayFile(Doc.WorkDir, v)));
  }
  // However the animation ended (an export, closing the window), the window is left as Stop
  // leaves it; Stop itself, and an import that found no document, already turned Stop off.
  if (stopButton->isEnabled()) Stop();
}

// Both animations step through their frames here. A frame step inside another (a preview started
// during an animation) restarts the timer, so one tick ends both.
void MainWindow::FrameStep() {
  frameTimer->start();
  PumpOutsideHandlers([this] {
    while (frameTimer->isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  });
}

// One frame step ends when the timer has ticked once.
void MainWindow::FrameTimerFired() {
  frameTimer->stop();
}

void MainWindow::PreviewSpeedChanged() {
  frameTimer->setInterval(previewSpeedSlider->value() * 10);
}

// ---- Stop

void MainWindow::Stop() {
  Anim.StopAnimation = kStopAnimationValue;
  Anim.AppState = kAppStopped;
  ApplyWindowEvent(kEventPreviewStopped);
  rightPanel->setEnabled(true);
  ShowStatusText();
  // Begin Line may have brought the DrawLine tab back while the animation went on drawing its
  // frames of all layers over it: the tab's layer is shown again, where its paths are drawn.
  if (Editor.DrawMode && pageTabs->currentWidget() == drawLinePage) ShowDrawLineLayer();
}

// F9 and F10 act only while their tool buttons do.
void MainWindow::PreviewFromMenu() {
  if (previewButton->isEnabled()) Preview();
}

void MainWindow::StopFromMenu() {
  if (stopButton->isEnabled()) Stop();
}

// ---- Glasses preview

void MainWindow::GlassesPreview() {
  Stop();
  QThread::msleep(5);
  Bitmap anaglyph = AnaglyphFromViewFiles(Doc.WorkDir, Doc.ColorMode);
  pictureView->SetPicture(anaglyph);
  openProjectDialog.FileName = ChangeFileExt(Doc.PsdFileName, ".rimo2");
  SaveBmp(anaglyph, AnaglyphFileName(Doc.PsdFileName), true);
  anaglyph.Clear();
  TheDialogs().ShowMessage(Lang.StatusAnaglyphText.toStdString());
}

void MainWindow::GlassesPreviewFromMenu() {
  if (glassesButton->isEnabled()) GlassesPreview();
}

// ---- Stereo pair (its button is never shown)

void MainWindow::ExportStereoPair() {
  Stop();
  QThread::msleep(5);
  const std::string pair = WriteStereoPair(Doc.WorkDir);
  TheDialogs().OpenPath(pair);
}

}  // namespace lentora
