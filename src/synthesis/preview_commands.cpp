// Preview and animation, Stop, the single-layer depth preview and the glasses preview.
#include <QCoreApplication>
#include <QTimer>

#include "app/main_window.h"

namespace lentora {

void TForm1::SpeedButton9Click(QObject*) {}   // built with the preview commands
void TForm1::BitBtn2Click(QObject*) {}        // built with the preview commands
void TForm1::SpeedButton2Click(QObject*) {}   // built with the preview commands
void TForm1::N18Click(QObject*) {}            // built with the preview commands
void TForm1::N25Click(QObject*) {}            // built with the preview commands
void TForm1::TrackBar1Change(QObject*) {}     // built with the preview commands
void TForm1::SpeedButton5Click(QObject*) {}   // built with the glasses preview
void TForm1::N26Click(QObject*) {}            // built with the glasses preview
void TForm1::SpeedButton11Click(QObject*) {}  // built with the stereo pair

// One frame step ends when the timer has ticked once.
void TForm1::Timer1Timer(QObject*) {
  Timer1->stop();
}

// Both animations step through their frames here. A frame step inside another (a preview started
// during an animation) restarts the timer, so one tick ends both.
void TForm1::FrameStep() {
  Timer1->start();
  while (Timer1->isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace lentora
