// The design search against a brute-force enumeration of every configuration on small plants:
// the same least cost, proved; a target beyond the limits found unreachable with the highest rate.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "core/design.h"

namespace torv {
namespace {

// A plant without product types: m workstations of random work, the transport last.
std::unique_ptr<Model> RandomPlant(std::mt19937_64& rng, int32_t stations, int32_t n) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto model = std::make_unique<Model>();
  Model& m = *model;
  m.StationCount = stations;
  m.ItemCount = n;
  m.OperationsPerItem = 1.0f + static_cast<float>(static_cast<int>(unit(rng) * 4));
  for (int32_t i = 1; i <= stations; ++i) {
    m.StationAt(i).ServerCount = 1 + static_cast<int32_t>(unit(rng) * 2);
    m.StationAt(i).VisitFrequency = 0.2 + unit(rng);
    m.StationAt(i).ProcessingTime = 0.5 + 4 * unit(rng);
  }
  m.StationAt(stations + 1).ServerCount = 1;
  m.StationAt(stations + 1).ProcessingTime = 0.2 + unit(rng);
  CompleteWorkloadModel(m);
  return model;
}

struct Brute {
  bool found = false;
  double cost = INFINITY;
  float highest = 0.0f;
};

// Every configuration within the limits.
Brute Enumerate(const Model& m, const DesignProblem& p) {
  Brute b;
  std::array<int32_t, MaxStations + 1> servers{};
  for (int32_t i = 1; i <= m.TransportStation(); ++i) servers[i] = m.StationAt(i).ServerCount;
  std::vector<int32_t> chosen;
  for (int32_t i = 1; i <= m.TransportStation(); ++i)
    if (p.Stations[i].Chosen) chosen.push_back(i);
  const int32_t lo = p.PalletsChosen ? 1 : m.ItemCount;
  const int32_t hi = p.PalletsChosen ? p.MaxPallets : m.ItemCount;
  for (const int32_t i : chosen) servers[i] = 1;
  while (true) {
    for (int32_t n = lo; n <= hi; ++n) {
      const float rate = ConfigurationRate(m, servers, n);
      b.highest = std::max(b.highest, rate);
      if (rate < p.TargetRate) continue;
      double cost = 0.0;
      for (const int32_t i : chosen) cost += p.Stations[i].ServerCost * servers[i];
      if (p.PalletsChosen) cost += p.PalletCost * n;
      b.found = true;
      b.cost = std::min(b.cost, cost);
    }
    size_t k = 0;
    for (; k < chosen.size(); ++k) {
      if (++servers[chosen[k]] <= p.Stations[chosen[k]].MaxServers) break;
      servers[chosen[k]] = 1;
    }
    if (k == chosen.size()) break;
  }
  return b;
}

TEST(DesignSearch, AgreesWithEnumerationOnSmallPlants) {
  std::mt19937_64 rng(1987);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int32_t unreachable = 0;
  for (int32_t trial = 0; trial < 60; ++trial) {
    const auto m = RandomPlant(rng, 2 + trial % 3, 6);
    DesignProblem p;
    for (int32_t i = 1; i <= m->TransportStation(); ++i) {
      if (unit(rng) < 0.3 && i != 1) continue;  // a station keeps its servers
      p.Stations[i] = DesignChoice{true, std::round(1000 + 20000 * unit(rng)), 1 + static_cast<int32_t>(unit(rng) * 3)};
    }
    p.PalletsChosen = trial % 4 != 0;
    p.PalletCost = std::round(100 + 3000 * unit(rng));
    p.MaxPallets = 4 + static_cast<int32_t>(unit(rng) * 14);
    // A target between a tenth and somewhat more than the highest rate the limits allow.
    std::array<int32_t, MaxStations + 1> most{};
    for (int32_t i = 1; i <= m->TransportStation(); ++i)
      most[i] = p.Stations[i].Chosen ? p.Stations[i].MaxServers : m->StationAt(i).ServerCount;
    const float highest = ConfigurationRate(*m, most, p.PalletsChosen ? p.MaxPallets : m->ItemCount);
    p.TargetRate = highest * (0.1 + 1.0 * unit(rng));

    DesignResult r;
    SearchDesign(*m, p, {}, r);
    const Brute b = Enumerate(*m, p);
    SCOPED_TRACE("trial " + std::to_string(trial));
    ASSERT_EQ(r.Found, b.found);
    if (!b.found) {
      ++unreachable;
      EXPECT_EQ(r.HighestRate, b.highest);
      continue;
    }
    EXPECT_TRUE(r.ProvedCheapest);
    EXPECT_EQ(r.Best.Cost, b.cost);
    EXPECT_GE(r.Best.Rate, p.TargetRate);
    EXPECT_EQ(r.Best.Rate, ConfigurationRate(*m, r.Best.Servers, r.Best.Pallets));
    EXPECT_EQ(r.LowerBound, r.Best.Cost);
    // The frontier: by cost, each faster than every cheaper one, the best among them.
    ASSERT_FALSE(r.Frontier.empty());
    for (size_t k = 1; k < r.Frontier.size(); ++k) {
      EXPECT_GT(r.Frontier[k].Cost, r.Frontier[k - 1].Cost);
      EXPECT_GT(r.Frontier[k].Rate, r.Frontier[k - 1].Rate);
    }
  }
  EXPECT_GT(unreachable, 0);  // some targets beyond the limits were tried
  EXPECT_LT(unreachable, 30);
}

// Stopped at once, the answer is the configuration with every item at its limit, and the gap is
// what the bounds leave open.
TEST(DesignSearch, StoppedEarlyKeepsAnAnswerAndItsGap) {
  std::mt19937_64 rng(5);
  const auto m = RandomPlant(rng, 4, 6);
  DesignProblem p;
  for (int32_t i = 1; i <= m->TransportStation(); ++i) p.Stations[i] = DesignChoice{true, 1000.0, 4};
  p.PalletsChosen = true;
  p.PalletCost = 10.0;
  p.MaxPallets = 40;
  std::array<int32_t, MaxStations + 1> most{};
  for (int32_t i = 1; i <= m->TransportStation(); ++i) most[i] = 4;
  p.TargetRate = ConfigurationRate(*m, most, 40) * 0.5f;
  DesignResult r;
  SearchDesign(*m, p, [] { return true; }, r);
  ASSERT_TRUE(r.Found);
  EXPECT_FALSE(r.ProvedCheapest);
  EXPECT_GE(r.Best.Rate, p.TargetRate);
  EXPECT_LT(r.LowerBound, r.Best.Cost);
  DesignResult full;
  SearchDesign(*m, p, {}, full);
  EXPECT_TRUE(full.ProvedCheapest);
  EXPECT_LE(r.LowerBound, full.Best.Cost);
  EXPECT_LE(full.Best.Cost, r.Best.Cost);
}

}  // namespace
}  // namespace torv
