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

QPointer<TFormYD> FormYD;

TFormYD::TFormYD(TForm1* owner)
    : QWidget(owner, Qt::Window),
      SaveDialog1(FileDialog::Kind::Save, "", "BMP|*.bmp", "*.bmp", false),
      owner_(owner) {
  setObjectName("FormYD");
  setWindowTitle("Output Yd3d");
  SaveDialog1.FileName = "ydmask";

  GroupBox1 = new QGroupBox("Settings", this);
  GroupBox1->setObjectName("GroupBox1");
  auto* grid = new QGridLayout(GroupBox1);
  auto label = [&](QLabel*& l, const char* name, const QString& text, int row) {
    l = new QLabel(text, GroupBox1);
    l->setObjectName(name);
    grid->addWidget(l, row, 0);
  };
  auto combo = [&](QComboBox*& c, const char* name, const QString& hint, const QStringList& items,
                   int row) {
    c = new QComboBox(GroupBox1);
    c->setObjectName(name);
    c->setEditable(true);
    c->addItems(items);
    c->setCurrentIndex(0);
    c->setToolTip(hint);
    grid->addWidget(c, row, 1);
  };
  label(Label1, "Label1", "Output DPI:", 0);
  combo(ComboBox2, "ComboBox2", "Printer dpi",
        {"600", "720", "1200", "1270", "2400", "2540", "4000"}, 0);
  label(Label2, "Label2", "Width(cm):", 1);
  Edit2 = new QLineEdit("2", GroupBox1);
  Edit2->setObjectName("Edit2");
  Edit2->setToolTip("width");
  grid->addWidget(Edit2, 1, 1);
  label(Label3, "Label3", "Height(cm):", 2);
  Edit3 = new QLineEdit("2", GroupBox1);
  Edit3->setObjectName("Edit3");
  Edit3->setToolTip("Heigth");
  Edit3->setReadOnly(true);
  QPalette grey = Edit3->palette();
  grey.setColor(QPalette::Base, grey.color(QPalette::Window));
  Edit3->setPalette(grey);
  grid->addWidget(Edit3, 2, 1);
  label(Label4, "Label4", "X  LPI:", 3);
  combo(ComboBox1, "ComboBox1", "Horz lpi", {"47.56", "81.86", "81.7", "40.34", "32.62", "72.7"},
        3);
  label(Label5, "Label5", "Y LPI:", 4);
  combo(ComboBox3, "ComboBox3", "vertical scale",
        {"81.86", "47.56", "47.65", "23.29", "18.1", "47.2", "47.3", "47.05"}, 4);

  auto button = [&](QPushButton*& b, const char* name, const QString& text) {
    b = new QPushButton(text, this);
    b->setObjectName(name);
  };
  button(BitBtn5, "BitBtn5", "Export Yd3d Tiff");
  button(BitBtn2, "BitBtn2", "OK ExportTIF");
  button(BitBtn1, "BitBtn1", "&Close");
  button(BitBtn3, "BitBtn3", "Create Mask black");
  button(BitBtn4, "BitBtn4", "Create Mask gray");
  BitBtn2->hide();
  BitBtn4->hide();

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {BitBtn3, BitBtn4, BitBtn5, BitBtn2, BitBtn1}) buttons->addWidget(b);
  auto* page = new QVBoxLayout(this);
  page->addWidget(GroupBox1);
  page->addLayout(buttons);

  auto on = [this](auto* sender, auto signal, void (TFormYD::*handler)(QObject*)) {
    connect(sender, signal, this, [this, sender, handler] {
      RunHandler([this, sender, handler] { (this->*handler)(sender); });
    });
  };
  on(Edit2, &QLineEdit::textChanged, &TFormYD::Edit2Change);
  on(BitBtn3, &QPushButton::clicked, &TFormYD::BitBtn3Click);
  on(BitBtn1, &QPushButton::clicked, &TFormYD::BitBtn1Click);
  on(BitBtn5, &QPushButton::clicked, &TFormYD::BitBtn5Click);
  on(BitBtn2, &QPushButton::clicked, &TFormYD::BitBtn2Click);
}

void TFormYD::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  RunHandler([this] { FormShow(this); });
}

// The height follows the width through the document's proportions (1.0 before any import).
void TFormYD::FormShow(QObject*) {
  const double ratio = FixedToReal(owner_->Doc.AspectRatio);
  if (ratio == 0) throw PlatformError("Floating point division by zero");
  SetFieldText(Edit3,
               QString::fromStdString(FloatToStr(StrToFloat(Edit2->text().toStdString()) / ratio)));
}

void TFormYD::Edit2Change(QObject* Sender) {
  if (Edit2->text().isEmpty()) return;
  FormShow(Sender);
}

void TFormYD::BitBtn3Click(QObject*) {
  if (!SaveDialog1.Execute()) return;
  ShowHourglass();
  const Fixed width = FixedFromText(Edit2->text().toStdString());
  const Fixed height = FixedFromText(Edit3->text().toStdString());
  XLpi = FixedFromText(ComboBox1->currentText().toStdString());
  YLpi = FixedFromText(ComboBox3->currentText().toStdString());
  const Fixed dpi = FixedFromText(ComboBox2->currentText().toStdString());
  SaveDotMask(SaveDialog1.FileName,
              {.WidthCm = width, .HeightCm = height, .Dpi = dpi, .XLpi = XLpi, .YLpi = YLpi});
  TheDialogs().Beep();
  ShowNormalCursor();
}

void TFormYD::HideAndShowMainWindow() {
  hide();
  owner_->show();
  owner_->raise();
  owner_->activateWindow();
}

void TFormYD::BitBtn1Click(QObject*) {
  HideAndShowMainWindow();
}

void TFormYD::BitBtn5Click(QObject*) {
  HideAndShowMainWindow();
}

void TFormYD::BitBtn2Click(QObject*) {
  HideAndShowMainWindow();
}

void TFormYD::ShowCentredOn(QWidget* w) {
  adjustSize();
  const QRect g = w->frameGeometry();
  move(g.center() - QPoint(width() / 2, height() / 2));
  show();
  raise();
  activateWindow();
}

}  // namespace lentora
