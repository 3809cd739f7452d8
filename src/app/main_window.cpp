#include "app/main_window.h"

namespace lentora {

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Lentora 10.1.3");
  resize(1100, 750);
}

TForm1::~TForm1() = default;

}  // namespace lentora
