// The four figures of the table of saved layouts for one layout, as EvaluateLayout gives them to
// the table: the layout search reports and saves only what this gives.
#pragma once

#include "core/layout_search.h"
#include "core/planner.h"

namespace mesa {

class TableFigureEvaluator {
 public:
  // REQUIRES: `scores` computed from `prob`; the building's size set. The three are kept by
  // reference and must outlive the evaluator.
  TableFigureEvaluator(const Problem& prob, const Building& bldg, const DeptScores& scores)
      : prob_(prob), bldg_(bldg), scores_(scores) {}

  // The figures of `layout`, evaluated from the geometry of the layout evaluated before, as the
  // table pass evaluates each entry (a department without a place keeps its rectangle there).
  // Without product information the product movement is 0, as the table shows it.
  TableFigures Evaluate(const Layout& layout);

 private:
  const Problem& prob_;
  const Building& bldg_;
  const DeptScores& scores_;
  Geometry geom_{};
  LayoutScores scored_{};
};

}  // namespace mesa
