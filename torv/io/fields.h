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

}  // namespace torv
