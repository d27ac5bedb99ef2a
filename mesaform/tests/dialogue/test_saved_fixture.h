// Planners with saved layouts for the review, table and improvement tests, and a reader of the
// department numbers in a layout picture, so that a test can see which departments moved.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dialogue/saved_layouts.h"
#include "dialogue/display.h"
#include "core/layout.h"
#include "tests/core/test_layout_fixture.h"
#include "tests/dialogue/test_layout_transcript.h"

namespace mesa::testing {

// The first `width` characters of a frame row.
inline std::string Left(const Frame& f, int row, size_t width) {
  return f.rows.at(static_cast<size_t>(row)).substr(0, width);
}

// Six departments of area 100 (so that an exchange moves labels but no rectangle): 1 in A left,
// 2 in A right, 3 in B left, 4 in C left, 5 in E left, 6 in E right. Some pairs coded.
inline void SetSixEqual(Planner& p) {
  SetProblem(p, {100, 100, 100, 100, 100, 100},
             {{102, "A"}, {103, "E"}, {203, "I"}, {304, "A"}, {405, "X"}, {506, "E"}, {106, "O"}});
  PlaceDepartment(p, 1, 1, SideLeft);
  PlaceDepartment(p, 2, 1, SideRight);
  PlaceDepartment(p, 3, 2, SideLeft);
  PlaceDepartment(p, 4, 3, SideLeft);
  PlaceDepartment(p, 5, 5, SideLeft);
  PlaceDepartment(p, 6, 5, SideRight);
}

// A layout of its own for every k: department d in place (d + k) mod 18 of the 18 places, taken
// zone by zone, left before right. Layouts k and k + 18 are the same.
inline void PlaceRotated(Planner& p, int k) {
  ClearLayout(p, p.Current);
  for (int d = 1; d <= RoundIndex(p.Prob.DeptCount); ++d) {
    const int place = (d + k) % 18;
    PlaceDepartment(p, d, place / 2 + 1, place % 2 + 1);
  }
}

// The current layout saved `times` times (no screen output: the table has room).
inline void SaveCurrentTimes(Planner& p, int times) {
  TranscriptSession s("");
  for (int k = 0; k < times; ++k) SaveCurrentLayout(p, s.Scr());
}

inline bool SameLayout(const Layout& a, const Layout& b, int deptCount) {
  for (int z = 1; z <= ZoneCount; ++z) {
    if (a.ZoneLeft[z] != b.ZoneLeft[z] || a.ZoneRight[z] != b.ZoneRight[z] || a.ZoneArea[z] != b.ZoneArea[z])
      return false;
  }
  for (int d = 1; d <= deptCount; ++d) {
    if (a.DeptLoc[d] != b.DeptLoc[d]) return false;
  }
  return true;
}

// Where each department number stands inside the building outline (rows 2..19, from column
// 13; row 1 holds the header, columns 1..12 the score and the options).
inline std::map<int, std::pair<int, int>> LabelPositions(const Frame& f) {
  std::map<int, std::pair<int, int>> at;
  for (int row = 2; row <= 19; ++row) {
    const std::string& text = f.rows.at(static_cast<size_t>(row));
    for (size_t c = 12; c < text.size(); ++c) {
      if (!std::isdigit(static_cast<unsigned char>(text[c]))) continue;
      size_t end = c;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      at[std::stoi(text.substr(c, end - c))] = {row, static_cast<int>(c + 1)};
      c = end;
    }
  }
  return at;
}

// The departments whose label stands elsewhere than in `basis`.
inline std::set<int> MovedLabels(const Frame& basis, const Frame& f) {
  const auto before = LabelPositions(basis);
  const auto after = LabelPositions(f);
  std::set<int> moved;
  for (const auto& [d, pos] : before) {
    const auto it = after.find(d);
    if (it == after.end() || it->second != pos) moved.insert(d);
  }
  return moved;
}

// The picture of the current layout as the normal display shows it (the planner is left as is).
inline Frame PictureOf(const Planner& p) {
  Planner copy = p;
  TranscriptSession s("\n");
  s.Scr().SetGraphicsMode();
  copy.LScores.AdjScoreSum = 0;
  copy.ReviewMode = copy.ImproveMode = copy.TableMode = 0;
  ShowLayout(copy, s.Scr());
  return s.Frames().at(0);
}

// The frames that read an answer with row 1 starting with `header` ("LAYOUT ", "ITERATION ").
inline std::vector<Frame> FramesHeaded(const std::vector<Frame>& frames, const std::string& header) {
  std::vector<Frame> out;
  for (const Frame& f : frames) {
    if (f.header.rfind("=== frame ", 0) != 0) continue;
    if (f.rows.size() > 1 && f.rows[1].rfind(header, 0) == 0) out.push_back(f);
  }
  return out;
}

}  // namespace mesa::testing
