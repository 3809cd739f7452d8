// The layer view: all layers composed, or the selected layer alone over a checkerboard; the
// layer table's click.
#include <QToolButton>

#include "app/main_window.h"
#include "app/widgets.h"

namespace lentora {

void TForm1::RadioGroup1Click(QObject*) {}  // built with the view composite
void TForm1::Button3Click(QObject*) {}      // built with the display conversions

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
