// The view composite and the camera-group table as the window's handlers run them.
#include "app/main_window.h"

namespace lentora {

void TForm1::Button2Click(QObject*) {}  // built with the view composite
void TForm1::Button8Click(QObject*) {}  // built with the camera-group table

}  // namespace lentora
