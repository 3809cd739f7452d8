// The parameter panel: the rules that run while the user edits the 3D and output fields. The
// commands that use a value (preview, export, project writer) convert the texts again.
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include "app/commands.h"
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

void MainWindow::ApplyLpi() {
  if (lpiField->text().isEmpty()) return;
  Params.Lpi = FixedFromText(Text(lpiField));
  if (Params.Lpi < 9 * kFixedOne || Params.Lpi > 210 * kFixedOne) {
    Params.Lpi = FixedFromReal(75.55);
    SetFieldText(lpiField, "75.55");
  }
}

void MainWindow::AnglesChanged() {
  ApplyWindowEvent(kEventViewsOutdated);
  Ctl.SettingsChanged = 1;
  if (anglesField->text().isEmpty()) SetFieldText(anglesField, "7");
}

void MainWindow::ApplyFocusLayer() {
  if (focusLayerField->text().isEmpty()) return;
  ApplyWindowEvent(kEventViewsOutdated);
  const int64_t row = StrToInt(Text(focusLayerField));
  if (row >= 1 && row <= Doc.LayerCount) {
    Params.FocusRow = static_cast<int>(row);
  } else {
    Params.FocusRow = 0;
    SetFieldText(focusLayerField, "0");
  }
  const std::vector<std::string> numbers = RowNumberTexts(Doc.LayerCount, Params.FocusRow);
  for (int r = 1; r <= Doc.LayerCount; ++r)
    layerTable->SetCells(0, r, QString::fromStdString(numbers[r - 1]));
}

void MainWindow::DepthChanged() {
  // The refilled text runs this rule once more, to its end, before this run goes on.
  if (depthField->text().isEmpty()) SetFieldText(depthField, "1.0");
  const Fixed depth = FixedFromText(Text(depthField));
  Params.GlobalDepth = depth;
  ApplyWindowEvent(kEventDepthChanged);
  Ctl.SettingsChanged = 1;
  if (depth > 10 * kFixedOne || depth < -10 * kFixedOne) Params.GlobalDepth = 2 * kFixedOne;
}

void MainWindow::OutputWidthChanged() {
  const double width = StrToFloat(Text(outputWidthField));
  const double ratio = FixedToReal(Doc.AspectRatio);
  if (ratio == 0) throw PlatformError("Floating point division by zero");
  SetFieldText(outputHeightField, QString::fromStdString(FloatToStr(width / ratio)));
}

void MainWindow::ApplyVerticalScale() {
  if (verticalScaleField->text().isEmpty()) SetFieldText(verticalScaleField, "4");
  if (StrToInt(Text(verticalScaleField)) < 1) SetFieldText(verticalScaleField, "1");
  if (StrToInt(Text(verticalScaleField)) > 16) SetFieldText(verticalScaleField, "16");
}

void MainWindow::ApplyColourMode() {
  if (colourModeBox->currentIndex() < 0) colourModeBox->setCurrentIndex(2);
}

}  // namespace lentora
