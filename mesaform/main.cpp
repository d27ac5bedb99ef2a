#include <cstdio>
int main() {
  std::fputs("mesaform: the planner is not built yet\n", stderr);
  return 1;
}
