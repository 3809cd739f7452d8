/*
 * Tracks handler nesting in one global depth counter. RunHandler raises it while the handler runs;
 * only the outermost level reports an error, and inner levels rethrow it. PumpOutsideHandlers sets
 * the depth to 0 for its pump and restores it on exit.
 */
#include "platform/handler_guard.h"

#include "platform/cursor.h"
#include "platform/dialogs.h"

namespace lentora {
namespace {
int depth = 0;

struct DepthScope {
  DepthScope() { ++depth; }
  ~DepthScope() { --depth; }
};
}  // namespace

void RunHandler(const std::function<void()>& handler) {
  const bool outermost = depth == 0;
  try {
    // The scope lies inside the try, so depth is back down before the catch runs.
    DepthScope scope;
    handler();
  } catch (const std::exception& e) {
    if (!outermost) throw;
    ReportError(e);
  }
}

void ReportError(const std::exception& e) {
  ReportError(std::string(e.what()));
}

void ReportError(const std::string& text) {
  ShowNormalCursor();
  TheDialogs().ShowError(text);
}

bool InsideHandler() {
  return depth > 0;
}

void PumpOutsideHandlers(const std::function<void()>& pump) {
  struct Restore {
    int saved = depth;
    ~Restore() { depth = saved; }
  } restore;
  depth = 0;
  pump();
}

}  // namespace lentora
