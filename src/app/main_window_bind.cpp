// Which signal runs which handler. Every handler runs inside RunHandler, so an error that
// escapes it is shown by the application's default error handler and the program goes on.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "app/main_window.h"
#include "app/widgets.h"
#include "platform/handler_guard.h"

namespace lentora {
namespace {

// Focus that leaves a field because the window was deactivated or a menu opened is not an exit.
bool IsExit(QEvent* e) {
  if (e->type() != QEvent::FocusOut) return false;
  const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
  return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

int X(QMouseEvent* e) {
  return static_cast<int>(e->position().x());
}
int Y(QMouseEvent* e) {
  return static_cast<int>(e->position().y());
}

}  // namespace

void TForm1::BindHandlers() {
  auto on = [this](auto* sender, auto signal, void (TForm1::*handler)(QObject*)) {
    connect(sender, signal, this, [this, sender, handler] {
      RunHandler([this, sender, handler] { (this->*handler)(sender); });
    });
  };
  auto click = [&](QToolButton* b, void (TForm1::*h)(QObject*)) {
    on(b, &QToolButton::clicked, h);
  };
  auto menu = [&](QAction* a, void (TForm1::*h)(QObject*)) { on(a, &QAction::triggered, h); };

  // File
  menu(Openproject1, &TForm1::SpeedButton12Click);
  menu(Saveproject1, &TForm1::Saveproject1Click);
  menu(N6, &TForm1::SpeedButton1Click);
  menu(Importdefaultsettings1, &TForm1::Opensettingsdefault1Click);
  menu(N3, &TForm1::N3Click);
  menu(N4, &TForm1::N4Click);
  menu(N18, &TForm1::N18Click);
  menu(N25, &TForm1::N25Click);
  menu(N26, &TForm1::N26Click);
  menu(N7, &TForm1::N7Click);
  menu(PSD1, &TForm1::PSD1Click);
  menu(ExportGif1, &TForm1::ExportGif1Click);
  menu(PSD2, &TForm1::PSD2Click);
  menu(N9, &TForm1::N9Click);
  // Edit
  menu(N23, &TForm1::SpeedButton13Click);
  menu(N14, &TForm1::SpeedButton10Click);
  menu(N11, &TForm1::SpeedButton6Click);
  menu(N12, &TForm1::SpeedButton7Click);
  menu(N13, &TForm1::SpeedButton8Click);
  menu(DeleteSelect1, &TForm1::DeleteSelect1Click);
  menu(SelectAll1, &TForm1::SelectAll1Click);
  menu(FreeTransform1, &TForm1::FreeTransform1Click);
  menu(Cut1, &TForm1::ToolButton9Click);
  menu(Copy1, &TForm1::Copy1Click);
  menu(Pastup1, &TForm1::ToolButton10Click);
  // View
  menu(N16, &TForm1::SpeedButton3Click);
  menu(N17, &TForm1::SpeedButton4Click);
  menu(Showgrouptiff1, &TForm1::Showgrouptiff1Click);
  // Help
  menu(N21, &TForm1::Button5Click);
  menu(N22, &TForm1::N22Click);
  menu(WebLink1, &TForm1::WebLink1Click);
  menu(Languages1, &TForm1::Languages1Click);

  // Main tool bar
  click(SpeedButton12, &TForm1::SpeedButton12Click);
  click(SpeedButton1, &TForm1::SpeedButton1Click);
  click(SpeedButton9, &TForm1::SpeedButton9Click);
  click(SpeedButton2, &TForm1::SpeedButton2Click);
  click(SpeedButton5, &TForm1::SpeedButton5Click);
  click(SpeedButton29, &TForm1::BitBtn3Click);
  click(SpeedButton3, &TForm1::SpeedButton3Click);
  click(SpeedButton4, &TForm1::SpeedButton4Click);
  click(SpeedButton13, &TForm1::SpeedButton13Click);
  click(SpeedButton10, &TForm1::SpeedButton10Click);
  click(SpeedButton6, &TForm1::SpeedButton6Click);
  click(SpeedButton7, &TForm1::SpeedButton7Click);
  click(SpeedButton8, &TForm1::SpeedButton8Click);
  click(SpeedButton11, &TForm1::SpeedButton11Click);
  click(SpeedButton14, &TForm1::SpeedButton14Click);
  // SpeedButton15 ("Save project") has no action of its own.
  // Path tool bar
  click(ToolButton1, &TForm1::ToolButton1Click);
  click(ToolButton2, &TForm1::ToolButton2Click);
  click(ToolButton3, &TForm1::ToolButton3Click);
  click(ToolButton4, &TForm1::ToolButton4Click);
  click(ToolButton5, &TForm1::ToolButton5Click);
  click(ToolButton7, &TForm1::ToolButton7Click);
  click(ToolButton8, &TForm1::ToolButton8Click);
  click(ToolButton9, &TForm1::ToolButton9Click);
  click(ToolButton12, &TForm1::Copy1Click);
  click(ToolButton10, &TForm1::ToolButton10Click);

  // Parameter panel: change rules on every change of the text, exit rules when focus leaves.
  on(Edit4, &QLineEdit::textChanged, &TForm1::Edit4Change);
  on(Edit3, &QLineEdit::textChanged, &TForm1::Edit3Change);
  on(Edit9, &QLineEdit::textChanged, &TForm1::Edit9Change);
  // Exit rules: see eventFilter (the window filters every event of the application).

  // Layer view and table
  on(RadioGroup1, &TRadioGroup::Click, &TForm1::RadioGroup1Click);
  on(StringGrid1, &TStringGrid::Click, &TForm1::StringGrid1Click);
  connect(Image2, &TImage::Clicked, this,
          [this] { RunHandler([this] { WebLink1Click(Image2); }); });

  // DrawLine tab
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
    // The page that stops being shown runs its hide handler before the new one its show handler.
    QWidget* now = PageControl1->widget(index);
    if (shownPage_ == TabSheet2 && now != TabSheet2)
      RunHandler([this] { TabSheet2Hide(TabSheet2); });
    shownPage_ = now;
    if (now == TabSheet2) RunHandler([this] { TabSheet2Show(TabSheet2); });
  });
  on(RadioGroup2, &TRadioGroup::Click, &TForm1::RadioGroup2Click);
  Image1->setMouseTracking(true);  // the path tools follow the pointer with no button held
  for (QCheckBox* c : CheckBoxes) on(c, &QCheckBox::clicked, &TForm1::Button11Click);
  on(BitBtn5, &QPushButton::clicked, &TForm1::BitBtn5Click);
  on(BitBtn6, &QPushButton::clicked, &TForm1::BitBtn6Click);
  connect(Image1, &TImage::MousePressed, this, [this](QMouseEvent* e) {
    RunHandler([&] { Image1MouseDown(Image1, e->button(), e->modifiers(), X(e), Y(e)); });
  });
  connect(Image1, &TImage::MouseMoved, this, [this](QMouseEvent* e) {
    RunHandler([&] { Image1MouseMove(Image1, e->modifiers(), X(e), Y(e)); });
  });
  connect(Image1, &TImage::MouseReleased, this, [this](QMouseEvent* e) {
    RunHandler([&] { Image1MouseUp(Image1, e->button(), e->modifiers(), X(e), Y(e)); });
  });
  connect(Image1, &TImage::DoubleClicked, this,
          [this] { RunHandler([this] { Image1DblClick(Image1); }); });

  // Picture area: the scroll box's mouse handlers get points in its client area, which stay put
  // while the contents scroll under the mouse.
  connect(ScrollBox1, &TScrollBox::MousePressed, this, [this](QMouseEvent* e) {
    const QPoint p = ScrollBox1->ClientPos(e);
    RunHandler([&] { ScrollBox1MouseDown(ScrollBox1, e->button(), e->modifiers(), p.x(), p.y()); });
  });
  connect(ScrollBox1, &TScrollBox::MouseMoved, this, [this](QMouseEvent* e) {
    const QPoint p = ScrollBox1->ClientPos(e);
    RunHandler([&] { ScrollBox1MouseMove(ScrollBox1, e->modifiers(), p.x(), p.y()); });
  });
  connect(ScrollBox1, &TScrollBox::MouseReleased, this, [this](QMouseEvent* e) {
    const QPoint p = ScrollBox1->ClientPos(e);
    RunHandler([&] { ScrollBox1MouseUp(ScrollBox1, e->button(), e->modifiers(), p.x(), p.y()); });
  });
  on(Timer1, &QTimer::timeout, &TForm1::Timer1Timer);
  on(TrackBar1, &QSlider::valueChanged, &TForm1::TrackBar1Change);
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
  if (IsExit(e)) {
    if (watched == Edit5)
      RunHandler([this] { Edit5Exit(Edit5); });
    else if (watched == Edit2)
      RunHandler([this] { Edit2Exit(Edit2); });
    else if (watched == Edit11)
      RunHandler([this] { Edit11Exit(Edit11); });
    else if (watched == ComboBox1)
      RunHandler([this] { ComboBox1Exit(ComboBox1); });
  }
  const QEvent::Type t = e->type();
  if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
    // Key preview: the key reaches the window's handlers once, as it first arrives at the
    // control with the focus (or at the window itself), and then goes on to that control.
    auto* w = qobject_cast<QWidget*>(watched);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    if (w && w == target && w->window() == this) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (t == QEvent::KeyPress) {
        RunHandler([&] { FormKeyDown(this, k->key(), k->modifiers()); });
        if (!k->text().isEmpty()) RunHandler([&] { FormKeyPress(this, k->text().at(0)); });
      } else if (!k->isAutoRepeat()) {
        // A held key repeats its press only, as the desktop the design was made for does.
        RunHandler([&] { FormKeyUp(this, k->key(), k->modifiers()); });
      }
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

}  // namespace lentora
