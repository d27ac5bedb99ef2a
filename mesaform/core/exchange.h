// Pairwise exchange: two departments trading places in a layout, and the exchanges of the
// improvement algorithm in the order it shows them.
#pragma once

#include <array>

#include "core/planner.h"

namespace mesa {

// Exchanges the places of departments `first` and `second` in `l`: slots, location codes and zone
// areas. A department without a place counts as standing in "no place", so that exchanging it
// with a placed one moves it into that place and leaves the other without one. Exchanging a
// department with itself changes nothing. REQUIRES: 1 <= first, second <= MaxDepts.
void ExchangeDepartments(const Problem& prob, Layout& l, int first, int second);

// The exchanges of the improvement: every pair (First, Second) with First < Second of departments
// 1..DeptCount, neither fixed, First ascending, then Second. Pairs[1..Count], index 0 unused.
struct ExchangePair {
  int First = 0;
  int Second = 0;
};
struct ExchangeList {
  std::array<ExchangePair, MaxPairs + 1> Pairs{};
  int Count = 0;
};
ExchangeList ExchangeOrder(const Problem& prob, const Table<float, MaxDepts>& deptFixed);

}  // namespace mesa
