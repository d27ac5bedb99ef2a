#include "dialogue/dept_list.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "screen/screen.h"

namespace mesa {

void PrintDeptList(const Planner& p, Screen& scr) {
  const int n = DeptCountOf(p.Prob);
  for (int i = 1; i <= n; ++i) {
    scr.PrintNumber(static_cast<float>(i), false);
    scr.Print(" ", false);
    // The next entry starts at column 15 * (i mod 5); the fifth of a line may run to column 80.
    const int nextCol = i % 5 == 0 ? TextCols + 1 : 15 * (i % 5);
    const int room = std::max(0, nextCol - scr.Col());
    const std::string& name = p.Prob.DeptName[i];
    scr.Print(std::string_view(name).substr(0, static_cast<size_t>(room)), false);
    scr.Tab(15 * (i % 5));
  }
}

}  // namespace mesa
