/*
 * Runs the in-place evaluation on geometry and scores that persist between calls, then copies out
 * four results, with LayoutScore serving as AdjScore.
 */
#include "core/table_figures.h"

#include "core/evaluate.h"

namespace mesa {

TableFigures TableFigureEvaluator::Evaluate(const Layout& layout) {
  EvaluateLayoutInPlace(prob_, bldg_, scores_, layout, geom_, scored_);
  TableFigures f;
  f.AdjScore = scored_.LayoutScore;
  f.RScore = scored_.RScore;
  f.RelDist = scored_.RelDistScore;
  f.ProdMove = prob_.ProdInfoSupplied != 0 ? scored_.TotalMove : 0;
  return f;
}

}  // namespace mesa
