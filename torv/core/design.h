// The cheapest plant that meets a target rate: servers of chosen stations, vehicles and pallets
// (N), each with a unit cost and a limit, searched by best-first branch and bound over the server
// counts. The rate never falls when a server or a pallet is added, so each server configuration
// needs one solve for the smallest N that reaches the target, and the rate bounds give the
// fewest pallets any configuration of a branch could need.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/model.h"

namespace torv {

inline constexpr int32_t MaxDesignServers = 99;

// What may change: a station with Chosen set takes 1..MaxServers servers at ServerCost each (the
// transport, M+1, stands for the vehicles); the others keep the deck's. Pallets likewise.
struct DesignChoice {
  bool Chosen = false;
  double ServerCost = 0.0;
  int32_t MaxServers = 0;
};
struct DesignProblem {
  double TargetRate = 0.0;  // items per hour, > 0
  std::array<DesignChoice, MaxStations + 1> Stations{};  // 1..M+1
  bool PalletsChosen = false;
  double PalletCost = 0.0;
  int32_t MaxPallets = 0;  // 1..MaxPopulationIndex - 5
};

// One configuration: servers of every station 1..M+1 and N.
struct DesignConfiguration {
  std::array<int32_t, MaxStations + 1> Servers{};
  int32_t Pallets = 0;
  double Cost = 0.0;     // of the chosen items only
  float Rate = 0.0f;     // items per hour, as a run of the configuration's deck prints it
};

struct DesignResult {
  bool Found = false;          // a configuration within the limits reaches the target
  bool ProvedCheapest = false; // every cheaper configuration is excluded
  DesignConfiguration Best{};
  double LowerBound = 0.0;     // on the cost of any configuration that reaches the target
  float HighestRate = 0.0f;    // with every chosen item at its limit
  int64_t ConfigurationsSolved = 0;
  // Configurations met on the way that no cheaper one beats on rate, by cost.
  std::vector<DesignConfiguration> Frontier;
};

// The search. stop() is asked now and then; when it says yes the best found so far is kept, with
// the lower bound of what is left unexplored. REQUIRES: base a completed model; problem checked
// (limits >= 1, costs >= 0, target > 0).
void SearchDesign(const Model& base, const DesignProblem& problem, const std::function<bool()>& stop,
                  DesignResult& result);

// The rate of one configuration at N pallets, solved as a run of its deck would be.
float ConfigurationRate(const Model& base, const std::array<int32_t, MaxStations + 1>& servers, int32_t pallets);

}  // namespace torv
