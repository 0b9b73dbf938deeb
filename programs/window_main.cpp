// turfwick: the game in a window. Placeholder until the window backend lands.
#include <cstdio>

int main() {
  std::fprintf(stderr, "turfwick: the window is not built yet\n");
  return 1;
}
