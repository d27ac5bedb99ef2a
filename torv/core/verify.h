// The self-check of a run: its figures held against a second computation of the normalisation
// constants (the plain convolution of their definition, in long double) and against identities
// that every solution of the network satisfies (each station's distribution sums to 1, busy
// servers are the mean of min(x, c), utilisation is throughput times work per server, Little's
// law, the station means add up to N). Each check reports its largest relative difference.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/results.h"

namespace torv {

// The single-precision steps of the measures leave differences of about 1e-6.
inline constexpr double VerifyTolerance = 1e-5;

struct VerifyCheck {
  std::string Name;
  double LargestDifference = 0;  // relative: |a - b| / max(|a|, |b|), 0 when both are 0
  // Figures held in single precision whose true value lies beyond its range (the report prints
  // them as asterisks, or a rate as 0): they cannot agree with any reference, and are counted
  // instead of compared.
  int32_t BeyondSinglePrecision = 0;
  bool Passed() const { return LargestDifference <= VerifyTolerance; }
};

struct VerifyReport {
  std::vector<VerifyCheck> Checks;
  bool Passed() const;
};

// Production rate in items per hour for n = 1..N+5 (entry 0 unused), from normalisation constants
// formed again in long double straight from the station table: g'(n) = sum over k = 0..n of
// f(k) g(n - k) for each station with work, every workload divided by their sum so that the
// constants stay inside long double's range.
void LongDoubleProductionRates(const Model& m, std::array<long double, MaxPopulationIndex + 1>& rate);

double RelativeDifference(double a, double b);

// REQUIRES: f collected from m by CollectRunFigures.
VerifyReport VerifyRun(const Model& m, const RunFigures& f);

// "verify: NAME: largest relative difference 1.23e-08, ok" (or "exceeds 1e-05"), followed by
// " (3 figures beyond single precision, not compared)" when there are such figures.
std::string VerifyLine(const VerifyCheck& c);

}  // namespace torv
