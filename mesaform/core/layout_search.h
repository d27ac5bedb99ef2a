// The automatic layout search: layouts of all the problem's departments in its building that score
// best on one of the table's figures (adjacency score, R. score, rel-dist score, product movement),
// or on all of them at once. Small problems are enumerated whole, one layout per distinct geometry,
// so that the best is proved; larger ones get many simulated-annealing runs over exchanges of the
// contents of two places. Pure computation: no screen, no file, no clock of its own.
#pragma once

#include <array>
#include <cstdint>

#include "core/planner.h"

namespace mesa {

// The 18 places of a layout, band by band from the top, each band from the left: place index
// 2 * (zone - 1) + (side - 1), so places 0..5 are band 1, 6..11 band 2, 12..17 band 3. Each holds
// a department number or 0 for a free place.
inline constexpr int PlaceCount = 2 * ZoneCount;
inline constexpr int PlacesPerBand = 6;
using Places = std::array<int, PlaceCount>;

// The objectives. Adjacency and R. score are better when higher, rel-dist and movement when lower.
enum class SearchObjective { Adjacency, RScore, RelDist, Movement };
inline constexpr int ObjectiveCount = 4;

// The four figures of the table of saved layouts for one layout.
struct TableFigures {
  float AdjScore = 0;
  float RScore = 0;
  float RelDist = 0;
  float ProdMove = 0;
};

// Lower is better: the adjacency score and the R. score enter with their sign changed (exactly).
float ObjectiveValue(const TableFigures& f, SearchObjective objective);

// True when `a` is at least as good as `b` on every objective of `mask` and better on one.
bool Dominates(const TableFigures& a, const TableFigures& b, unsigned mask);

// Layout record of a place assignment: zones, DeptLoc of departments 1..DeptCount, and each zone
// area summed as the planner sums it when it places the departments (left place, then right).
Layout LayoutFromPlaces(const Problem& prob, const Places& places);
Places PlacesFromLayout(const Layout& layout, int deptCount);

// The problem as the search evaluates it, precomputed once: areas, building, the coded pairs of
// the adjacency score, the scored pairs of the rel-dist score, the score list of the bounds and the
// moves of the products, each in the order in which the table's figures add them up, so that every
// figure comes out bit for bit as the table computes it. Fixed capacities throughout.
struct SearchModel {
  struct PairTerm {
    int A = 0;
    int B = 0;
    float Score = 0;
    int Index = 0;  // position of the pair in the distance list (1-based), for A < B
  };
  struct BoundTerm {
    int Rank = 0;  // 1-based position in the sorted distance list
    float Score = 0;
  };
  struct MoveTerm {
    int From = 0;
    int To = 0;
    float Load = 0;
  };

  int DeptCount = 0;
  Table<float, MaxDepts> Area{};  // Area[0] = 0 stands for a free place
  float TotalArea = 0;
  float Width = 0;
  float Length = 0;
  float FramePixW = 0;
  float FramePixH = 0;
  float AdjScoreMax = 0;
  bool HasProducts = false;
  // Every sum of department areas is exact (whole areas, total below 2^24): the grouping of the
  // departments of a band into zones cannot change the band's area in its last bit.
  bool ExactAreas = false;

  // Every adjacency score is a whole number and their magnitudes add up to less than 2^24: every
  // partial sum of the layout score is exact, in any order, so it can be added up in integers.
  bool WholeAdjScores = false;
  // With WholeAdjScores: the scores of each pair (the codes of both its cells), at [lower][higher].
  std::array<std::array<int, MaxDepts + 1>, MaxDepts + 1> PairWhole{};
  int AdjPairCount = 0;
  std::array<PairTerm, MaxDepts * MaxDepts> AdjPairs{};
  int RelPairCount = 0;
  std::array<PairTerm, MaxPairs> RelPairs{};
  int PairCount = 0;  // pairs i < j: the length of the distance list
  int BoundTermCount = 0;
  std::array<BoundTerm, MaxPairs> BoundTerms{};
  int MoveCount = 0;
  std::array<MoveTerm, MaxSeqEntries> Moves{};
};

// REQUIRES: scores computed from `prob` (ComputeDeptScoreTables), TotalArea and the building's
// size positive, every area positive.
SearchModel BuildSearchModel(const Problem& prob, const Building& bldg, const DeptScores& scores);

// Scratch of one evaluation (pixel rectangles, centroids, distances). Kept by the caller so that
// the search loop allocates nothing.
struct SearchScratch {
  Table<float, MaxDepts> X1{}, X2{}, Y1{}, Y2{}, CX{}, CY{};
  // Per band: its rows as keys (the first band whose top row is the band's top row, and the first
  // band whose top row is its bottom row, 3 for none), so that two bands share a row exactly when
  // their keys are equal; its departments along it.
  std::array<int, 3> TopKey{}, BottomKey{};
  std::array<int, 3> BandLength{};
  std::array<std::array<int, PlacesPerBand>, 3> BandDepts{};
  std::array<float, MaxPairs + 1> Dist{};
  std::array<float, MaxPairs + 1> Sorted{};
  static constexpr int DistanceBuckets = 256;
  std::array<std::uint16_t, DistanceBuckets + 1> Bucket{};
};

// The figure of one objective for a complete place assignment (every department placed), as the
// table computes it; ObjectiveValue of it. REQUIRES: every department 1..DeptCount placed once.
float EvaluateObjective(const SearchModel& m, const Places& places, SearchObjective objective, SearchScratch& s);

// All four figures (the product movement 0 without products, as the table shows it).
TableFigures EvaluateAllFigures(const SearchModel& m, const Places& places, SearchScratch& s);

// What the search asks of its caller's clock. The search reads it every few thousand layouts.
class SearchClock {
 public:
  virtual ~SearchClock() = default;
  virtual double ElapsedSeconds() const = 0;
};

struct SearchRequest {
  // One objective, or all of them (then the best of each and the layouts that no other found
  // layout beats).
  SearchObjective Objective = SearchObjective::Adjacency;
  bool AllObjectives = false;
  std::uint64_t Seed = 1;
  // The search ends after this many layouts evaluated; 0: no such limit. With a limit the clock is
  // not read, so that the same seed gives the same layouts.
  std::int64_t MaxEvaluations = 0;
  double Seconds = 2;
  // Without a clock and without MaxEvaluations the search ends after 4 million layouts.
  const SearchClock* Clock = nullptr;
  // The layout to start from (a saved layout) and the departments that keep their places in it.
  bool HasStart = false;
  Layout Start{};
  Table<bool, MaxDepts> Keep{};
};

// One layout found, with its figures from the search's evaluator.
struct FoundLayout {
  Places Place{};
  TableFigures Figures{};
  unsigned BestOf = 0;  // bit k: the best found for SearchObjective k
  bool Proved = false;  // best of its objective(s) over every layout there is
  std::int64_t Evaluations = 0;
  double Seconds = 0;
};

inline constexpr int MaxFoundLayouts = 64;

struct SearchResult {
  int FoundCount = 0;
  std::array<FoundLayout, MaxFoundLayouts> Found{};  // the bests first, then the others
  std::int64_t Evaluations = 0;
  bool Exhaustive = false;  // every distinct layout was evaluated
};

// The number of distinct layouts (geometries) of the free departments over the free places, or -1
// when it exceeds `cap`.
std::int64_t CountDistinctLayouts(const SearchModel& m, const SearchRequest& request, std::int64_t cap);

// Runs the search. REQUIRES: Objective Movement (or AllObjectives) only with products; kept
// departments placed in Start.
void RunLayoutSearch(const SearchModel& m, const SearchRequest& request, SearchResult& result);

}  // namespace mesa
