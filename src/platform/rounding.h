// Rounding as the program does it everywhere: to nearest, ties to even (the default mode of the
// floating-point unit), and truncation towards zero where a value is cut.
#pragma once

#include <cmath>
#include <cstdint>

namespace lentora {

inline int64_t Round(double v) { return static_cast<int64_t>(std::nearbyint(v)); }
inline int64_t Trunc(double v) { return static_cast<int64_t>(std::trunc(v)); }

// Round for integer quotients: a / b to nearest, ties to even, exact for any 64-bit operands
// whose product fits (no floating point involved). b must not be 0.
inline int64_t RoundDiv(int64_t a, int64_t b) {
  if (b < 0) {
    a = -a;
    b = -b;
  }
  int64_t q = a / b;
  int64_t r = a % b;
  if (r < 0) {
    r += b;
    --q;
  }
  const int64_t twice = 2 * r;
  if (twice > b || (twice == b && (q & 1))) ++q;
  return q;
}

}  // namespace lentora
