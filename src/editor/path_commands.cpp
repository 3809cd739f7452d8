// The DrawLine tab and the path tools.
#include "app/main_window.h"

namespace lentora {

void TForm1::TabSheet2Show(QObject*) {}        // built with the path editor
void TForm1::TabSheet2Hide(QObject*) {}        // built with the path editor
void TForm1::RadioGroup2Click(QObject*) {}     // built with the path editor
void TForm1::Button11Click(QObject*) {}        // built with the path editor
void TForm1::ToolButton1Click(QObject*) {}     // built with the path editor
void TForm1::ToolButton2Click(QObject*) {}     // built with the path editor
void TForm1::ToolButton3Click(QObject*) {}     // built with the path editor
void TForm1::ToolButton4Click(QObject*) {}     // built with the path editor
void TForm1::ToolButton5Click(QObject*) {}     // built with the path editor
void TForm1::ToolButton7Click(QObject*) {}     // built with the path editor
void TForm1::ToolButton8Click(QObject*) {}     // built with the path editor
void TForm1::ToolButton9Click(QObject*) {}     // built with the path clipboard
void TForm1::Copy1Click(QObject*) {}           // built with the path clipboard
void TForm1::ToolButton10Click(QObject*) {}    // built with the path clipboard
void TForm1::SpeedButton13Click(QObject*) {}   // built with the path editor
void TForm1::SpeedButton10Click(QObject*) {}   // built with the path editor
void TForm1::SpeedButton6Click(QObject*) {}    // built with the path editor
void TForm1::SpeedButton7Click(QObject*) {}    // built with the path editor
void TForm1::SpeedButton8Click(QObject*) {}    // built with the path editor
void TForm1::SelectAll1Click(QObject*) {}      // built with the path editor
void TForm1::DeleteSelect1Click(QObject*) {}   // built with the path editor
void TForm1::FreeTransform1Click(QObject*) {}  // built with the path editor
void TForm1::Image1MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
}  // built with the path editor
void TForm1::Image1MouseMove(QObject*, Qt::KeyboardModifiers, int, int) {
}  // built with the path editor
void TForm1::Image1MouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
}  // built with the path editor
void TForm1::Image1DblClick(QObject*) {}  // built with the path editor

}  // namespace lentora
