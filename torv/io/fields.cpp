#include "io/fields.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace torv {

namespace {

std::string WithoutBlanks(std::string_view field) {
  std::string s;
  for (char c : field)
    if (c != ' ') s += c;
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The real number syntax: [sign] (digits [. [digits]] | . digits) [(E|D) [sign] digits].
// Returns the text in the form strtod reads, or nothing.
std::optional<std::string> RealText(std::string_view field) {
  std::string s = WithoutBlanks(field);
  if (s.empty()) return std::string("0");
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  size_t mantissaDigits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++mantissaDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    s[i] = 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponentDigits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  return s;
}

}  // namespace

bool IsRealFieldSyntax(std::string_view field) { return RealText(field).has_value(); }

std::optional<int32_t> ParseIntegerField(std::string_view field) {
  const std::string s = WithoutBlanks(field);
  if (s.empty()) return 0;
  size_t i = 0;
  const bool negative = s[0] == '-';
  if (s[0] == '+' || s[0] == '-') ++i;
  if (i == s.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return std::nullopt;
    value = value * 10 + (s[i] - '0');
    if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<double> ParseRealField(std::string_view field) {
  const std::optional<std::string> text = RealText(field);
  if (!text) return std::nullopt;
  errno = 0;
  const double v = std::strtod(text->c_str(), nullptr);
  if (errno == ERANGE && std::isinf(v)) return std::nullopt;
  return v;
}

std::optional<float> ParseSingleField(std::string_view field) {
  const std::optional<std::string> text = RealText(field);
  if (!text) return std::nullopt;
  errno = 0;
  const float v = std::strtof(text->c_str(), nullptr);
  if (errno == ERANGE && std::isinf(v)) return std::nullopt;
  return v;
}

}  // namespace torv
