#include "platform/cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace lentora {
namespace {
bool shown = false;
}

void ShowHourglass() {
  if (shown) return;
  shown = true;
  if (QGuiApplication::instance()) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void ShowNormalCursor() {
  if (!shown) return;
  shown = false;
  if (QGuiApplication::instance()) QGuiApplication::restoreOverrideCursor();
}

bool IsHourglassShown() {
  return shown;
}

}  // namespace lentora
