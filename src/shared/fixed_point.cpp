#include "shared/fixed_point.h"

#include "platform/rounding.h"
#include "platform/text_numbers.h"

namespace lentora {

Fixed FixedFromText(const std::string& text) { return FixedFromReal(StrToFloat(text)); }

std::string FixedToText(Fixed v) { return FloatToStr(FixedToReal(v)); }

Fixed FixedFromReal(double v) { return Round(v * 10000.0); }

}  // namespace lentora
