// The hourglass that marks long work. It is a state, not a stack: showing it twice and the
// normal cursor once leaves the normal cursor, as the program's long commands expect.
#pragma once

namespace lentora {

void ShowHourglass();
void ShowNormalCursor();
bool IsHourglassShown();

}  // namespace lentora
