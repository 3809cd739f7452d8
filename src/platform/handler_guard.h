// The application's default error handler. Every command handler runs inside RunHandler: an
// error that escapes it (a PlatformError or any other std::exception) ends that command, its
// text is shown in a message box through the installed Dialogs, the cursor goes back to normal,
// and the program carries on. A handler that another handler runs (a text set by the program
// runs a change handler) passes its error on to the outer one, so the outer command ends too.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace lentora {

void RunHandler(const std::function<void()>& handler);

// Shows the text of an error that ended a command.
void ReportError(const std::exception& e);
void ReportError(const std::string& text);

// True while a handler runs inside RunHandler.
bool InsideHandler();

// Runs pump, which lets the event loop deliver events (a frame step, an export's message pump),
// as if no handler were running: a command the user starts from one of those events is a command
// of its own, whose error is shown for it. It never travels out through the event loop into the
// command that pumps, since Qt does not let exceptions pass its frames.
void PumpOutsideHandlers(const std::function<void()>& pump);

}  // namespace lentora
