// The main window of Lentora. Its controls keep the names they have in the design of the window
// (Edit5, StringGrid1, SpeedButton9, ...), and its command handlers are named after the control
// and the event (BitBtn1Click, SpeedButton9Click).
#pragma once

#include <QMainWindow>

namespace lentora {

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;
};

}  // namespace lentora
