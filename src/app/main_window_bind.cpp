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

#include "app/commands.h"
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

void MainWindow::BindHandlers() {
  auto on = [this](auto* sender, auto signal, Handler handler) {
    connect(sender, signal, this,
            [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
  };
  // Menus, tool bars and page buttons, from the command table.
  for (const Command& c : Commands()) {
    if (c.Action && c.OnMenu) on(this->*c.Action, &QAction::triggered, c.OnMenu);
    if (c.Button && c.OnButton) on(this->*c.Button, &QToolButton::clicked, c.OnButton);
    if (c.PageButton && c.OnPageButton)
      on(this->*c.PageButton, &QPushButton::clicked, c.OnPageButton);
  }

  // Parameter panel: change rules on every change of the text, exit rules when focus leaves.
  on(anglesField, &QLineEdit::textChanged, &MainWindow::AnglesChanged);
  on(depthField, &QLineEdit::textChanged, &MainWindow::DepthChanged);
  on(outputWidthField, &QLineEdit::textChanged, &MainWindow::OutputWidthChanged);
  // Exit rules: see eventFilter (the window filters every event of the application).

  // Layer view and table
  on(layerViewChoice, &RadioChoice::Click, &MainWindow::ChangeLayerView);
  on(layerTable, &LayerGrid::Click, &MainWindow::SelectLayerRow);
  connect(logoPicture, &PictureView::Clicked, this,
          [this] { RunHandler([this] { OpenWebPage(); }); });

  // DrawLine tab
  connect(pageTabs, &QTabWidget::currentChanged, this, [this](int index) {
    // The page that stops being shown runs its hide handler before the new one its show handler.
    QWidget* now = pageTabs->widget(index);
    if (shownPage_ == drawLinePage && now != drawLinePage)
      RunHandler([this] { LeaveDrawLinePage(); });
    shownPage_ = now;
    if (now == drawLinePage) RunHandler([this] { EnterDrawLinePage(); });
  });
  on(orderChoice, &RadioChoice::Click, &MainWindow::ChooseOrderLevel);
  pictureView->setMouseTracking(true);  // the path tools follow the pointer with no button held
  for (QCheckBox* c : levelViewBoxes) on(c, &QCheckBox::clicked, &MainWindow::RedrawPathOverlay);
  connect(pictureView, &PictureView::MousePressed, this, [this](QMouseEvent* e) {
    RunHandler([&] { PictureMouseDown(e->button(), e->modifiers(), X(e), Y(e)); });
  });
  connect(pictureView, &PictureView::MouseMoved, this, [this](QMouseEvent* e) {
    RunHandler([&] { PictureMouseMove(e->modifiers(), X(e), Y(e)); });
  });
  connect(pictureView, &PictureView::MouseReleased, this, [this](QMouseEvent* e) {
    RunHandler([&] { PictureMouseUp(e->button(), e->modifiers(), X(e), Y(e)); });
  });
  connect(pictureView, &PictureView::DoubleClicked, this,
          [this] { RunHandler([this] { PictureDoubleClick(); }); });

  // Picture area: the scroll box's mouse handlers get points in its client area, which stay put
  // while the contents scroll under the mouse.
  connect(pictureArea, &ScrollArea::MousePressed, this, [this](QMouseEvent* e) {
    const QPoint p = pictureArea->ClientPos(e);
    RunHandler([&] { PictureAreaMouseDown(e->button(), e->modifiers(), p.x(), p.y()); });
  });
  connect(pictureArea, &ScrollArea::MouseMoved, this, [this](QMouseEvent* e) {
    const QPoint p = pictureArea->ClientPos(e);
    RunHandler([&] { PictureAreaMouseMove(e->modifiers(), p.x(), p.y()); });
  });
  connect(pictureArea, &ScrollArea::MouseReleased, this, [this](QMouseEvent* e) {
    const QPoint p = pictureArea->ClientPos(e);
    RunHandler([&] { PictureAreaMouseUp(e->button(), e->modifiers(), p.x(), p.y()); });
  });
  on(frameTimer, &QTimer::timeout, &MainWindow::FrameTimerFired);
  on(previewSpeedSlider, &QSlider::valueChanged, &MainWindow::PreviewSpeedChanged);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
  if (IsExit(e)) {
    if (watched == lpiField)
      RunHandler([this] { ApplyLpi(); });
    else if (watched == focusLayerField)
      RunHandler([this] { ApplyFocusLayer(); });
    else if (watched == verticalScaleField)
      RunHandler([this] { ApplyVerticalScale(); });
    else if (watched == colourModeBox)
      RunHandler([this] { ApplyColourMode(); });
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
        RunHandler([&] { WindowKeyDown(k->key(), k->modifiers()); });
        if (!k->text().isEmpty()) RunHandler([&] { WindowKeyPress(k->text().at(0)); });
      } else if (!k->isAutoRepeat()) {
        // A held key repeats its press only: the handlers hear one key-up, when the key is let go.
        RunHandler([&] { WindowKeyUp(k->key(), k->modifiers()); });
      }
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

}  // namespace lentora
