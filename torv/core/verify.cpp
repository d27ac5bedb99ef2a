#include "core/verify.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <charconv>
#include <memory>

namespace torv {

bool VerifyReport::Passed() const {
  return std::all_of(Checks.begin(), Checks.end(), [](const VerifyCheck& c) { return c.Passed(); });
}

double RelativeDifference(double a, double b) {
  const double scale = std::max(std::fabs(a), std::fabs(b));
  if (scale == 0.0) return 0.0;
  const double d = std::fabs(a - b) / scale;
  return std::isnan(d) ? INFINITY : d;  // a NaN figure must fail, not slip past the comparison
}

void LongDoubleProductionRates(const Model& m, std::array<long double, MaxPopulationIndex + 1>& rate) {
  using Series = std::array<long double, MaxPopulationIndex + 1>;
  const int32_t nmax = m.ItemCount + 5;
  long double total = 0.0L;
  for (int32_t i = 1; i <= m.TransportStation(); ++i)
    if (m.StationAt(i).Workload > 0.0) total += m.StationAt(i).Workload;

  // Each f(k) <= (D / total)^k <= 1, so the constants never overflow; the smallest g(n) is at
  // least (largest D / total)^n / n!, above 1e-950 for n <= 250, far inside the range.
  const auto g = std::make_unique<Series>();
  const auto next = std::make_unique<Series>();
  Series f{};
  g->fill(0.0L);
  (*g)[0] = 1.0L;
  for (int32_t i = 1; i <= m.TransportStation(); ++i) {
    const Station& st = m.StationAt(i);
    if (!(st.Workload > 0.0)) continue;
    const long double d = st.Workload / total;
    const int32_t c = std::max(st.ServerCount, 1);
    f[0] = 1.0L;
    for (int32_t k = 1; k <= nmax; ++k) f[static_cast<size_t>(k)] = f[static_cast<size_t>(k - 1)] * d / std::min(c, k);
    for (int32_t n = 0; n <= nmax; ++n) {
      long double sum = 0.0L;
      for (int32_t k = 0; k <= n; ++k) sum += f[static_cast<size_t>(k)] * (*g)[static_cast<size_t>(n - k)];
      (*next)[static_cast<size_t>(n)] = sum;
    }
    std::swap(*g, *next);
  }
  const long double vf = m.StationAt(m.TransportStation()).VisitFrequency;
  rate.fill(0.0L);
  for (int32_t n = 1; n <= nmax; ++n)
    rate[static_cast<size_t>(n)] =
        60.0L * vf * (*g)[static_cast<size_t>(n - 1)] / (*g)[static_cast<size_t>(n)] / total;
}

namespace {

// The largest difference of one check, and its figures beyond single precision.
struct Tally {
  double Largest = 0.0;
  int32_t Beyond = 0;

  void Compare(double a, double b) { Largest = std::max(Largest, RelativeDifference(a, b)); }

  // A figure the run holds in single precision against its reference, compared unless the
  // reference lies beyond single precision's range.
  void CompareSingle(float figure, long double reference) {
    const long double size = std::fabs(reference);
    if (size != 0.0L && (size > FLT_MAX || size < FLT_MIN || !std::isfinite(size))) {
      ++Beyond;
      return;
    }
    Compare(figure, static_cast<double>(reference));
  }
};

}  // namespace

VerifyReport VerifyRun(const Model& m, const RunFigures& f) {
  const int32_t N = m.ItemCount;
  const SystemMeasures& sys = m.System;

  std::array<long double, MaxPopulationIndex + 1> exact{};
  LongDoubleProductionRates(m, exact);
  Tally rates;
  for (int32_t n = 1; n <= f.CurveLength; ++n)
    rates.CompareSingle(f.Curve[static_cast<size_t>(n)].Rate, exact[static_cast<size_t>(n)]);
  rates.CompareSingle(sys.ProductionRate, exact[static_cast<size_t>(N)]);

  Tally sums;
  Tally busy;
  Tally util;
  Tally little;
  Tally means;

  // The references take the rate from the long double constants, so that a rate beyond single
  // precision (held as 0) does not turn them into 0 or infinity.
  const long double vf = m.StationAt(m.TransportStation()).VisitFrequency;
  const long double itemsPerMinute = exact[static_cast<size_t>(N)] / 60.0L;
  const long double operationsPerMinute = itemsPerMinute / vf;
  double meanTotal = 0.0;
  for (int32_t s = 0; s < f.StationCount; ++s) {
    const StationFigures& sf = f.Stations[static_cast<size_t>(s)];
    const StationMeasures& q = sf.Measures;
    const Station& st = m.StationAt(sf.Station);
    const int32_t c = std::max(st.ServerCount, 1);

    // P0 as the run holds it (single precision), the fractions of x = 1..N in double.
    double total = q.P0;
    double inService = 0.0;
    for (int32_t x = 1; x <= N; ++x) {
      const double p = q.QueueProbability[static_cast<size_t>(x)];
      total += p;
      inService += std::min(x, c) * p;
    }
    sums.Compare(total, 1.0);
    busy.CompareSingle(q.BusyServers, inService);
    util.CompareSingle(q.ServerUtilization, operationsPerMinute * st.Workload / c);
    // Minutes spent at the station per item = items there / items per minute through the system.
    little.CompareSingle(sf.Page.TotalPerItem, q.MeanAtStation / itemsPerMinute);
    meanTotal += q.MeanAtStation;
  }
  little.CompareSingle(sys.TimeInSystem, N / itemsPerMinute);
  means.Compare(meanTotal, N);

  VerifyReport report;
  const auto check = [](std::string name, const Tally& t) { return VerifyCheck{std::move(name), t.Largest, t.Beyond}; };
  report.Checks = {
      check("production rate for n = 1.." + std::to_string(f.CurveLength) +
                " against constants recomputed in long double",
            rates),
      check("distribution of the items at each station sums to 1", sums),
      check("busy servers equal the sum of min(x, c) P(x)", busy),
      check("utilization equals throughput x workload / servers", util),
      check("Little's law at each station and for the system", little),
      check("mean items at the stations add up to N = " + std::to_string(N), means),
  };
  return report;
}

std::string VerifyLine(const VerifyCheck& c) {
  // to_chars with a precision writes what printf's %.2e and %.0e write.
  char figure[64];
  char* figureEnd =
      std::to_chars(figure, figure + sizeof figure, c.LargestDifference, std::chars_format::scientific, 2).ptr;
  char tolerance[32];
  char* toleranceEnd =
      std::to_chars(tolerance, tolerance + sizeof tolerance, VerifyTolerance, std::chars_format::scientific, 0).ptr;
  return "verify: " + c.Name + ": largest relative difference " + std::string(figure, static_cast<size_t>(figureEnd - figure)) + ", " +
         (c.Passed() ? std::string("ok") : "exceeds " + std::string(tolerance, static_cast<size_t>(toleranceEnd - tolerance))) +
         (c.BeyondSinglePrecision > 0 ? " (" + std::to_string(c.BeyondSinglePrecision) +
                                            (c.BeyondSinglePrecision == 1 ? " figure" : " figures") +
                                            " beyond single precision, not compared)"
                                      : std::string());
}

}  // namespace torv
