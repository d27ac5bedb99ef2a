// Speed of the table of saved layouts: the table pass over a full table (20 layouts of 18
// departments, products supplied), each entry drawn, scored and run through the analysis chain,
// then the table screen and its question, on the transcript front end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>

#include "improve/random_layout.h"
#include "improve/saved_layouts.h"
#include "layout/dept_scores.h"
#include "layout/layout.h"
#include "problem/product_data.h"
#include "screen/front_ends.h"
#include "screen/screen.h"

namespace mesa {
namespace {

// 18 departments of varied areas, every pair coded, shape 1, 14 products of 8 operations each,
// and 20 saved random layouts.
void SetFullTable(Planner& p) {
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
  for (int k = 1; k <= MaxProducts; ++k) {
    AppendProduct(prob, k, "PROD" + std::to_string(k), static_cast<float>(5 * k));
    for (int step = 0; step < 8; ++step) AppendSeqDept(prob, k, static_cast<float>((k * 5 + step * 7) % MaxDepts + 1));
    prob.ProdCount = static_cast<float>(k);
  }
  prob.ProdInfoSupplied = 1;
  Building& b = p.Bldg;
  b.LWShape = 1;
  b.LWRatio = 1.35f;
  b.FramePixW = 450;
  b.FramePixH = 150;
  b.BuildingWidth = std::sqrt(prob.TotalArea / b.LWRatio);
  b.BuildingLength = b.LWRatio * b.BuildingWidth;
  ComputeDeptScoreTables(prob, p.Scores);
  for (int k = 1; k <= MaxSaved; ++k) {
    ClearLayout(p, p.Current);
    PlaceRemainingAtRandom(p);
    p.Saved[k].Place = p.Current;
  }
  p.SavedCount = MaxSaved;
}

// Answers that never run out (RET: no deletion), and output that goes nowhere.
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

void BM_SavedLayoutTable(benchmark::State& state) {
  Planner p;
  SetFullTable(p);
  EndlessReturns inBuf;
  Discard outBuf;
  std::istream in(&inBuf);
  std::ostream out(&outBuf);
  Screen scr(MakeTranscriptFrontEnd(in, out));
  for (auto _ : state) {
    p.TableMode = 0;
    ShowSavedLayoutTable(p, scr);
    benchmark::DoNotOptimize(p.Saved[MaxSaved].SavedProdMove);
  }
  if (p.Saved[MaxSaved].SavedProdMove == 0) state.SkipWithError("the pass stored no product movement");
}
BENCHMARK(BM_SavedLayoutTable)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mesa
