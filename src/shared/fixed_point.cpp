#include "shared/fixed_point.h"

#include <cmath>
#include <cstdint>

#include "platform/rounding.h"
#include "platform/text_numbers.h"

namespace lentora {

Fixed FixedFromText(const std::string& text) {
  return FixedFromReal(StrToFloat(text));
}

std::string FixedToText(Fixed v) {
  return FloatToStr(FixedToReal(v));
}

Fixed FixedFromReal(double v) {
  // Values beyond the 64-bit range (a text such as 1E300) saturate instead of overflowing.
  const double scaled = v * 10000.0;
  if (std::isnan(scaled)) return 0;
  if (scaled >= 9.2233720368547748e18) return INT64_MAX;
  if (scaled <= -9.2233720368547758e18) return INT64_MIN;
  return Round(scaled);
}

}  // namespace lentora
