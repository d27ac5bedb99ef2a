#include "base/number_format.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mesa {
namespace {

// Up to 7 significant decimal digits of a positive finite value, trailing zeros dropped, and the
// decimal exponent of the first digit: 1234.5 -> ("12345", 3).
struct Digits {
  std::string digits;
  int exponent = 0;
};

Digits SignificantDigits(double magnitude) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6e", magnitude);  // d.dddddde+XX, correctly rounded
  Digits d;
  d.digits.push_back(buf[0]);
  d.digits.append(buf + 2, 6);
  d.exponent = std::atoi(buf + 9);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// A finite value too wide for a field of `width` with `decimals` decimals, in the widest form that
// fits: fewer decimals first, then the exponent form with as many digits as fit ("1.5E+09").
// Empty when not even one digit fits.
std::optional<std::string> FittedNumber(float value, std::size_t width, int decimals) {
  if (!std::isfinite(value)) return std::nullopt;
  const double x = static_cast<double>(value);
  char buf[400];
  // Rounded half away from zero, as the field itself rounds.
  for (int d = decimals - 1; d >= 0; --d) {
    const double scale = std::pow(10.0, d);
    std::snprintf(buf, sizeof buf, "%s%.*f", x < 0 ? "-" : "", d, std::floor(std::fabs(x) * scale + 0.5) / scale);
    if (std::strlen(buf) <= width) return std::string(buf);
  }
  for (int digits = static_cast<int>(width); digits >= 1; --digits) {
    std::snprintf(buf, sizeof buf, "%.*E", digits - 1, x);
    if (std::strlen(buf) <= width) return std::string(buf);
  }
  return std::nullopt;
}

}  // namespace

std::string PlainNumber(float value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  std::string out = value < 0 ? "-" : "";
  const Digits d = SignificantDigits(std::fabs(static_cast<double>(value)));
  const int n = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  if (e >= 0 && e <= 6) {  // at most 7 digits before the point
    if (n <= e + 1) {
      out += d.digits;
      out.append(static_cast<std::size_t>(e + 1 - n), '0');
    } else {
      out += d.digits.substr(0, static_cast<std::size_t>(e + 1));
      out += '.';
      out += d.digits.substr(static_cast<std::size_t>(e + 1));
    }
    return out;
  }
  if (e < 0 && (-e - 1) + n <= 7) {  // leading zeros after the point count as digits
    out += '.';
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out += d.digits;
    return out;
  }
  out += d.digits[0];
  if (n > 1) {
    out += '.';
    out += d.digits.substr(1);
  }
  char exp[16];
  std::snprintf(exp, sizeof exp, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
  out += exp;
  return out;
}

std::string FreeNumber(float value) {
  if (value < 0) return PlainNumber(value) + " ";
  return " " + PlainNumber(value) + " ";
}

std::string UsingNumber(std::string_view format, float value) {
  const std::size_t width = format.size();
  const std::size_t point = format.find('.');
  const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(width - point - 1);
  const std::size_t intPositions = point == std::string_view::npos ? width : point;

  std::string digits;  // the rounded magnitude, all its digits, without point
  const double x = std::fabs(static_cast<double>(value));
  if (!std::isfinite(value)) {
    digits = std::isnan(value) ? "NAN" : "INF";
  } else if (decimals <= 2 && x < 1e13) {
    // x * 10^decimals is exact in double for a float and at most two decimals, so adding one
    // half and taking the floor rounds half away from zero on the value as stored.
    const double scale = decimals == 0 ? 1.0 : (decimals == 1 ? 10.0 : 100.0);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.0f", std::floor(x * scale + 0.5));
    digits = buf;
  } else {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
    digits = buf;
    const std::size_t p = digits.find('.');
    if (p != std::string::npos) digits.erase(p, 1);
  }

  std::string intPart = digits, fracPart;
  if (decimals > 0 && std::isfinite(value)) {
    if (digits.size() < static_cast<std::size_t>(decimals) + 1)
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    intPart = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
    fracPart = digits.substr(digits.size() - static_cast<std::size_t>(decimals));
  }
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  const std::string sign = (value < 0 && !zero) ? "-" : "";
  // The "0" before the point goes when the integer positions have no room for it.
  if (decimals > 0 && intPart == "0" && sign.size() + 1 > intPositions) intPart.clear();
  std::string text = sign + intPart;
  if (decimals > 0) text += "." + fracPart;
  if (text.size() <= width) return std::string(width - text.size(), ' ') + text;
  if (const std::optional<std::string> fitted = FittedNumber(value, width, decimals))
    return std::string(width - fitted->size(), ' ') + *fitted;
  return "%" + text;
}

std::string UsingText(std::string_view format, std::string_view text) {
  std::string out(text.substr(0, format.size()));
  out.resize(format.size(), ' ');
  return out;
}

bool IsShownAsIs(char ch) {
  const auto u = static_cast<unsigned char>(ch);
  return u >= 0x20 && u < 0x7F;
}

std::string ScreenSafeText(std::string_view text) {
  std::string out(text);
  for (char& ch : out)
    if (!IsShownAsIs(ch)) ch = '?';
  return out;
}

std::string DiagnosticText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    if (IsShownAsIs(ch)) {
      out += ch;
      continue;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(ch)));
    out += hex;
  }
  return out;
}

std::string ShortenMiddle(std::string_view text, std::size_t width) {
  if (text.size() <= width) return std::string(text);
  constexpr std::string_view Mark = "...";
  const std::size_t keep = width - Mark.size();
  const std::size_t head = keep / 2;
  const std::size_t tail = keep - head;
  return std::string(text.substr(0, head)) + std::string(Mark) + std::string(text.substr(text.size() - tail));
}

std::optional<float> ParseNumber(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  std::string_view t = text.substr(b, e - b);

  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  const std::size_t start = i;
  int mantissaDigits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++mantissaDigits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    int expDigits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;

  // The syntax is checked; from_chars reads it without regard to the locale (which the
  // terminal sets for its characters). It takes no '+' sign.
  std::string body(t.substr(start));
  float v = 0;
  const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
  if (ec != std::errc() || ptr != body.data() + body.size() || !std::isfinite(v))
    return std::nullopt;
  return negative ? -v : v;
}

}  // namespace mesa
