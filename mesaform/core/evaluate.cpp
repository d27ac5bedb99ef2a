/*
 * Scores layouts by turning slots into rectangles, rectangles into adjacency and distances, and
 * distances into weighted sums and bounds. LayoutEvaluator flattens the chart and the product
 * sequences into arrays once, and each evaluation then only walks those arrays. The geometry
 * passed in is both input and output: whatever a layout does not place keeps its earlier
 * rectangle, so results depend on the order in which layouts are evaluated. The free functions
 * wrap the evaluator for a single layout, for the planner's own state and for the saved table.
 */
#include "core/evaluate.h"

#include <algorithm>

#include "core/dept_scores.h"
#include "core/geometry.h"
#include "core/product_data.h"
#include "core/saved_table.h"
#include "core/scoring.h"

namespace mesa {

namespace {

bool ValidDept(int d) { return d >= 1 && d <= MaxDepts; }

}  // namespace

// Scores and unit loads are copied into the arrays here, while prob_, bldg_ and scores_ stay
// references. A change to the problem therefore needs a new evaluator, or the copied weights and
// the referenced data would disagree.
LayoutEvaluator::LayoutEvaluator(const Problem& prob, const Building& bldg, const DeptScores& scores)
    : prob_(prob), bldg_(bldg), scores_(scores), n_(DeptCountOf(prob)) {
  // The coded pairs decoded once, in the order the adjacency score adds them.
  ForEachCodedPair(scores, [&](int a, int b, int k) {
    coded_[codedCount_++] = CodedPair{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), prob.CodeScore[k]};
  });
  // Every term of the rel-dist score, zero weights included, so that the sum keeps its order.
  for (int i = 1; i <= n_; ++i)
    for (int j = i; j <= n_; ++j)
      relTerms_[relCount_++] = WeightedCell{static_cast<std::uint8_t>(j), static_cast<std::uint8_t>(i), scores.PairScore[j][i]};
  // The moves of every product's sequence, in product and sequence order.
  const int products = std::min(RoundIndex(prob.ProdCount), MaxProducts);
  for (int prod = 1; prod <= products; ++prod) {
    ForEachSequenceMove(prob, prod, [&](int from, int to) {
      // The return leaves only the lambda: the walk goes on, but moves beyond the array's capacity
      // are not added.
      if (moveCount_ == MaxSeqEntries) return;
      moves_[moveCount_++] = WeightedCell{static_cast<std::uint8_t>(to), static_cast<std::uint8_t>(from), prob.ProdUnitLoads[prod]};
    });
  }
}

void LayoutEvaluator::Evaluate(const Layout& layout, Geometry& g, LayoutScores& ls, EvaluationBounds bounds) const {
  ls = LayoutScores{};

  // Geometry: band values, then each placed department's rectangle from its band's left side.
  ComputeBandValues(prob_, bldg_, layout, g);
  for (int band = 1; band <= 3; ++band) {
    // No rectangle is computed in a band without area, so a department slotted there keeps the one
    // already in g. Otherwise band 2, for example, covers zones 4 to 6.
    if (g.BandArea[band] == 0) continue;
    float x = FrameLeftPix;
    for (int zone = 3 * band - 2; zone <= 3 * band; ++zone) {
      for (int side = SideLeft; side <= SideRight; ++side) {
        const int d = RoundIndex(PlaceSlot(layout, zone, side));
        if (!ValidDept(d)) continue;
        ComputeDeptRect(prob_, bldg_, band, d, x, g);
      }
    }
  }

  // Adjacency score.
  float adj = 0;
  for (int m = 0; m < codedCount_; ++m) {
    const CodedPair& c = coded_[m];
    const float f = IsAdjacent(g, c.A, c.B);
    adj = c.Score * f + adj;
    ls.Adjacent[c.A][c.B] = f;
  }
  ls.AdjScoreSum = adj;
  // ComputeDeptScoreTables replaces a best score of 0 by 0.001, so with its tables filled this
  // never divides by zero.
  ls.LayoutScore = adj / scores_.AdjScoreMax;

  // Centroids and distances.
  for (int d = 1; d <= n_; ++d)
    g.DeptCentroidX[d] = ((g.DeptPixX1[d] + g.DeptPixX2[d]) * 0.5f - FrameLeftPix) * bldg_.BuildingLength / bldg_.FramePixW;
  int len = 0;
  for (int i = 1; i <= n_; ++i) {
    for (int j = i; j <= n_; ++j) {
      const float d = CentroidDistance(g, i, j);
      g.DeptDist[i][j] = d;
      g.DeptDist[j][i] = d;
      // Only distances between different departments are listed, from index 1 on: 4 departments
      // give 6 entries, while the matrix also gets its diagonal.
      if (j != i) ls.DistList[++len] = d;
    }
  }
  ls.DistListLen = len;

  // The rel-dist score and the product movement, each summed in its own order; run side by side
  // because each sum waits on its previous addition, and two chains of them overlap.
  float rel = 0;
  float total = 0;
  const int moves = prob_.ProdInfoSupplied != 0 ? moveCount_ : 0;
  const auto relTerm = [&](int m) {
    rel = g.DeptDist[relTerms_[m].Row][relTerms_[m].Col] * relTerms_[m].Weight + rel;
  };
  const auto moveTerm = [&](int m) {
    const float move = moves_[m].Weight * g.DeptDist[moves_[m].Row][moves_[m].Col];
    total = total + move;
  };
  // The shared part runs interleaved and the longer list finishes alone. With 4 departments there
  // are 10 rel-dist terms; against 25 moves, 10 rounds do both and 15 moves follow. Neither sum
  // changes its own order of additions.
  const int both = std::min(relCount_, moves);
  for (int m = 0; m < both; ++m) {
    relTerm(m);
    moveTerm(m);
  }
  for (int m = both; m < relCount_; ++m) relTerm(m);
  for (int m = both; m < moves; ++m) moveTerm(m);
  ls.RelDistScore = rel;
  if (prob_.ProdInfoSupplied != 0) ls.TotalMove = total;

  // The bounds come first because the R. score is worked out from them. When skipped, they keep
  // the 0 set by the reset at the top.
  if (bounds == EvaluationBounds::Compute) {
    ComputeBounds(prob_, scores_, ls);
    ComputeRScore(ls);
  }
}

// Builds the evaluator's arrays anew on each call, so a loop over many layouts of one problem
// should hold a LayoutEvaluator instead.
void EvaluateLayoutInPlace(const Problem& prob, const Building& bldg, const DeptScores& scores,
                           const Layout& layout, Geometry& g, LayoutScores& ls, EvaluationBounds bounds) {
  LayoutEvaluator(prob, bldg, scores).Evaluate(layout, g, ls, bounds);
}

void EvaluateLayout(const Problem& prob, const Building& bldg, const DeptScores& scores, const Layout& layout,
                    const Geometry& previous, LayoutEvaluation& out, EvaluationBounds bounds) {
  // When the caller passes out.Geom itself as the previous geometry, it already holds the right
  // starting values and the copy is skipped.
  if (&out.Geom != &previous) out.Geom = previous;
  EvaluateLayoutInPlace(prob, bldg, scores, layout, out.Geom, out.Scores, bounds);
}

LayoutEvaluation EvaluateLayout(const Problem& prob, const Building& bldg, const DeptScores& scores,
                                const Layout& layout, const Geometry& previous) {
  LayoutEvaluation out;
  EvaluateLayout(prob, bldg, scores, layout, previous, out);
  return out;
}

// Unlike Evaluate, this does not reset all of out, so scores it does not compute stay from an
// earlier evaluation.
void EvaluateLayoutDrawing(const Problem& prob, const Building& bldg, const DeptScores& scores,
                           const Layout& layout, Geometry& geom, LayoutScores& out) {
  ComputeLayoutGeometry(prob, bldg, layout, geom);
  out.AdjScoreSum = 0;
  ScoreLayout(prob, scores, geom, out);
}

void EvaluateCurrentLayout(Planner& p, EvaluationBounds bounds) {
  EvaluateLayoutInPlace(p.Prob, p.Bldg, p.Scores, p.Current, p.Geom, p.LScores, bounds);
}

void ScoreSavedLayouts(Planner& p) {
  // One evaluator serves all entries, so nothing run inside the loop, the OnLayoutShown callback
  // included, may change the problem, the building or the department scores.
  const LayoutEvaluator evaluator(p.Prob, p.Bldg, p.Scores);
  const int count = SavedCountOf(p);
  for (int entry = 1; entry <= count; ++entry) {
    LoadSavedLayout(p, entry);
    p.ReviewEntry = static_cast<float>(entry);
    evaluator.Evaluate(p.Current, p.Geom, p.LScores);
    // The callback runs before the entry's scores are stored: it finds the new figures in
    // p.LScores, while p.Saved still holds the old ones.
    if (p.OnLayoutShown) p.OnLayoutShown(p);
    SavedLayout& s = p.Saved[entry];
    s.SavedAdjScore = p.LScores.LayoutScore;
    s.SavedRScore = p.LScores.RScore;
    s.SavedRelDist = p.LScores.RelDistScore;
    s.SavedProdMove = p.LScores.TotalMove;
  }
}

}  // namespace mesa
