#include "app/about_box.h"

#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include "app/widgets.h"
#include "platform/handler_guard.h"
#include "platform/jpeg_decode.h"

static void InitLentoraResources() {
  Q_INIT_RESOURCE(resources);
}

namespace lentora {
namespace {

// The invisible shape over the picture: neither brush nor pen, it only takes mouse presses.
class Shape : public QWidget {
 public:
  Shape(TAboutBox* box, QWidget* parent) : QWidget(parent), box_(box) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    e->accept();
    RunHandler([this] { box_->Shape1MouseDown(this); });
  }
  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

 private:
  TAboutBox* box_;
};

}  // namespace

QPointer<TAboutBox> AboutBox;

void LoadAppResources() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  InitLentoraResources();
}

QImage AboutPicture() {
  LoadAppResources();
  QFile f(":/lentora/about.jpg");
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = f.readAll();
  const Bitmap b =
      DecodeJpeg(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size(), "about.jpg");
  return QImage(b.Bits(), b.Width(), b.Height(), static_cast<qsizetype>(b.Stride()),
                QImage::Format_BGR888)
      .copy();
}

TAboutBox::TAboutBox(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("AboutBox");
  setFixedSize(600, 450);
  ProgramIcon = new TImage(this);
  ProgramIcon->setObjectName("ProgramIcon");
  ProgramIcon->AlignClient = false;
  ProgramIcon->setGeometry(0, 0, 600, 450);
  try {
    ProgramIcon->SetPicture(AboutPicture());
  } catch (const std::exception& e) {
    ReportError(e);
  }
  Shape1 = new Shape(this, this);
  Shape1->setObjectName("Shape1");
  Shape1->setGeometry(310, 392, 281, 41);
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(2000);
  connect(Timer1, &QTimer::timeout, this, [this] { RunHandler([this] { Timer1Timer(Timer1); }); });
  connect(ProgramIcon, &TImage::Clicked, this,
          [this] { RunHandler([this] { ProgramIconClick(ProgramIcon); }); });
  Timer1->start();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

void TAboutBox::Timer1Timer(QObject*) {
  Timer1->stop();
}

void TAboutBox::ProgramIconClick(QObject*) {
  if (!AboutBox) return;
  AboutBox->Timer1->stop();
  AboutBox->hide();
}

void TAboutBox::Shape1MouseDown(QObject*) {}

}  // namespace lentora
