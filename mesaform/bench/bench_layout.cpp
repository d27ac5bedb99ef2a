// Speed of the layout core: geometry and every score of a full 18-department layout, and one
// whole layout frame (drawing, scoring, the transcript frame written and the reply read).
#include <benchmark/benchmark.h>

#include <cmath>
#include <istream>
#include <ostream>
#include <streambuf>

#include "layout/dept_scores.h"
#include "layout/display.h"
#include "layout/geometry.h"
#include "layout/layout.h"
#include "layout/scoring.h"
#include "screen/front_ends.h"
#include "screen/screen.h"

namespace mesa {
namespace {

// 18 departments of varied areas in all 18 places, every pair coded, shape 1.
void SetFullProblem(Planner& p) {
  ResetPlanner(p);
  Problem& prob = p.Prob;
  prob.DeptCount = MaxDepts;
  static const char* const codes[] = {"A", "E", "I", "O", "U", "X"};
  for (int i = 1; i <= MaxDepts; ++i) {
    prob.DeptArea[i] = static_cast<float>(40 + (i * 37) % 90);
    prob.DeptName[i] = "DEPT" + std::to_string(i);
    for (int j = i + 1; j <= MaxDepts; ++j) prob.RelCode[i][j] = codes[(i * 7 + j * 3) % 6];
  }
  RecomputeTotalArea(prob);
  Building& b = p.Bldg;
  b.LWShape = 1;
  b.LWRatio = 1.35f;
  b.FramePixW = 450;
  b.FramePixH = 150;
  b.BuildingWidth = std::sqrt(prob.TotalArea / b.LWRatio);
  b.BuildingLength = b.LWRatio * b.BuildingWidth;
  ComputeDeptScoreTables(prob, p.Scores);
  for (int d = 1; d <= MaxDepts; ++d) PlaceDepartment(p, d, (d + 1) / 2, d % 2 == 1 ? SideLeft : SideRight);
}

void BM_GeometryAndScores(benchmark::State& state) {
  Planner p;
  SetFullProblem(p);
  for (auto _ : state) {
    p.LScores.AdjScoreSum = 0;
    ComputeLayoutGeometry(p);
    ScoreLayout(p);
    ComputeCentroidX(p);
    ComputeDistances(p);
    ComputeRelDistScore(p);
    ComputeBounds(p);
    ComputeRScore(p);
    benchmark::DoNotOptimize(p.LScores.RScore);
    benchmark::DoNotOptimize(p.LScores.LayoutScore);
  }
}
BENCHMARK(BM_GeometryAndScores);

// Answers that never run out, and output that goes nowhere.
class EndlessReturns : public std::streambuf {
 protected:
  int_type underflow() override {
    setg(&ch_, &ch_, &ch_ + 1);
    return traits_type::to_int_type(ch_);
  }

 private:
  char ch_ = '\n';
};

class Discard : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void BM_ShowLayoutFrame(benchmark::State& state) {
  Planner p;
  SetFullProblem(p);
  EndlessReturns inBuf;
  Discard outBuf;
  std::istream in(&inBuf);
  std::ostream out(&outBuf);
  Screen scr(MakeTranscriptFrontEnd(in, out));
  for (auto _ : state) {
    scr.Cls();
    scr.SetGraphicsMode();
    p.LScores.AdjScoreSum = 0;
    benchmark::DoNotOptimize(ShowLayout(p, scr));
  }
}
BENCHMARK(BM_ShowLayoutFrame);

}  // namespace
}  // namespace mesa

BENCHMARK_MAIN();
