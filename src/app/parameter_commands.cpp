// The parameter panel: the rules that run while the user edits the 3D and output fields. The
// commands that use a value (preview, export, project writer) convert the texts again.
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include "app/main_window.h"
#include "app/widgets.h"
#include "document/default_offsets.h"
#include "platform/errors.h"
#include "platform/text_numbers.h"

namespace lentora {
namespace {

std::string Text(const QLineEdit* e) {
  return e->text().toStdString();
}

}  // namespace

void TForm1::Edit5Exit(QObject*) {
  if (Edit5->text().isEmpty()) return;
  Params.Lpi = FixedFromText(Text(Edit5));
  if (Params.Lpi < 9 * kFixedOne || Params.Lpi > 210 * kFixedOne) {
    Params.Lpi = FixedFromReal(75.55);
    SetFieldText(Edit5, "75.55");
  }
}

void TForm1::Edit4Change(QObject*) {
  SpeedButton29->setEnabled(false);
  N7->setEnabled(false);
  SpeedButton5->setEnabled(false);
  Ctl.SettingsChanged = 1;
  if (Edit4->text().isEmpty()) SetFieldText(Edit4, "7");
}

void TForm1::Edit2Exit(QObject*) {
  if (Edit2->text().isEmpty()) return;
  SpeedButton29->setEnabled(false);
  N7->setEnabled(false);
  SpeedButton5->setEnabled(false);
  const int64_t row = StrToInt(Text(Edit2));
  if (row >= 1 && row <= Doc.LayerCount) {
    Params.FocusRow = static_cast<int>(row);
  } else {
    Params.FocusRow = 0;
    SetFieldText(Edit2, "0");
  }
  const std::vector<std::string> numbers = RowNumberTexts(Doc.LayerCount, Params.FocusRow);
  for (int r = 1; r <= Doc.LayerCount; ++r)
    StringGrid1->SetCells(0, r, QString::fromStdString(numbers[r - 1]));
}

void TForm1::Edit3Change(QObject*) {
  // The refilled text runs this rule once more, to its end, before this run goes on.
  if (Edit3->text().isEmpty()) SetFieldText(Edit3, "1.0");
  const Fixed depth = FixedFromText(Text(Edit3));
  Params.GlobalDepth = depth;
  SpeedButton29->setEnabled(false);
  SpeedButton5->setEnabled(false);
  Ctl.SettingsChanged = 1;
  if (depth > 10 * kFixedOne || depth < -10 * kFixedOne) Params.GlobalDepth = 2 * kFixedOne;
}

void TForm1::Edit9Change(QObject*) {
  const double width = StrToFloat(Text(Edit9));
  const double ratio = FixedToReal(Doc.AspectRatio);
  if (ratio == 0) throw PlatformError("Floating point division by zero");
  SetFieldText(Edit10, QString::fromStdString(FloatToStr(width / ratio)));
}

void TForm1::Edit11Exit(QObject*) {
  if (Edit11->text().isEmpty()) SetFieldText(Edit11, "4");
  if (StrToInt(Text(Edit11)) < 1) SetFieldText(Edit11, "1");
  if (StrToInt(Text(Edit11)) > 16) SetFieldText(Edit11, "16");
}

void TForm1::ComboBox1Exit(QObject*) {
  if (ComboBox1->currentIndex() < 0) ComboBox1->setCurrentIndex(2);
}

}  // namespace lentora
