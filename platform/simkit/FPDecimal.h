#pragma once
// Decimal text to FP, exactly: raw = value x 65536 rounded half away from zero, computed on the
// decimal digits themselves (never through floating point), so authored content gives the same
// raw values on every machine. Accepts the JSON number form: optional '-', digits, optional
// fraction, optional exponent ("1.2", "-0.5", "3", "2.5e-1"). Any number of digits; a value beyond
// the FP range is refused.
#include <string_view>

#include "FP.h"
#include "Result.h"

namespace simkit {

Result<FP> FPFromDecimal(std::string_view text);

}  // namespace simkit
