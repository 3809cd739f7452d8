// The about box: a frameless window on top of all others, 600 x 450, showing the about picture
// (a JPEG decoded with libjpeg). At start it is the splash; the About command opens more. Its
// timer switches itself off after 2000 ms; a click on the picture outside the invisible shape
// silentArea hides the about box created last.
#pragma once

#include <QPointer>
#include <QWidget>

class QTimer;

namespace lentora {

class PictureView;

class AboutBox : public QWidget {
  Q_OBJECT

 public:
  explicit AboutBox(QWidget* owner = nullptr);

  PictureView* pictureView;
  QWidget* silentArea;  // (310, 392), 281 x 41: takes the clicks there and does nothing with them
  QTimer* splashTimer;

  void SplashTimerFired();
  void HideLastAboutBox();
  void SilentAreaMouseDown();
};

// The about box created last (by the start-up or by the About command).
extern QPointer<AboutBox> lastAboutBox;

// The about picture, decoded from the program's resources.
QImage AboutPicture();

// Makes the program's pictures (about picture, logo) available; idempotent.
void LoadAppResources();

}  // namespace lentora
