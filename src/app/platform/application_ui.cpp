/*
 * Dispatches each event as Qt does; a std::exception escaping a handler goes to ReportError, and
 * the event returns false, unhandled.
 */
#include "app/platform/application_ui.h"

#include <exception>

#include "platform/handler_guard.h"

namespace lentora {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ReportError(e);
  }
  return false;
}

}  // namespace lentora
