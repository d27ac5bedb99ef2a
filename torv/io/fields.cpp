#include "io/fields.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

namespace torv {

namespace {

// The characters of a field other than blanks, without a heap allocation for a field of the
// deck (at most 10 columns); longer text, which only tests give, goes to a string.
class Packed {
 public:
  explicit Packed(std::string_view field) {
    for (const char c : field) {
      if (c == ' ') continue;
      if (size_ < sizeof small_) small_[size_] = c;
      ++size_;
    }
    if (size_ > sizeof small_) {
      large_.reserve(size_);
      for (const char c : field)
        if (c != ' ') large_ += c;
    }
  }
  Packed(const Packed&) = delete;
  Packed& operator=(const Packed&) = delete;

  char* data() { return size_ > sizeof small_ ? large_.data() : small_; }
  size_t size() const { return size_; }

 private:
  char small_[32];
  size_t size_ = 0;
  std::string large_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The real number syntax: [sign] (digits [. [digits]] | . digits) [(E|D) [sign] digits], on a
// field without blanks. The exponent letter becomes 'e', the form from_chars and strtod read.
bool IsRealSyntax(char* s, size_t n) {
  size_t i = 0;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t mantissaDigits = 0;
  while (i < n && IsDigit(s[i])) ++i, ++mantissaDigits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && IsDigit(s[i])) ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return false;
  if (i < n && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    s[i] = 'e';
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponentDigits = 0;
    while (i < n && IsDigit(s[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return i == n;
}

// The powers of ten that float (up to 10^10) and double (up to 10^22) hold exactly.
template <typename T>
constexpr T ExactPowerOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The field as most decks write it, read without a copy: [sign] digits with at most one point,
// blanks anywhere, no exponent, and so few digits that the digits as a whole number and the
// power of ten of the decimals are both exact in T (below 2^24 and up to 10^10 for float, 2^53
// and 10^22 for double). One division then rounds the quotient correctly, to what from_chars
// gives. False for anything else, which the full reading takes.
template <typename T>
bool ParseShortDecimal(std::string_view field, T& value) {
  constexpr uint64_t ExactDigits = uint64_t{1} << std::numeric_limits<T>::digits;
  constexpr int ExactDecimals = std::is_same_v<T, float> ? 10 : 22;
  const char* p = field.data();
  const char* const end = p + field.size();
  // The blanks before the figure (a right-aligned field has most of them), then its sign.
  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  uint64_t digits = 0;
  int decimals = 0;
  bool point = false, anyDigit = false;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
    if (digit <= 9) {
      if (digits > ExactDigits) return false;
      digits = digits * 10 + digit;
      decimals += point;
      anyDigit = true;
    } else if (*p == '.' && !point) {
      point = true;
    } else if (*p != ' ') {
      return false;
    }
  }
  if (!anyDigit || digits > ExactDigits || decimals > ExactDecimals) return false;
  T v = static_cast<T>(digits);
  if (decimals > 0) v /= ExactPowerOfTen<T>[decimals];
  value = negative ? -v : v;
  return true;
}

// A real field as a T (float or double), correctly rounded; nothing when it is no number or
// its magnitude is beyond T. from_chars reads it; a result below T's range (which from_chars
// does not give) is left to strtod/strtof, which give the subnormal or 0 the field then holds.
template <typename T>
std::optional<T> ParseReal(std::string_view field) {
  if (T v{}; ParseShortDecimal(field, v)) return v;
  Packed packed(field);
  char* s = packed.data();
  const size_t n = packed.size();
  if (n == 0) return T{0};
  if (!IsRealSyntax(s, n)) return std::nullopt;
  const size_t from = s[0] == '+' ? 1 : 0;  // from_chars takes no plus sign
  T v{};
  const auto [end, ec] = std::from_chars(s + from, s + n, v);
  if (ec == std::errc() && end == s + n) return v;
  const std::string text(s, n);
  errno = 0;
  if constexpr (std::is_same_v<T, float>) {
    v = std::strtof(text.c_str(), nullptr);
  } else {
    v = std::strtod(text.c_str(), nullptr);
  }
  if (errno == ERANGE && std::isinf(v)) return std::nullopt;
  return v;
}

}  // namespace

bool IsRealFieldSyntax(std::string_view field) {
  Packed packed(field);
  return packed.size() == 0 || IsRealSyntax(packed.data(), packed.size());
}

std::optional<int32_t> ParseIntegerField(std::string_view field) {
  // Read in place: the blanks before it, a sign, then digits with blanks anywhere among them.
  const char* p = field.data();
  const char* const end = p + field.size();
  while (p != end && *p == ' ') ++p;
  if (p == end) return 0;
  const bool negative = *p == '-';
  const bool sign = negative || *p == '+';
  if (sign) ++p;
  int64_t value = 0;
  bool anyDigit = false;
  for (; p != end; ++p) {
    if (IsDigit(*p)) {
      value = value * 10 + (*p - '0');
      if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
      anyDigit = true;
    } else if (*p != ' ') {
      return std::nullopt;
    }
  }
  if (!anyDigit) return std::nullopt;
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<double> ParseRealField(std::string_view field) { return ParseReal<double>(field); }

std::optional<float> ParseSingleField(std::string_view field) { return ParseReal<float>(field); }

}  // namespace torv
