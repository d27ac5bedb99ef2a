/*
 * Swaps two departments of the current layout, but only once both typed numbers name existing
 * departments.
 */
#include "dialogue/manual_exchange.h"

#include <string>

#include "core/exchange.h"
#include "dialogue/asking.h"
#include "screen/screen.h"

namespace mesa {

void PromptExchange(Planner& p, Screen& scr, bool reviewing) {
  const int n = DeptCountOf(p.Prob);
  int first = 0;
  int second = 0;
  for (;;) {
    BlankAt(scr, 24, 1, 75);
    scr.Locate(24, 1);
    const auto [a, b] = scr.AskTwoNumbers("GIVE DEPT. NUMBERS FOR EXCHANGE, SEPARATED BY COMMA ", true, false);
    first = TypedIndexUpTo(a, n);
    second = TypedIndexUpTo(b, n);
    // Zero marks a refused number; one bad entry, such as 7 of 6 departments, asks for both again.
    if (first != 0 && second != 0) break;
    scr.Message("DEPARTMENT NUMBERS RUN FROM 1 TO " + std::to_string(n));
  }
  ExchangeDepartments(p.Prob, p.Current, first, second);
  scr.Cls();
  if (reviewing) p.LayoutChanged = 1;
}

}  // namespace mesa
