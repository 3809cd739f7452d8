/*
 * Builds the dot-mask settings window and runs its buttons. The constructor lays out labelled
 * fields in a two-column grid, adds a row of push buttons, and routes every signal through
 * RunHandler to a member handler. The read-only height field is refilled from the width and the
 * owner's document aspect ratio each time the window is shown and whenever the width text changes.
 * Create Mask black reads every setting as fixed-point text and passes them to SaveDotMask. Each
 * other connected button only hides the window and brings the main window forward.
 */
#include "app/export/dot_mask_window_ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/main_window.h"
#include "app/widgets.h"
#include "output/dot_mask.h"
#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/handler_guard.h"
#include "platform/text_numbers.h"

namespace lentora {

// Null until a window is assigned to it; as a QPointer it also turns null when that window is
// destroyed.
QPointer<DotMaskWindow> dotMaskWindow;

DotMaskWindow::DotMaskWindow(MainWindow* owner)
    : QWidget(owner, Qt::Window),
      saveMaskDialog(FileDialog::Kind::Save, "", "BMP|*.bmp", "*.bmp", false),
      owner_(owner) {
  setObjectName("dotMaskWindow");
  setWindowTitle("Output Yd3d");
  saveMaskDialog.FileName = "ydmask";

  settingsBox = new QGroupBox("Settings", this);
  settingsBox->setObjectName("settingsBox");
  auto* grid = new QGridLayout(settingsBox);
  // Captures the grid by reference: every label goes in column 0 and its field in column 1 of the
  // same row.
  auto label = [&](QLabel*& l, const char* name, const QString& text, int row) {
    l = new QLabel(text, settingsBox);
    l->setObjectName(name);
    grid->addWidget(l, row, 0);
  };
  auto combo = [&](QComboBox*& c, const char* name, const QString& hint, const QStringList& items,
                   int row) {
    c = new QComboBox(settingsBox);
    c->setObjectName(name);
    // Editable, so a value typed in that is not among the items counts too: the mask reads
    // currentText, not the chosen index.
    c->setEditable(true);
    c->addItems(items);
    c->setCurrentIndex(0);
    c->setToolTip(hint);
    grid->addWidget(c, row, 1);
  };
  label(outputDpiLabel, "outputDpiLabel", "Output DPI:", 0);
  combo(outputDpiBox, "outputDpiBox", "Printer dpi",
        {"600", "720", "1200", "1270", "2400", "2540", "4000"}, 0);
  label(widthLabel, "widthLabel", "Width(cm):", 1);
  widthField = new QLineEdit("2", settingsBox);
  widthField->setObjectName("widthField");
  widthField->setToolTip("width");
  grid->addWidget(widthField, 1, 1);
  label(heightLabel, "heightLabel", "Height(cm):", 2);
  heightField = new QLineEdit("2", settingsBox);
  heightField->setObjectName("heightField");
  heightField->setToolTip("Heigth");
  heightField->setReadOnly(true);
  // The field's base takes the window colour, so the read-only height looks fixed while its text
  // stays readable.
  QPalette grey = heightField->palette();
  grey.setColor(QPalette::Base, grey.color(QPalette::Window));
  heightField->setPalette(grey);
  grid->addWidget(heightField, 2, 1);
  label(xLpiLabel, "xLpiLabel", "X  LPI:", 3);
  combo(xLpiBox, "xLpiBox", "Horz lpi", {"47.56", "81.86", "81.7", "40.34", "32.62", "72.7"}, 3);
  label(yLpiLabel, "yLpiLabel", "Y LPI:", 4);
  combo(yLpiBox, "yLpiBox", "vertical scale",
        {"81.86", "47.56", "47.65", "23.29", "18.1", "47.2", "47.3", "47.05"}, 4);

  auto button = [&](QPushButton*& b, const char* name, const QString& text) {
    b = new QPushButton(text, this);
    b->setObjectName(name);
  };
  button(exportTiffButton, "exportTiffButton", "Export Yd3d Tiff");
  button(okButton, "okButton", "OK ExportTIF");
  button(closeButton, "closeButton", "&Close");
  button(createBlackMaskButton, "createBlackMaskButton", "Create Mask black");
  button(createGrayMaskButton, "createGrayMaskButton", "Create Mask gray");
  okButton->hide();
  createGrayMaskButton->hide();

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b :
       {createBlackMaskButton, createGrayMaskButton, exportTiffButton, okButton, closeButton})
    buttons->addWidget(b);
  auto* page = new QVBoxLayout(this);
  page->addWidget(settingsBox);
  page->addLayout(buttons);

  // Qt lets a slot take fewer arguments than the signal, so textChanged's text and clicked's flag
  // are dropped; each handler runs with no arguments inside RunHandler.
  auto on = [this](auto* sender, auto signal, void (DotMaskWindow::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
  };
  on(widthField, &QLineEdit::textChanged, &DotMaskWindow::WidthChanged);
  on(createBlackMaskButton, &QPushButton::clicked, &DotMaskWindow::CreateBlackMask);
  on(closeButton, &QPushButton::clicked, &DotMaskWindow::CloseWindow);
  on(exportTiffButton, &QPushButton::clicked, &DotMaskWindow::CloseFromExportTiff);
  on(okButton, &QPushButton::clicked, &DotMaskWindow::CloseFromOk);
}

void DotMaskWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Recomputed on every show so the height matches whatever document was imported since the window
  // was last shown.
  RunHandler([this] { FitHeightToWidth(); });
}

// The height follows the width through the document's proportions (1.0 before any import).
void DotMaskWindow::FitHeightToWidth() {
  // AspectRatio is the document's width over its height, so height = width / ratio; for example a
  // width of 2 and a ratio of 1.25 give a height of 1.6.
  const double ratio = FixedToReal(owner_->Doc.AspectRatio);
  if (ratio == 0) throw PlatformError("Floating point division by zero");
  SetFieldText(heightField, QString::fromStdString(
                                FloatToStr(StrToFloat(widthField->text().toStdString()) / ratio)));
}

void DotMaskWindow::WidthChanged() {
  // An empty width, as while the user retypes it, leaves the height as it was.
  if (widthField->text().isEmpty()) return;
  FitHeightToWidth();
}

void DotMaskWindow::CreateBlackMask() {
  // Cancelling the save dialog writes nothing and leaves the cursor as it is.
  if (!saveMaskDialog.Execute()) return;
  ShowHourglass();
  const Fixed width = FixedFromText(widthField->text().toStdString());
  const Fixed height = FixedFromText(heightField->text().toStdString());
  // The two pitches stay on the window after the call; width, height and DPI are read again on
  // each call.
  XLpi = FixedFromText(xLpiBox->currentText().toStdString());
  YLpi = FixedFromText(yLpiBox->currentText().toStdString());
  const Fixed dpi = FixedFromText(outputDpiBox->currentText().toStdString());
  SaveDotMask(saveMaskDialog.FileName,
              {.WidthCm = width, .HeightCm = height, .Dpi = dpi, .XLpi = XLpi, .YLpi = YLpi});
  TheDialogs().Beep();
  ShowNormalCursor();
}

void DotMaskWindow::HideAndShowMainWindow() {
  hide();
  owner_->show();
  owner_->raise();
  owner_->activateWindow();
}

void DotMaskWindow::CloseWindow() {
  HideAndShowMainWindow();
}

void DotMaskWindow::CloseFromExportTiff() {
  HideAndShowMainWindow();
}

void DotMaskWindow::CloseFromOk() {
  HideAndShowMainWindow();
}

void DotMaskWindow::ShowCentredOn(QWidget* w) {
  // adjustSize first, so width() and height() are the laid-out size; a 300 x 200 window over a
  // frame centred at (500, 400) is moved to (350, 300).
  adjustSize();
  const QRect g = w->frameGeometry();
  move(g.center() - QPoint(width() / 2, height() / 2));
  show();
  raise();
  activateWindow();
}

}  // namespace lentora
