#pragma once
// Decimal text to binary floating point, the same in every locale. Used by the JSON reader and by
// the preferences file.
#include <optional>
#include <string_view>

namespace vorlan::json {

// The whole text must be one number: an optional "-", digits with an optional point (either side
// of it may be empty, not both), an optional exponent with an optional sign; "inf", "infinity" and
// "nan" in any case are numbers too. A magnitude too large for the type gives infinity and one too
// small gives zero, keeping the sign. Leading zeros are fine; a leading "+" and blanks are not.
std::optional<double> decimal_double(std::string_view text);
std::optional<float> decimal_float(std::string_view text);

}  // namespace vorlan::json
