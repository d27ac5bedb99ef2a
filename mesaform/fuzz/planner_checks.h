// Independent checks of the planner's invariants, shared by the fuzz targets and the dialogue
// soak: the problem tables (counts, total area, product sequences) and every layout record
// (places, location codes, zone areas). Each check returns "" when the data hold, otherwise a
// short sentence naming the first broken invariant.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "base/number_format.h"
#include "core/planner.h"

namespace mesa::checks {

inline bool IsFiniteWhole(float v) { return std::isfinite(v) && IsWhole(v); }

// The screen text of a figure that is not finite: NAN or INF as a word of its own (with a sign or a
// point beside it), "" when there is none. The screens' own words hold INF only inside INFO and
// INFORMATION; answers that would be shown as such a word are the caller's to avoid.
inline std::string NonFiniteFigure(const std::string& text) {
  const auto letter = [&text](std::size_t at) { return at < text.size() && text[at] >= 'A' && text[at] <= 'Z'; };
  for (const char* word : {"NAN", "INF"}) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
      if (!(at > 0 && letter(at - 1)) && !letter(at + 3)) return word;
  }
  return "";
}

inline std::string Num(float v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

// Counts inside their tables and the department areas finite. `menu`: the run stands at the main
// menu, where every entry dialogue has finished, so the total area and the product sequences must
// agree with the tables exactly.
inline std::string CheckProblem(const Problem& prob, bool menu) {
  if (!IsFiniteWhole(prob.DeptCount) || prob.DeptCount < 0 || prob.DeptCount > MaxDepts)
    return "DeptCount " + Num(prob.DeptCount) + " outside 0..18";
  if (!IsFiniteWhole(prob.ProdCount) || prob.ProdCount < 0 || prob.ProdCount > MaxProducts)
    return "ProdCount " + Num(prob.ProdCount) + " outside 0..14";
  if (!IsFiniteWhole(prob.SeqTotal) || prob.SeqTotal < 0 || prob.SeqTotal > MaxSeqEntries)
    return "SeqTotal " + Num(prob.SeqTotal) + " outside 0..200";
  const int n = static_cast<int>(prob.DeptCount);
  for (int i = 1; i <= n; ++i)
    if (!std::isfinite(prob.DeptArea[i])) return "area of department " + std::to_string(i) + " not finite";
  if (!menu) return "";

  float total = 0;
  for (int i = 1; i <= n; ++i) total += prob.DeptArea[i];
  if (total != prob.TotalArea && !(std::isnan(total) && std::isnan(prob.TotalArea)))
    return "TotalArea " + Num(prob.TotalArea) + " is not the sum of the areas " + Num(total);

  const int prods = static_cast<int>(prob.ProdCount);
  // A yes to the product question followed by no products leaves the flag at 1, as entry sets it.
  if ((prob.ProdInfoSupplied != 0 && prob.ProdInfoSupplied != 1) || (prods > 0 && prob.ProdInfoSupplied != 1))
    return "ProdInfoSupplied " + Num(prob.ProdInfoSupplied) + " with " + std::to_string(prods) + " products";
  float next = 1;
  for (int q = 1; q <= prods; ++q) {
    if (prob.ProdSeqStart[q] != next)
      return "sequence start of product " + std::to_string(q) + " is " + Num(prob.ProdSeqStart[q]) +
             ", not " + Num(next);
    if (!IsFiniteWhole(prob.ProdSeqLen[q]) || prob.ProdSeqLen[q] < 0)
      return "sequence length of product " + std::to_string(q) + " is " + Num(prob.ProdSeqLen[q]);
    next += prob.ProdSeqLen[q];
  }
  if (prods > 0 && prob.SeqTotal != next - 1)
    return "SeqTotal " + Num(prob.SeqTotal) + " is not the sum of the sequence lengths " + Num(next - 1);
  const int total_entries = static_cast<int>(prob.SeqTotal);
  for (int k = 1; k <= (prods > 0 ? total_entries : 0); ++k) {
    const float d = prob.SeqDept[k];
    if (!IsFiniteWhole(d) || d < 1 || d > prob.DeptCount)
      return "sequence entry " + std::to_string(k) + " is " + Num(d) + ", not a department";
  }
  return "";
}

// A place holds at most one department, a department is in at most one place, DeptLoc agrees
// with the places, and each zone's area is the sum of its departments' areas up to float rounding.
// `deptCount` departments are checked (a layout never refers to one beyond them).
inline std::string CheckLayout(const Problem& prob, const Layout& lay, int deptCount) {
  Table<int, MaxDepts> seen{};
  double scale = 0;  // magnitude of the areas that the zone sums are compared with
  for (int i = 1; i <= deptCount; ++i) scale += std::fabs(static_cast<double>(prob.DeptArea[i]));
  for (int z = 1; z <= ZoneCount; ++z) {
    double area = 0;
    for (int side = 1; side <= 2; ++side) {
      const float v = side == 1 ? lay.ZoneLeft[z] : lay.ZoneRight[z];
      const std::string place = "zone " + std::to_string(z) + (side == 1 ? " left" : " right");
      if (!IsFiniteWhole(v) || v < 0 || v > static_cast<float>(deptCount))
        return place + " holds " + Num(v) + ", not a department of " + std::to_string(deptCount);
      const int d = static_cast<int>(v);
      if (d == 0) continue;
      if (seen[d] != 0) return "department " + std::to_string(d) + " is in two places";
      seen[d] = 100 * z + side;
      if (lay.DeptLoc[d] != static_cast<float>(100 * z + side))
        return place + " holds department " + std::to_string(d) + " whose DeptLoc is " + Num(lay.DeptLoc[d]);
      area += prob.DeptArea[d];
    }
    const double tolerance = 1e-5 * scale + 1e-30;
    if (!(std::fabs(static_cast<double>(lay.ZoneArea[z]) - area) <= tolerance))
      return "zone " + std::to_string(z) + " area " + Num(lay.ZoneArea[z]) + " is not the sum " +
             Num(static_cast<float>(area)) + " of its departments";
  }
  for (int d = 1; d <= deptCount; ++d) {
    if (lay.DeptLoc[d] == 0) continue;
    if (seen[d] == 0 || lay.DeptLoc[d] != static_cast<float>(seen[d]))
      return "DeptLoc of department " + std::to_string(d) + " is " + Num(lay.DeptLoc[d]) +
             " but no such place holds it";
  }
  return "";
}

// The whole planner: the problem, the current and fixed layouts and every saved layout.
inline std::string CheckPlanner(const Planner& p, bool menu) {
  if (std::string e = CheckProblem(p.Prob, menu); !e.empty()) return e;
  const int n = static_cast<int>(p.Prob.DeptCount);
  if (std::string e = CheckLayout(p.Prob, p.Current, n); !e.empty()) return "current layout: " + e;
  if (std::string e = CheckLayout(p.Prob, p.Fixed, n); !e.empty()) return "fixed layout: " + e;
  if (!IsFiniteWhole(p.SavedCount) || p.SavedCount < 0 || p.SavedCount > MaxSaved)
    return "SavedCount " + Num(p.SavedCount) + " outside 0..20";
  for (int l = 1; l <= static_cast<int>(p.SavedCount); ++l)
    if (std::string e = CheckLayout(p.Prob, p.Saved[l].Place, n); !e.empty())
      return "saved layout " + std::to_string(l) + ": " + e;
  return "";
}

}  // namespace mesa::checks
