// The application object. Besides running the event loop it is the last line of the default
// error handler: an error that escapes an event handler without passing through RunHandler is
// shown in a message box like any other, and the program carries on.
#pragma once

#include <QApplication>

namespace lentora {

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace lentora
