// The stereo pair: views 2 and 6 of the last preview side by side in one JPEG picture
// ("glasses.jps" in the work folder), baseline, colour, quality 90. Gray and CMYK views are shown
// through their display colours (grey copied into the three channels; CMYK by the display rule).
#pragma once

#include <string>

#include "platform/bitmap.h"

namespace lentora {

// A 24-bit picture 2w x h (w, h: the left view's size) with left at (0, 0) and right at (w, 0),
// both unscaled; what the right view does not cover stays black.
Bitmap MakeStereoPair(const Bitmap& left, const Bitmap& right);

// Writes a 24-bit picture as a baseline colour JPEG of the given quality (1..100), replacing
// the file only once it is complete.
void SaveJpeg(const Bitmap& rgb24, const std::string& fileName, int quality);

// Reads "vw2.gjs" and "vw6.gjs" from workDir, writes the pair as workDir + "glasses.jps" and
// returns that path.
std::string WriteStereoPair(const std::string& workDir);

}  // namespace lentora
