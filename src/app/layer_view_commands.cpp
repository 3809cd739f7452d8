// The layer view: all layers composed, or the selected layer alone over a checkerboard; the
// layer table's click.
#include <QProgressBar>
#include <QToolButton>

#include "app/main_window.h"
#include "app/widgets.h"
#include "document/single_layer_view.h"
#include "shared/color_mode.h"
#include "shared/display_conversion.h"

namespace lentora {

void TForm1::ShowComposedBitmap() {
  if (Doc.ColorMode == kModeCmyk)
    CmykToRgbDisplay(Doc.ComposedBitmap);
  else if (Doc.ColorMode == kModeGray)
    GrayToRgbDisplay(Doc.ComposedBitmap);
  Image1->SetPicture(Doc.ComposedBitmap);
}

void TForm1::RadioGroup1Click(QObject*) {
  if (Doc.PsdLoaded != 1) return;  // nothing to show before an import
  if (RadioGroup1->ItemIndex() != 0) {
    Button3Click(RadioGroup1);
    SpeedButton13->setEnabled(true);
    return;
  }
  // The composite leaves the progress bar where it is, and composes the view and layer places
  // that the last composite used.
  View.ProgressSpan = 0;
  View.ProgressBase = ProgressBar1->value();
  Button8Click(RadioGroup1);
  Button2Click(RadioGroup1);
  ShowComposedBitmap();
  SpeedButton13->setEnabled(false);
}

void TForm1::Button3Click(QObject*) {
  if (Doc.PsdLoaded != 1 || StringGrid1->Row() < 1) return;
  Ctl.CurrentLayer = Doc.LayerCount - StringGrid1->Row();
  ComposeSingleLayerView(Doc, Ctl.CurrentLayer, Doc.ComposedBitmap, Doc.ComposedMask);
  ShowComposedBitmap();
}

void TForm1::StringGrid1Click(QObject*) {
  // A click on a row lands on its editable offset; moving the cell runs this handler once more.
  if (StringGrid1->Col() == 1) StringGrid1->SetCurrentCell(2, StringGrid1->Row());
  if (StringGrid1->Row() < 1) return;
  Ctl.CurrentLayer = Doc.LayerCount - StringGrid1->Row();
  if (RadioGroup1->ItemIndex() == 0) return;
  Button3Click(this);
  SpeedButton13->setEnabled(true);
}

}  // namespace lentora
