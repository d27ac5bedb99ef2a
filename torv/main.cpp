#include <cstdio>
int main() {
  std::fputs("torv: not built yet\n", stderr);
  return 1;
}
