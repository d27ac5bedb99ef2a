// The problems the benchmarks run on, and the streams of a transcript front end that answers RET
// for ever and throws its output away. Every benchmark file builds its planner from these, so the
// same name always means the same problem.
#pragma once

#include <cmath>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>

#include "core/random_layout.h"
#include "core/dept_scores.h"
#include "core/layout.h"
#include "core/product_data.h"
#include "screen/front_ends.h"
#include "screen/screen.h"

namespace mesa::bench {

// 18 departments of varied areas named prefix + number, every pair coded; the total area follows.
inline void SetAllDepartments(Problem& prob, const std::string& namePrefix) {
  prob.DeptCount = MaxDepts;
  static const char* const codes[] = {"A", "E", "I", "O", "U", "X"};
  for (int i = 1; i <= MaxDepts; ++i) {
    prob.DeptArea[i] = static_cast<float>(40 + (i * 37) % 90);
    prob.DeptName[i] = namePrefix + std::to_string(i);
    for (int j = i + 1; j <= MaxDepts; ++j) prob.RelCode[i][j] = codes[(i * 7 + j * 3) % 6];
  }
  RecomputeTotalArea(prob);
}

// Shape 1 (length 1.35 times the width) sized to the total area, and the score tables of the codes.
inline void SetShapeOne(Planner& p) {
  Building& b = p.Bldg;
  b.LWShape = 1;
  b.LWRatio = 1.35f;
  b.FramePixW = 450;
  b.FramePixH = 150;
  b.BuildingWidth = std::sqrt(p.Prob.TotalArea / b.LWRatio);
  b.BuildingLength = b.LWRatio * b.BuildingWidth;
  ComputeDeptScoreTables(p.Prob, p.Scores);
}

// 14 products PROD1..PROD14 of 8 operations each, loads 5 per product number.
inline void AddEightStepProducts(Problem& prob) {
  for (int k = 1; k <= MaxProducts; ++k) {
    AppendProduct(prob, k, "PROD" + std::to_string(k), static_cast<float>(5 * k));
    for (int step = 0; step < 8; ++step) AppendSeqDept(prob, k, static_cast<float>((k * 5 + step * 7) % MaxDepts + 1));
    prob.ProdCount = static_cast<float>(k);
  }
  prob.ProdInfoSupplied = 1;
}

// All 18 departments of SetAllDepartments in all 18 places, two to a zone, left then right; shape 1.
inline void SetFullProblem(Planner& p) {
  ResetPlanner(p);
  SetAllDepartments(p.Prob, "DEPT");
  SetShapeOne(p);
  for (int d = 1; d <= MaxDepts; ++d) PlaceDepartment(p, d, (d + 1) / 2, d % 2 == 1 ? SideLeft : SideRight);
}

// The full problem of the layout benchmarks with products added after the placement.
inline void SetLargestProblem(Planner& p) {
  bench::SetFullProblem(p);
  Problem& prob = p.Prob;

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

// The departments named namePrefix + number, the eight-step products, shape 1, and 20 saved random
// layouts; the current layout is the last one saved.
inline void SetFullTable(Planner& p, const std::string& namePrefix) {
  ResetPlanner(p);
  SetAllDepartments(p.Prob, namePrefix);
  AddEightStepProducts(p.Prob);
  SetShapeOne(p);
  for (int k = 1; k <= MaxSaved; ++k) {
    ClearLayout(p, p.Current);
    PlaceRemainingAtRandom(p);
    p.Saved[k].Place = p.Current;
  }
  p.SavedCount = MaxSaved;
}

// Answers that never run out (each one RET).
class EndlessReturns : public std::streambuf {
 protected:
  int_type underflow() override {
    setg(&ch_, &ch_, &ch_ + 1);
    return traits_type::to_int_type(ch_);
  }

 private:
  char ch_ = '\n';
};

// Takes what is written and keeps nothing.
class Discard : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A screen on the transcript front end fed by EndlessReturns and writing into Discard.
struct NowhereScreen {
  EndlessReturns inBuf;
  Discard outBuf;
  std::istream in{&inBuf};
  std::ostream out{&outBuf};
  Screen scr{MakeTranscriptFrontEnd(in, out)};
};

}  // namespace mesa::bench
