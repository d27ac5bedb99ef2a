// The planner's whole run state: the problem (departments, chart, code scores, products), the
// current, fixed and saved layouts, the building and its drawing frame, the derived geometry and
// scores of the layout last shown, and the display modes. One `Planner` lives for the whole run;
// dialogues and computations are free functions that take it by reference.
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "core/uniform_random.h"

namespace mesa {

// Hard limits of the data model.
inline constexpr int MaxDepts = 18;
inline constexpr int MaxProducts = 14;
inline constexpr int MaxSeqEntries = 200;
inline constexpr int MaxSaved = 20;
inline constexpr int ZoneCount = 9;
inline constexpr int CodeKinds = 6;
inline constexpr int MaxPairs = MaxDepts * (MaxDepts - 1) / 2;  // 153

// Accepted ranges of the numbers a problem holds, at entry and in the file reader: within them
// every figure that the screens, the table and the files derive stays finite, and every field
// holds its figure.
// - An area from .01 to 50000: 18 departments make at most 900000, so the building's length plus
//   width, which bounds every centroid distance, stays below sqrt(900000) * (sqrt(.01) +
//   1 / sqrt(.01)) = 9582 even at the narrowest ratio, and the distance matrix prints a distance
//   divided by 10 in 3 places; the centroids ("######.#") and the menu's length and width
//   ("#######.##") then fit too. Below .01 a building of tiny departments could come out 0 wide,
//   and its band depths 0 / 0.
// - Unit loads from 0 to 50000: the product summary prints them in 5 places, and 199 moves of one
//   pair carry at most 9950000, which the flow matrix's largest fixed scale keeps in 3 places.
// - A code score from -1000 to 1000, and if not 0 at least .001 in size: the largest adjacency
//   score is then at least .001, so the layout score stays within +-153000 / .001, and no sum of
//   153 pairs or 17 scores of a department leaves the float range.
inline constexpr float MinDeptArea = 0.01f;
inline constexpr float MaxDeptArea = 50000;
inline constexpr float MaxUnitLoads = 50000;
inline constexpr float MaxCodeScore = 1000;
inline constexpr float MinCodeScoreSize = 0.001f;
inline bool IsDeptAreaInRange(float v) { return v >= MinDeptArea && v <= MaxDeptArea; }
inline bool IsUnitLoadsInRange(float v) { return v >= 0 && v <= MaxUnitLoads; }
inline bool IsCodeScoreInRange(float v) {
  return v == 0 || (std::fabs(v) >= MinCodeScoreSize && std::fabs(v) <= MaxCodeScore);
}

// A number used as an index: nearest integer, halves to even (the rounding mode is left at its
// default, round-to-nearest-even). A value beyond +-2^30, infinity or NaN (NaN as negative) comes
// out as +-2^30, which no table accepts, so range checks refuse it and nothing converts out of the
// int range.
inline constexpr int RoundIndexLimit = 1 << 30;
inline int RoundIndex(float v) {
  if (!(std::fabs(v) < static_cast<float>(RoundIndexLimit))) return v > 0 ? RoundIndexLimit : -RoundIndexLimit;
  // Without a library call (this runs for every place of every layout evaluated): below 2^23,
  // adding 2^23 and taking it away again leaves v rounded to a whole number in the current
  // rounding mode, as nearbyint does; from 2^23 on a float has no fraction left to round.
  constexpr float TwoTo23 = 8388608.0f;
  float whole = v;
  if (std::fabs(v) < TwoTo23) whole = v >= 0 ? (v + TwoTo23) - TwoTo23 : (v - TwoTo23) + TwoTo23;
  return static_cast<int>(whole);
}

// A typed number naming one of 1..last, checked as typed and rounded only for use: above `last`
// as typed (12.4 of 12) or rounding below 1, it names nothing and gives 0.
inline int TypedIndexUpTo(float typed, int last) {
  const int index = RoundIndex(typed);
  return typed <= static_cast<float>(last) && index >= 1 ? index : 0;
}

// Fixed tables, 1-based: index 0 is unused.
template <typename T, int N>
using Table = std::array<T, N + 1>;

// Assignment of departments to the 18 places (9 zones x 2 sides). Location code 100*zone+side.
struct Layout {
  Table<float, ZoneCount> ZoneLeft{};   // department in the zone's left place, 0 = free
  Table<float, ZoneCount> ZoneRight{};  // department in the zone's right place, 0 = free
  Table<float, ZoneCount> ZoneArea{};   // sum of the areas of the zone's departments
  Table<float, MaxDepts> DeptLoc{};     // 100*zone + side, 0 = not placed
};

// A saved layout and the four scores that the table pass fills.
struct SavedLayout {
  Layout Place;
  float SavedAdjScore = 0;
  float SavedRScore = 0;
  float SavedRelDist = 0;
  float SavedProdMove = 0;
};

struct Problem {
  // Departments.
  float DeptCount = 0;
  Table<std::string, MaxDepts> DeptName{};
  Table<float, MaxDepts> DeptArea{};
  float TotalArea = 0;

  // Relationship chart: RelCode[I][J], upper triangle used; a code counts only when the cell is
  // exactly one of the code letters.
  std::array<Table<std::string, MaxDepts>, MaxDepts + 1> RelCode{};
  Table<std::string, CodeKinds> CodeLetter{};
  Table<float, CodeKinds> CodeScore{};
  Table<std::string, ZoneCount> ZoneLetter{};

  // Place orders of the layout algorithm, slot code 10*zone + side.
  std::array<float, 10 + 1> InnerSlotOrder{};
  std::array<float, 8 + 1> CornerSlotOrder{};

  // Products. The sequence of product P is SeqDept[ProdSeqStart[P] .. +ProdSeqLen[P]-1]; the
  // sequences lie in product order without gaps and SeqTotal is the sum of their lengths.
  float ProdCount = 0;
  float ProdInfoSupplied = 0;
  Table<std::string, MaxProducts> ProdName{};
  Table<float, MaxProducts> ProdUnitLoads{};
  Table<float, MaxProducts> ProdSeqStart{};
  Table<float, MaxProducts> ProdSeqLen{};
  Table<float, MaxSeqEntries> SeqDept{};
  float SeqTotal = 0;

  float FlowChartActive = 0;  // 1 while the chart in memory was derived from product flows
  std::string ProblemName;
};

// Building shape and drawing frame (pixels on the 640 x 200 surface).
struct Building {
  float LWRatio = 0;
  float BuildingWidth = 0;
  float BuildingLength = 0;
  float LWShape = 0;
  float FramePixW = 0;
  float FramePixH = 0;
  float ZonePixW = 0;
  float ZonePixH = 0;
  float LetterCol0 = 0;
  float LetterColStep = 0;
  float LetterRowStep = 0;
};

// Geometry derived from the current layout at its last display / analysis.
struct Geometry {
  Table<float, 3> BandArea{};
  Table<float, 3> BandDepth{};
  Table<float, 3> BandPixH{};
  Table<float, 3> BandCentroidY{};
  Table<float, 2> BandLineY{};
  Table<float, 3> BandLabelRow{};
  Table<float, MaxDepts> DeptPixX1{};
  Table<float, MaxDepts> DeptPixX2{};
  Table<float, MaxDepts> DeptPixY1{};
  Table<float, MaxDepts> DeptPixY2{};
  Table<float, MaxDepts> DeptCentroidX{};
  Table<float, MaxDepts> DeptCentroidY{};
  std::array<Table<float, MaxDepts>, MaxDepts + 1> DeptDist{};  // both halves, building units
};

// Department-score tables, filled by ComputeDeptScores.
struct DeptScores {
  std::array<Table<float, MaxDepts>, MaxDepts + 1> PairScore{};
  Table<float, CodeKinds> CodeCount{};
  // Pairs per code, 100*I + J. Room for every cell of the chart, so that codes below the
  // diagonal can never run past the table.
  std::array<std::array<float, MaxDepts * MaxDepts + 1>, CodeKinds + 1> CodePairs{};
  std::array<float, MaxDepts * MaxDepts + 1> PairScoreList{};
  int PairScoreListLen = 0;
  float AdjScoreMax = 0;
  Table<float, MaxDepts> DeptScore{};
};

// Scores of a layout (EvaluateLayout); the planner keeps those of the layout last shown.
struct LayoutScores {
  std::array<Table<float, MaxDepts>, MaxDepts + 1> Adjacent{};  // at the pair's chart cell
  float AdjScoreSum = 0;
  float LayoutScore = 0;
  float RelDistScore = 0;
  std::array<float, MaxPairs + 1> DistList{};
  int DistListLen = 0;
  float LowerBound = 0;
  float UpperBound = 0;        // as the distance matrix shows it
  float RScoreUpperBound = 0;  // the one the R. score is scaled by: 0.001 above equal bounds
  float RScore = 0;
  float TotalMove = 0;
};

struct Planner {
  Problem Prob;
  Building Bldg;

  Layout Current;
  Layout Fixed;  // departments placed by hand, nothing else
  float ManualActive = 0;

  std::array<SavedLayout, MaxSaved + 1> Saved{};
  float SavedCount = 0;

  Geometry Geom;
  DeptScores Scores;
  LayoutScores LScores;

  // Run state of the start-up and menu.
  float StartFlag = 0;
  float MenuReturnFlag = 0;
  float MenuSelection = 0;

  // Display modes, cleared at every main-menu entry.
  float ReviewMode = 0;
  float TableMode = 0;
  float ImproveMode = 0;
  float LayoutChanged = 0;
  float ReviewEntry = 0;       // entry number shown by the review / table pass
  float ImproveIteration = 0;
  Table<float, MaxDepts> DeptFixed{};

  // The one random number generator of the run; ResetPlanner puts it back to its fixed start.
  UniformRandom Rng;

  // Told of every layout shown, after its geometry and scores are in Geom and LScores: by the
  // layout display, and by the table pass, which shows its layouts without drawing them. The
  // --svg drawings and the browser's layout picture observe the run this way; empty when nobody
  // does. ResetPlanner keeps it.
  std::function<void(const Planner&)> OnLayoutShown;

  // The problem file text of the problem as last read or saved (HasUnsavedChanges in
  // core/problem_file.h); none while the problem was never read or saved.
  std::optional<std::string> ProblemTextOnDisk;
};

// The department count as a loop bound: DeptCount rounded, within 0..MaxDepts, so that no table
// is read past its end whatever the count holds.
inline int DeptCountOf(const Problem& prob) {
  const int n = RoundIndex(prob.DeptCount);
  return n < 0 ? 0 : (n > MaxDepts ? MaxDepts : n);
}

// The number of saved layouts, rounded, within 0..MaxSaved.
inline int SavedCountOf(const Planner& p) {
  const int n = RoundIndex(p.SavedCount);
  return n < 0 ? 0 : (n > MaxSaved ? MaxSaved : n);
}

// Reset at program start: empty problem, constant tables and default code scores.
void ResetPlanner(Planner& p);

// TotalArea = sum of the areas of departments 1..DeptCount, in department order.
void RecomputeTotalArea(Problem& prob);

}  // namespace mesa
