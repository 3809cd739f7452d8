// Zoom and hand panning; the Enter key during a free transform.
#include "app/main_window.h"
#include "editor/path_editor.h"

namespace lentora {

void TForm1::SpeedButton3Click(QObject*) {}                        // built with the zoom commands
void TForm1::SpeedButton4Click(QObject*) {}                        // built with the zoom commands
void TForm1::FormKeyDown(QObject*, int, Qt::KeyboardModifiers) {}  // built with hand panning
void TForm1::FormKeyPress(QObject*, QChar Key) {
  // Enter during a free transform shows the tinted paths again (the path editor).
  if (Key == QChar(13)) RunEditor([](PathEditor& e) { e.EnterKey(); });
}
void TForm1::FormKeyUp(QObject*, int, Qt::KeyboardModifiers) {}  // built with hand panning
void TForm1::ScrollBox1MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
}  // built with hand panning
void TForm1::ScrollBox1MouseMove(QObject*, Qt::KeyboardModifiers, int, int) {
}  // built with hand panning
void TForm1::ScrollBox1MouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
}  // built with hand panning

}  // namespace lentora
