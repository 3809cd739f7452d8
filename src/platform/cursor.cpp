/*
 * Tracks the cursor shape in one variable and maps each change onto Qt's override-cursor stack.
 * Leaving the normal shape pushes one override, switching between hourglass and hand replaces it,
 * and returning to normal pops it, so the stack is never more than one deep.
 */
#include "platform/cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace lentora {
namespace {

enum class Shape { Normal, Hourglass, Hand };
Shape shown = Shape::Normal;

void Show(Shape s) {
  if (shown == s) return;
  const Shape before = shown;
  shown = s;
  // The new shape is recorded even when no application exists yet.
  if (!QGuiApplication::instance()) return;
  if (s == Shape::Normal) {
    QGuiApplication::restoreOverrideCursor();
    return;
  }
  const QCursor c(s == Shape::Hourglass ? Qt::WaitCursor : Qt::OpenHandCursor);
  // The override is pushed only when leaving the normal shape, which keeps the single restore in
  // the normal case balanced.
  if (before == Shape::Normal)
    QGuiApplication::setOverrideCursor(c);
  else
    QGuiApplication::changeOverrideCursor(c);
}

}  // namespace

void ShowHourglass() {
  Show(Shape::Hourglass);
}

void ShowHandCursor() {
  Show(Shape::Hand);
}

void ShowNormalCursor() {
  Show(Shape::Normal);
}

bool IsHourglassShown() {
  return shown == Shape::Hourglass;
}

bool IsHandCursorShown() {
  return shown == Shape::Hand;
}

}  // namespace lentora
