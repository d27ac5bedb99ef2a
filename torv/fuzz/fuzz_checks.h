// Checks shared by the fuzz targets of the analyser: what must hold of a refused deck (one clear
// line of diagnostic) and of an accepted one (a model inside its capacities, every printed figure
// a number). A failed check aborts, which both libFuzzer and the corpus replay report as a crash.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace torv_fuzz {

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

inline void Check(bool ok, const std::string& what) {
  if (!ok) Fail(what);
}

// A figure that is never NaN and never an infinity.
inline void CheckFinite(double v, const std::string& what) {
  if (!std::isfinite(v)) Fail(what + " is " + std::to_string(v));
}

// An unbounded figure (a rate, a time, a value): never NaN. An infinity is allowed: it is a value
// beyond single precision, which its field prints as asterisks, as it would the exact value (no
// field of the report is 38 digits wide).
inline void CheckNumber(double v, const std::string& what) {
  if (std::isnan(v)) Fail(what + " is NaN");
}

// A bounded figure (a fraction of time, a mean number of items): finite and inside [lo, hi],
// with a relative allowance for rounding.
inline void CheckWithin(double v, double lo, double hi, const std::string& what) {
  const double slack = 1e-6 * std::fmax(1.0, std::fmax(std::fabs(lo), std::fabs(hi)));
  if (!std::isfinite(v) || v < lo - slack || v > hi + slack)
    Fail(what + " is " + std::to_string(v) + ", outside [" + std::to_string(lo) + ", " + std::to_string(hi) + "]");
}

// A diagnostic is one non-empty line of printable text: the main program adds the line end, and a
// control character from the deck (a carriage return, a NUL) would garble or cut it.
inline void CheckDiagnostic(std::string_view message) {
  Check(!message.empty(), "empty diagnostic");
  for (unsigned char c : message)
    if (c < 0x20 || c == 0x7f)
      Fail("diagnostic holds control character " + std::to_string(c) + ": " + std::string(message));
}

}  // namespace torv_fuzz
