#include "core/verify.h"

#include <algorithm>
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

VerifyReport VerifyRun(const Model& m, const RunFigures& f) {
  const int32_t N = m.ItemCount;
  const SystemMeasures& sys = m.System;
  auto worst = [](double& largest, double a, double b) { largest = std::max(largest, RelativeDifference(a, b)); };

  std::array<long double, MaxPopulationIndex + 1> exact{};
  LongDoubleProductionRates(m, exact);
  double rates = 0.0;
  for (int32_t n = 1; n <= f.CurveLength; ++n)
    worst(rates, f.Curve[static_cast<size_t>(n)].Rate, static_cast<double>(exact[static_cast<size_t>(n)]));
  worst(rates, sys.ProductionRate, static_cast<double>(exact[static_cast<size_t>(N)]));

  double sums = 0.0;
  double busy = 0.0;
  double util = 0.0;
  double little = 0.0;
  double means = 0.0;

  const double vf = m.StationAt(m.TransportStation()).VisitFrequency;
  const double itemsPerMinute = sys.ProductionRate / 60.0;
  const double operationsPerMinute = itemsPerMinute / vf;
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
    worst(sums, total, 1.0);
    worst(busy, q.BusyServers, inService);
    worst(util, q.ServerUtilization, operationsPerMinute * st.Workload / c);
    // Items at the station = items per minute through the system x minutes spent there per item.
    worst(little, q.MeanAtStation, itemsPerMinute * sf.Page.TotalPerItem);
    meanTotal += q.MeanAtStation;
  }
  worst(little, N, itemsPerMinute * sys.TimeInSystem);
  worst(means, meanTotal, N);

  VerifyReport report;
  report.Checks = {
      {"production rate for n = 1.." + std::to_string(f.CurveLength) + " against constants recomputed in long double",
       rates},
      {"distribution of the items at each station sums to 1", sums},
      {"busy servers equal the sum of min(x, c) P(x)", busy},
      {"utilization equals throughput x workload / servers", util},
      {"Little's law at each station and for the system", little},
      {"mean items at the stations add up to N = " + std::to_string(N), means},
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
         (c.Passed() ? std::string("ok") : "exceeds " + std::string(tolerance, static_cast<size_t>(toleranceEnd - tolerance)));
}

}  // namespace torv
