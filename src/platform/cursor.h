// The screen cursor: the hourglass that marks long work, the hand of hand panning, or the normal
// cursor. It is a state, not a stack: showing the hourglass twice and the normal cursor once
// leaves the normal cursor, as the program's long commands expect.
#pragma once

namespace lentora {

void ShowHourglass();
void ShowHandCursor();
void ShowNormalCursor();
bool IsHourglassShown();
bool IsHandCursorShown();

}  // namespace lentora
