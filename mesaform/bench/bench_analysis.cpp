// Speed of the analysis chain on the largest problem: 18 departments in all 18 places, every pair
// coded, 14 products sharing the 200 sequence entries. Normal mode writes four transcript frames
// (centroids, adjacencies, distance matrix, product flow) and reads an answer at each; the table
// pass runs the same computations without a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>

#include "layout/analysis.h"
#include "layout/dept_scores.h"
#include "layout/display.h"
#include "layout/layout.h"
#include "problem/product_data.h"
#include "screen/front_ends.h"
#include "screen/screen.h"

namespace mesa {
namespace {

void SetLargestProblem(Planner& p) {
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

  // 14 products: 4 of 15 entries and 10 of 14, 200 in all.
  int entry = 0;
  for (int k = 1; k <= MaxProducts; ++k) {
    AppendProduct(prob, k, "P" + std::to_string(k), static_cast<float>(5 * k + 3));
    const int len = k <= 4 ? 15 : 14;
    for (int s = 0; s < len; ++s, ++entry) AppendSeqDept(prob, k, static_cast<float>(1 + (entry * 7 + k) % MaxDepts));
    prob.ProdCount = static_cast<float>(k);
  }
  prob.ProdInfoSupplied = 1;
}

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

void RunChain(benchmark::State& state, bool tablePass) {
  Planner p;
  SetLargestProblem(p);
  if (RoundIndex(p.Prob.SeqTotal) != MaxSeqEntries) state.SkipWithError("the problem does not fill the sequence table");
  if (tablePass) {
    p.SavedCount = 1;
    p.TableMode = 1;
    p.ReviewMode = 1;
    p.ReviewEntry = 1;
  }
  EndlessReturns inBuf;
  Discard outBuf;
  std::istream in(&inBuf);
  std::ostream out(&outBuf);
  Screen scr(MakeTranscriptFrontEnd(in, out));
  scr.Cls();
  scr.SetGraphicsMode();
  p.LScores.AdjScoreSum = 0;
  DrawLayout(p, scr);
  for (auto _ : state) {
    AnalysisChain(p, scr);
    benchmark::DoNotOptimize(p.LScores.TotalMove);
    benchmark::DoNotOptimize(p.LScores.RScore);
  }
}

void BM_AnalysisChainTranscript(benchmark::State& state) { RunChain(state, false); }
BENCHMARK(BM_AnalysisChainTranscript);

void BM_AnalysisChainTablePass(benchmark::State& state) { RunChain(state, true); }
BENCHMARK(BM_AnalysisChainTablePass);

}  // namespace
}  // namespace mesa
