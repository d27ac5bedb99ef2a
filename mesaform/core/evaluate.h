// The evaluation of a layout: its geometry and every score the layout display, the analysis
// screens and the table of saved layouts show, in one call and with no screen; and the table
// pass that scores every saved layout that way.
#pragma once

#include <array>
#include <cstdint>

#include "core/planner.h"

namespace mesa {

// A layout's geometry and scores. Geom holds the band values, the rectangles, the centroids and
// the distances; Scores the adjacency flags and score, the rel-dist score, the bounds (UpperBound
// as shown, RScoreUpperBound as the R. score uses it), the R. score and the product movement.
struct LayoutEvaluation {
  Geometry Geom;
  LayoutScores Scores;
};

// Whether the evaluation sorts the distances for the bounds and the R. score (which then read 0)
// or leaves them out; everything else is computed either way.
enum class EvaluationBounds { Compute, Skip };

// Evaluates `layout` by the same operations in the same order as the screens use them, so that
// every figure is bit for bit what they show: band values and rectangles, adjacency score,
// centroids, distances, rel-dist score, bounds, R. score and product movement (0 when the problem
// holds no product information). A department without a place in `layout` keeps the rectangle
// (and so the centroid) it has in `previous`: the screens show the figures of the rectangle such
// a department had when last shown. `out.Geom` may be `previous`.
LayoutEvaluation EvaluateLayout(const Problem& prob, const Building& bldg, const DeptScores& scores,
                                const Layout& layout, const Geometry& previous);
void EvaluateLayout(const Problem& prob, const Building& bldg, const DeptScores& scores, const Layout& layout,
                    const Geometry& previous, LayoutEvaluation& out,
                    EvaluationBounds bounds = EvaluationBounds::Compute);

// The same with the previous geometry in `geom`, which receives the new one: no copy, for the
// planner's own geometry and for searches that evaluate many layouts.
void EvaluateLayoutInPlace(const Problem& prob, const Building& bldg, const DeptScores& scores,
                           const Layout& layout, Geometry& geom, LayoutScores& out,
                           EvaluationBounds bounds = EvaluationBounds::Compute);

// The evaluation of many layouts of one problem (a search, a benchmark): what depends only on
// the problem, the building and the department scores is prepared once; Evaluate then gives
// exactly the figures of EvaluateLayoutInPlace. REQUIRES: the three outlive the evaluator and do
// not change while it is used.
class LayoutEvaluator {
 public:
  LayoutEvaluator(const Problem& prob, const Building& bldg, const DeptScores& scores);
  // `geom` holds the previous geometry and receives the new one.
  void Evaluate(const Layout& layout, Geometry& geom, LayoutScores& out,
                EvaluationBounds bounds = EvaluationBounds::Compute) const;

 private:
  // A coded pair of the adjacency score, in the order of the code lists, with its code's score.
  struct CodedPair {
    std::uint8_t A = 0;
    std::uint8_t B = 0;
    float Score = 0;
  };
  // A cell of the distance matrix and what its distance is multiplied by in a sum.
  struct WeightedCell {
    std::uint8_t Row = 0;
    std::uint8_t Col = 0;
    float Weight = 0;
  };

  const Problem& prob_;
  const Building& bldg_;
  const DeptScores& scores_;
  int n_ = 0;
  // Only the first ...Count_ entries are ever set or read.
  std::array<CodedPair, MaxDepts * MaxDepts> coded_;
  int codedCount_ = 0;
  std::array<WeightedCell, MaxDepts * (MaxDepts + 1) / 2> relTerms_;  // i <= j, i then j
  int relCount_ = 0;
  std::array<WeightedCell, MaxSeqEntries> moves_;  // DeptDist[to][from] times the unit loads
  int moveCount_ = 0;
};

// The part of the evaluation that the layout display draws and prints: band values, rectangles
// (a department without a place keeping the one in `geom`), the adjacency flags, AdjScoreSum and
// LayoutScore, each as EvaluateLayout computes it; the centroids, distances and the other scores
// in `geom` and `out` are left as they were.
void EvaluateLayoutDrawing(const Problem& prob, const Building& bldg, const DeptScores& scores,
                           const Layout& layout, Geometry& geom, LayoutScores& out);

// The planner's display evaluation: EvaluateLayout of the current layout from the geometry last
// shown, into p.Geom and p.LScores.
void EvaluateCurrentLayout(Planner& p, EvaluationBounds bounds = EvaluationBounds::Compute);

// The table pass: every saved layout from entry 1 to SavedCount is loaded into the current
// layout and evaluated from the geometry of the one before (the first from the geometry last
// shown), and its four scores stored in the entry (the product movement 0 without product
// information). Each entry is announced to p.OnLayoutShown, when set, with ReviewEntry at its
// number, as the review shows it. Leaves the last entry in the current layout with its geometry
// and scores, as the review leaves them. REQUIRES: the department-score tables and the building
// size are those of the problem (the main menu's preparation).
void ScoreSavedLayouts(Planner& p);

}  // namespace mesa
