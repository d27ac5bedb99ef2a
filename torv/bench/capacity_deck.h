// The deck at every capacity limit of the model, written in the fixed columns of the records:
// every report section switched on, 49 workstations of 2 to 6 servers, 80 product types of 60
// operations each, 245 items. The benchmarks of whole runs read it.
#pragma once

#include <cstdio>
#include <string>

namespace torv_bench {

// 49 workstations of 2 to 6 servers, 80 product types of 60 operations, 245 items.
inline std::string CapacityDeck() {
  std::string deck = "Deck at the capacity limits\n0031\n   49  245   80\n";
  char line[96];
  std::snprintf(line, sizeof line, "%-5s%5d%10.3f%10.3f\n", "AGV", 2, 0.08, 0.0);
  deck += line;
  for (int j = 1; j <= 49; ++j) {
    std::snprintf(line, sizeof line, "W%-4d%5d\n", j, 2 + (j * 7) % 5);
    deck += line;
  }
  for (int k = 1; k <= 80; ++k) {
    std::snprintf(line, sizeof line, "P%-4d%5d%10.5f%10.2f\n", k, 60, 1.0 / 80, 10.0 + k);
    deck += line;
    for (int o = 1; o <= 60; ++o) {
      std::snprintf(line, sizeof line, "%5d%10.3f%10.3f\n", 1 + (k * 31 + o * 17) % 49,
                    0.5 + ((k * 7 + o * 11) % 40) / 4.0, o % 9 == 0 ? 0.5 : 1.0);
      deck += line;
    }
  }
  return deck;
}

}  // namespace torv_bench
