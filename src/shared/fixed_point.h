// Fixed-point numbers: lengths in cm, LPI, DPI, depth factors, zoom, aspect ratio and scale
// factors are signed 64-bit integers holding the value times 10000 (four decimals).
#pragma once

#include <cstdint>
#include <string>

namespace lentora {

using Fixed = int64_t;
constexpr Fixed kFixedOne = 10000;

// Text to value: parsed as a float, times 10000, rounded half to even. Raises ConvertError on a
// text that is not a number.
Fixed FixedFromText(const std::string& text);
// Value to text: the real value in the general float format (29.9974, 72.5, 300).
std::string FixedToText(Fixed v);
// A real to fixed point, rounded half to even.
Fixed FixedFromReal(double v);
inline double FixedToReal(Fixed v) { return static_cast<double>(v) / 10000.0; }

}  // namespace lentora
