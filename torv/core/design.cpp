#include "core/design.h"

#include <algorithm>
#include <cmath>

#include "core/bounds.h"
#include "core/network.h"

namespace torv {
namespace {

// A rate bound is compared with the target a little generously, so that rounding in the bound
// can never exclude a configuration that reaches it.
constexpr double BoundSlack = 1e-9;
constexpr size_t MaxOpenNodes = 1 << 18;
constexpr size_t MaxFrontier = 4096;

using Servers = std::array<int32_t, MaxStations + 1>;

// One open branch: the configuration at its root, and the first choice it may still raise.
struct Branch {
  double LowerBound;
  std::array<uint8_t, MaxStations + 1> Servers;
  uint8_t First;
};

struct Search {
  const Model& base;
  const DesignProblem& problem;
  int32_t transport = 0;
  double perHour = 0.0;  // items per hour for one operation per minute
  std::array<int32_t, MaxStations> choices{};  // the chosen stations, 1..M+1
  int32_t choiceCount = 0;
  Servers least{};  // the fewest servers of each station that can reach the target
  Servers most{};
  int32_t fewestPallets = 1, mostPallets = 1;

  // The network of the stations with work with the given servers, as SolveModelNetwork builds it.
  void Build(const Servers& s, int32_t maxN, NormConstTable& t) const {
    t.NodeCount = 0;
    for (int32_t i = 1; i <= transport; ++i) {
      const Station& st = base.StationAt(i);
      if (st.Workload <= 0.0) continue;
      t.Nodes[static_cast<size_t>(t.NodeCount++)] = NetworkNode{i, st.Workload, s[static_cast<size_t>(i)]};
    }
    t.MaxN = maxN;
  }

  double Cost(const Servers& s, int32_t pallets) const {
    double cost = 0.0;
    for (int32_t c = 0; c < choiceCount; ++c) {
      const int32_t i = choices[static_cast<size_t>(c)];
      cost += problem.Stations[static_cast<size_t>(i)].ServerCost * s[static_cast<size_t>(i)];
    }
    if (problem.PalletsChosen) cost += problem.PalletCost * pallets;
    return cost;
  }

  // The fewest pallets with which the servers s could reach the target by the bounds;
  // mostPallets + 1 when none can.
  int32_t PalletsNeededAtLeast(const Servers& s) const {
    NormConstTable t;
    Build(s, mostPallets, t);
    const double target = problem.TargetRate / perHour * (1 - BoundSlack);
    const int32_t n = FewestItemsForRate(t, target, mostPallets);
    return std::max(n, fewestPallets);
  }

  double BranchBound(const Servers& s, int32_t first) const {
    Servers optimistic = s;
    for (int32_t c = first; c < choiceCount; ++c) {
      const size_t i = static_cast<size_t>(choices[static_cast<size_t>(c)]);
      optimistic[i] = most[i];
    }
    const int32_t pallets = PalletsNeededAtLeast(optimistic);
    if (pallets > mostPallets) return INFINITY;
    return Cost(s, pallets);
  }

  // The smallest N of the range that reaches the target with servers s, and its rate; false
  // when even the most pallets do not.
  bool Evaluate(const Servers& s, DesignConfiguration& c, int64_t& solved) const {
    NormConstTable t;
    Build(s, std::min(mostPallets + 5, MaxPopulationIndex), t);
    SolveNetwork(t);
    ++solved;
    c.Servers = s;
    int32_t n = fewestPallets;
    if (t.Status == SolveStatus::Ok) {
      while (n <= mostPallets && static_cast<float>(t.Ratio(n) * perHour) < problem.TargetRate) ++n;
    } else {
      n = mostPallets + 1;
    }
    // The rate a run of the configuration prints comes from a solve up to N + 5, which may round
    // differently in the last place: confirmed there, upwards, and the N below tried as well.
    for (; n <= mostPallets; ++n) {
      c.Rate = ConfigurationRate(base, s, n);
      ++solved;
      if (c.Rate >= problem.TargetRate) break;
    }
    while (n <= mostPallets && n > fewestPallets) {
      const float below = ConfigurationRate(base, s, n - 1);
      ++solved;
      if (below < problem.TargetRate) break;
      c.Rate = below;
      --n;
    }
    const bool reached = n <= mostPallets;
    c.Pallets = reached ? n : mostPallets;
    if (!reached) c.Rate = ConfigurationRate(base, s, mostPallets);
    c.Cost = Cost(s, c.Pallets);
    return reached;
  }
};

// Keeps frontier as the configurations that no cheaper one beats on rate, by cost.
void AddToFrontier(std::vector<DesignConfiguration>& frontier, const DesignConfiguration& c) {
  auto at = std::lower_bound(frontier.begin(), frontier.end(), c.Cost,
                             [](const DesignConfiguration& a, double cost) { return a.Cost < cost; });
  // Beaten by a configuration no dearer?
  for (auto it = frontier.begin(); it != frontier.end() && it->Cost <= c.Cost; ++it)
    if (it->Rate >= c.Rate) return;
  // c beats the dearer ones it is at least as fast as.
  auto end = at;
  while (end != frontier.end() && end->Rate <= c.Rate) ++end;
  at = frontier.erase(at, end);
  if (frontier.size() >= MaxFrontier) return;
  frontier.insert(at, c);
}

// A good configuration early makes the bound prune from the start: from the fewest servers, the
// server that adds the most rate for its cost at the most pallets, until the target is reached;
// then every server that can go without losing the target, the dearest first.
void Greedy(const Search& s, const std::function<bool()>& stop, DesignResult& result) {
  Servers servers = s.least;
  DesignConfiguration c;
  auto rateAtMost = [&](const Servers& x) {
    ++result.ConfigurationsSolved;
    return ConfigurationRate(s.base, x, s.mostPallets);
  };
  float rate = rateAtMost(servers);
  while (rate < s.problem.TargetRate) {
    if (stop && stop()) return;
    int32_t pick = 0;
    double bestGain = -1.0;
    float pickRate = rate;
    for (int32_t k = 0; k < s.choiceCount; ++k) {
      const size_t i = static_cast<size_t>(s.choices[static_cast<size_t>(k)]);
      if (servers[i] >= s.most[i]) continue;
      ++servers[i];
      const float r = rateAtMost(servers);
      --servers[i];
      const double gain = (r - rate) / std::max(s.problem.Stations[i].ServerCost, 1e-9);
      if (gain > bestGain) bestGain = gain, pick = static_cast<int32_t>(i), pickRate = r;
    }
    if (pick == 0) return;
    ++servers[static_cast<size_t>(pick)];
    rate = pickRate;
  }
  if (!s.Evaluate(servers, c, result.ConfigurationsSolved)) return;
  AddToFrontier(result.Frontier, c);
  if (c.Cost < result.Best.Cost) result.Best = c;
  bool dropped = true;
  while (dropped) {
    dropped = false;
    for (int32_t k = 0; k < s.choiceCount; ++k) {
      if (stop && stop()) return;
      const size_t i = static_cast<size_t>(s.choices[static_cast<size_t>(k)]);
      if (servers[i] <= s.least[i]) continue;
      --servers[i];
      if (s.Evaluate(servers, c, result.ConfigurationsSolved) && c.Cost < result.Best.Cost) {
        AddToFrontier(result.Frontier, c);
        result.Best = c;
        dropped = true;
      } else {
        ++servers[i];
      }
    }
  }
}

bool Cheaper(const Branch& a, const Branch& b) { return a.LowerBound > b.LowerBound; }  // for a min-heap

}  // namespace

float ConfigurationRate(const Model& base, const Servers& servers, int32_t pallets) {
  NormConstTable t;
  for (int32_t i = 1; i <= base.TransportStation(); ++i) {
    const Station& st = base.StationAt(i);
    if (st.Workload <= 0.0) continue;
    t.Nodes[static_cast<size_t>(t.NodeCount++)] = NetworkNode{i, st.Workload, servers[static_cast<size_t>(i)]};
  }
  t.MaxN = pallets + 5;
  SolveNetwork(t);
  if (t.Status != SolveStatus::Ok) return 0.0f;
  const double vf = base.StationAt(base.TransportStation()).VisitFrequency;
  return static_cast<float>(t.Ratio(pallets) * vf * 60.0);
}

void SearchDesign(const Model& base, const DesignProblem& problem, const std::function<bool()>& stop,
                  DesignResult& result) {
  result = DesignResult{};
  Search s{base, problem};
  s.transport = base.TransportStation();
  s.perHour = base.StationAt(s.transport).VisitFrequency * 60.0;
  if (problem.PalletsChosen) {
    s.fewestPallets = 1;
    s.mostPallets = problem.MaxPallets;
  } else {
    s.fewestPallets = s.mostPallets = base.ItemCount;
  }
  const double targetOps = problem.TargetRate / s.perHour;
  for (int32_t i = 1; i <= s.transport; ++i) {
    const size_t ix = static_cast<size_t>(i);
    const Station& st = base.StationAt(i);
    s.least[ix] = s.most[ix] = st.ServerCount;
    if (!problem.Stations[ix].Chosen) continue;
    s.most[ix] = problem.Stations[ix].MaxServers;
    // A station serves at most c / D operations per minute; one without work needs one server.
    const double needed = st.Workload > 0.0 ? std::ceil(targetOps * st.Workload * (1 - BoundSlack)) : 1.0;
    s.least[ix] = static_cast<int32_t>(std::clamp(needed, 1.0, static_cast<double>(s.most[ix])));
    if (st.Workload <= 0.0) s.most[ix] = 1;
    s.choices[static_cast<size_t>(s.choiceCount++)] = i;
  }

  // Every chosen item at its limit: the highest rate there is. Below the target, nothing is.
  result.HighestRate = ConfigurationRate(base, s.most, s.mostPallets);
  ++result.ConfigurationsSolved;
  if (result.HighestRate < problem.TargetRate) return;
  result.Found = true;
  s.Evaluate(s.most, result.Best, result.ConfigurationsSolved);
  result.Frontier.reserve(MaxFrontier);
  AddToFrontier(result.Frontier, result.Best);
  Greedy(s, stop, result);

  std::vector<Branch> open;
  open.reserve(MaxOpenNodes);
  double dropped = INFINITY;  // the least bound of the branches there was no room for
  auto push = [&](const Servers& servers, int32_t first, double bound) {
    if (open.size() >= MaxOpenNodes) {
      dropped = std::min(dropped, bound);
      return;
    }
    Branch b{bound, {}, static_cast<uint8_t>(first)};
    for (int32_t i = 1; i <= s.transport; ++i)
      b.Servers[static_cast<size_t>(i)] = static_cast<uint8_t>(servers[static_cast<size_t>(i)]);
    open.push_back(b);
    std::push_heap(open.begin(), open.end(), Cheaper);
  };
  const double rootBound = s.BranchBound(s.least, 0);
  if (rootBound < result.Best.Cost) push(s.least, 0, rootBound);

  Servers servers{};
  DesignConfiguration c;
  bool stopped = false;
  while (!open.empty() && open.front().LowerBound < result.Best.Cost) {
    if (stop && stop()) {
      stopped = true;
      break;
    }
    std::pop_heap(open.begin(), open.end(), Cheaper);
    const Branch b = open.back();
    open.pop_back();
    for (int32_t i = 1; i <= s.transport; ++i) servers[static_cast<size_t>(i)] = b.Servers[static_cast<size_t>(i)];
    const bool reached = s.Evaluate(servers, c, result.ConfigurationsSolved);
    AddToFrontier(result.Frontier, c);
    if (reached && c.Cost < result.Best.Cost) result.Best = c;
    for (int32_t k = b.First; k < s.choiceCount; ++k) {
      const size_t i = static_cast<size_t>(s.choices[static_cast<size_t>(k)]);
      if (servers[i] >= s.most[i]) continue;
      ++servers[i];
      // Cheap test first: the servers alone with the fewest pallets of all.
      if (s.Cost(servers, s.fewestPallets) < result.Best.Cost) {
        const double bound = s.BranchBound(servers, k);
        if (bound < result.Best.Cost) push(servers, k, bound);
      }
      --servers[i];
    }
  }
  double least = result.Best.Cost;
  if (!open.empty()) least = std::min(least, open.front().LowerBound);
  least = std::min(least, dropped);
  result.LowerBound = least;
  result.ProvedCheapest = !stopped && dropped >= result.Best.Cost;
  if (result.ProvedCheapest) result.LowerBound = result.Best.Cost;
}

}  // namespace torv
