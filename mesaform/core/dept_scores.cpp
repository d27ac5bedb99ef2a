#include "core/dept_scores.h"

namespace mesa {

void ComputeDeptScoreTables(const Problem& prob, DeptScores& s) {
  const int n = DeptCountOf(prob);
  for (auto& row : s.PairScore) row.fill(0);
  s.CodeCount.fill(0);
  s.DeptScore.fill(0);

  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      const std::string& cell = prob.RelCode[i][j];
      for (int k = 1; k <= CodeKinds; ++k) {
        if (cell != prob.CodeLetter[k]) continue;
        s.PairScore[i][j] = prob.CodeScore[k];
        s.PairScore[j][i] = prob.CodeScore[k];
        s.CodeCount[k] += 1;
        s.CodePairs[k][RoundIndex(s.CodeCount[k])] = static_cast<float>(100 * i + j);
        break;
      }
    }
  }

  // Grouped by code in the order A, E, I, O, U, X.
  s.PairScoreListLen = 0;
  for (int k = 1; k <= CodeKinds; ++k) {
    const int count = RoundIndex(s.CodeCount[k]);
    for (int c = 0; c < count; ++c) s.PairScoreList[++s.PairScoreListLen] = prob.CodeScore[k];
  }

  // Only codes that reward closeness add to the best attainable adjacency score; the small
  // floor keeps the ratio of a layout score to it finite when no code does.
  s.AdjScoreMax = 0;
  for (int k = 1; k <= CodeKinds; ++k)
    if (prob.CodeScore[k] > 0) s.AdjScoreMax = s.CodeCount[k] * prob.CodeScore[k] + s.AdjScoreMax;
  if (s.AdjScoreMax == 0) s.AdjScoreMax = 0.001f;

  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) s.DeptScore[i] = s.DeptScore[i] + s.PairScore[j][i];
}

}  // namespace mesa
