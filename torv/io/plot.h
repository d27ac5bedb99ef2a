// The picture of a run: the production rate and the average time in system against the number of
// items n = 1..N+5, as plain SVG with the asymptotic rate, the bottleneck station and the deck's
// N marked; and how many items it takes to come within a given share of the asymptotic rate.
#pragma once

#include <cstdint>
#include <string>

#include "core/model.h"
#include "core/results.h"

namespace torv {

// The smallest n in 1..f.CurveLength whose production rate is at least percent % of the
// asymptotic rate; 0 when none is.
int32_t SmallestItemsReaching(const RunFigures& f, int32_t percent);

// One console line saying that n, or that none of 1..N+5 reaches the share.
std::string RateReachLine(const RunFigures& f, int32_t percent);

// As above, but when no n of the run's 1..N+5 reaches the share, the network is solved again up to
// the largest population the model holds and the line names the n found there (or says that none
// up to that limit reaches it).
std::string RateReachLine(const Model& m, const RunFigures& f, int32_t percent);

// A complete SVG document (two panels sharing the n axis), RunPlotHeight high, ending with a line
// feed.
inline constexpr int32_t RunPlotHeight = 680;
std::string PlotSvg(const Model& m, const RunFigures& f);

}  // namespace torv
