// The numeric fields of the fixed-column deck. All-blank reads as 0; blanks inside the field are
// ignored. Only digits, a sign, a decimal point and an exponent (E or D) are accepted, and a value
// that overflows its type is not a number. Without a point the digits are the whole number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace torv {

std::optional<int32_t> ParseIntegerField(std::string_view field);
std::optional<double> ParseRealField(std::string_view field);
std::optional<float> ParseSingleField(std::string_view field);  // rounded once, to float

// True when the field is written as a number, whether or not its value fits the field's type:
// it tells a number beyond the range from text that is no number at all.
bool IsRealFieldSyntax(std::string_view field);

}  // namespace torv
