/*
 * Builds the about box. The constructor lays the decoded about picture over the whole 600 x 450
 * window, puts the click-taking SilentArea over a strip of it, starts the 2000 ms timer and
 * centres the window on the primary screen. Every signal and mouse handler runs its work through
 * RunHandler. A click on the picture hides the box lastAboutBox points to, which need not be the
 * clicked one; that QPointer is null once its box is gone, and HideLastAboutBox then does nothing.
 */
#include "app/about_box.h"

#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include "app/widgets.h"
#include "platform/handler_guard.h"
#include "platform/jpeg_decode.h"

// Q_INIT_RESOURCE has to be used outside any namespace, so it lives in this free function.
static void InitLentoraResources() {
  Q_INIT_RESOURCE(resources);
}

namespace lentora {
namespace {

// The invisible shape over the picture: neither brush nor pen, it only takes mouse presses.
class SilentArea : public QWidget {
 public:
  SilentArea(AboutBox* box, QWidget* parent) : QWidget(parent), box_(box) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    // Press and release are both accepted, so they go no further to the box beneath.
    e->accept();
    RunHandler([this] { box_->SilentAreaMouseDown(); });
  }
  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

 private:
  AboutBox* box_;
};

}  // namespace

QPointer<AboutBox> lastAboutBox;

void LoadAppResources() {
  // The flag makes the resource registration run once, however many boxes or pictures ask for it.
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  InitLentoraResources();
}

QImage AboutPicture() {
  LoadAppResources();
  QFile f(":/lentora/about.jpg");
  // A missing resource gives a null image, and the box shows no picture.
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = f.readAll();
  const Bitmap b =
      DecodeJpeg(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size(), "about.jpg");
  // The QImage only borrows b's pixels; copy() gives it its own before b goes away at return.
  return QImage(b.Bits(), b.Width(), b.Height(), static_cast<qsizetype>(b.Stride()),
                QImage::Format_BGR888)
      .copy();
}

AboutBox::AboutBox(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("aboutBox");
  setFixedSize(600, 450);
  pictureView = new PictureView(this);
  pictureView->setObjectName("pictureView");
  pictureView->AlignClient = false;
  pictureView->setGeometry(0, 0, 600, 450);
  // A picture that fails to decode is reported, and the box still opens without it.
  try {
    pictureView->SetPicture(AboutPicture());
  } catch (const std::exception& e) {
    ReportError(e);
  }
  silentArea = new SilentArea(this, this);
  silentArea->setObjectName("silentArea");
  silentArea->setGeometry(310, 392, 281, 41);
  splashTimer = new QTimer(this);
  splashTimer->setObjectName("splashTimer");
  splashTimer->setInterval(2000);
  connect(splashTimer, &QTimer::timeout, this,
          [this] { RunHandler([this] { SplashTimerFired(); }); });
  connect(pictureView, &PictureView::Clicked, this,
          [this] { RunHandler([this] { HideLastAboutBox(); }); });
  splashTimer->start();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

void AboutBox::SplashTimerFired() {
  splashTimer->stop();
}

void AboutBox::HideLastAboutBox() {
  if (!lastAboutBox) return;
  lastAboutBox->splashTimer->stop();
  lastAboutBox->hide();
}

void AboutBox::SilentAreaMouseDown() {}

}  // namespace lentora
