#include "core/evaluate.h"

#include "core/geometry.h"
#include "core/saved_table.h"
#include "core/scoring.h"

namespace mesa {

void EvaluateLayoutInPlace(const Problem& prob, const Building& bldg, const DeptScores& scores,
                           const Layout& layout, Geometry& g, LayoutScores& ls, EvaluationBounds bounds) {
  ls = LayoutScores{};
  ComputeLayoutGeometry(prob, bldg, layout, g);
  ScoreLayout(prob, scores, g, ls);
  ComputeCentroidX(prob, bldg, g);
  ComputeDistances(prob, g, ls);
  ComputeRelDistScore(prob, scores, g, ls);
  if (bounds == EvaluationBounds::Compute) {
    ComputeBounds(prob, scores, ls);
    ComputeRScore(ls);
  }
  if (prob.ProdInfoSupplied != 0) ComputeTotalMove(prob, g, ls);
}

void EvaluateLayout(const Problem& prob, const Building& bldg, const DeptScores& scores, const Layout& layout,
                    const Geometry& previous, LayoutEvaluation& out, EvaluationBounds bounds) {
  if (&out.Geom != &previous) out.Geom = previous;
  EvaluateLayoutInPlace(prob, bldg, scores, layout, out.Geom, out.Scores, bounds);
}

LayoutEvaluation EvaluateLayout(const Problem& prob, const Building& bldg, const DeptScores& scores,
                                const Layout& layout, const Geometry& previous) {
  LayoutEvaluation out;
  EvaluateLayout(prob, bldg, scores, layout, previous, out);
  return out;
}

void EvaluateCurrentLayout(Planner& p) {
  EvaluateLayoutInPlace(p.Prob, p.Bldg, p.Scores, p.Current, p.Geom, p.LScores);
}

void ScoreSavedLayouts(Planner& p) {
  const int count = SavedCountOf(p);
  for (int entry = 1; entry <= count; ++entry) {
    LoadSavedLayout(p, entry);
    p.ReviewEntry = static_cast<float>(entry);
    EvaluateCurrentLayout(p);
    if (p.OnLayoutShown) p.OnLayoutShown(p);
    SavedLayout& s = p.Saved[entry];
    s.SavedAdjScore = p.LScores.LayoutScore;
    s.SavedRScore = p.LScores.RScore;
    s.SavedRelDist = p.LScores.RelDistScore;
    s.SavedProdMove = p.LScores.TotalMove;
  }
}

}  // namespace mesa
