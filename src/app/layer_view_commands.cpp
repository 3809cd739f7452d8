// The layer view: all layers composed, or the selected layer alone over a checkerboard; the
// layer table's click.
#include <QProgressBar>
#include <QToolButton>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/widgets.h"
#include "document/single_layer_view.h"
#include "shared/color_mode.h"
#include "shared/display_conversion.h"

namespace lentora {

void MainWindow::ShowComposedBitmap() {
  if (Doc.ColorMode == kModeCmyk)
    CmykToRgbDisplay(Doc.ComposedBitmap);
  else if (Doc.ColorMode == kModeGray)
    GrayToRgbDisplay(Doc.ComposedBitmap);
  pictureView->SetPicture(Doc.ComposedBitmap);
}

void MainWindow::ChangeLayerView() {
  if (!Doc.PsdLoaded) return;  // nothing to show before an import
  if (layerViewChoice->ItemIndex() != 0) {
    ShowCurrentLayerAlone();
    ApplyWindowEvent(kEventOneLayerShown);
    return;
  }
  // The composite leaves the progress bar where it is, and composes the view and layer places
  // that the last composite used.
  Progress.Span = 0;
  Progress.Base = progressBar->value();
  RebuildCameraGroups();
  ComposeCurrentView(ComposeSize::Preview);
  ShowComposedBitmap();
  ApplyWindowEvent(kEventAllLayersShown);
}

void MainWindow::ShowCurrentLayerAlone() {
  if (!Doc.PsdLoaded || layerTable->Row() < 1) return;
  Ctl.CurrentLayer = Doc.LayerCount - layerTable->Row();
  ComposeSingleLayerView(Doc, Ctl.CurrentLayer, Doc.ComposedBitmap, Doc.ComposedMask);
  ShowComposedBitmap();
}

void MainWindow::SelectLayerRow() {
  // A click on a row lands on its editable offset; moving the cell runs this handler once more.
  if (layerTable->Col() == 1) layerTable->SetCurrentCell(2, layerTable->Row());
  if (layerTable->Row() < 1) return;
  Ctl.CurrentLayer = Doc.LayerCount - layerTable->Row();
  if (layerViewChoice->ItemIndex() == 0) return;
  ShowCurrentLayerAlone();
  ApplyWindowEvent(kEventOneLayerShown);
}

}  // namespace lentora
