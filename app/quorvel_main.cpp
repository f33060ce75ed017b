// The game program's entry. The application window and the game are not built
// yet, so the program says so instead of opening an empty window.
#include <cstdio>

int main() {
  std::fprintf(stderr,
               "quorvel: the game cannot start yet: its application window and game screens are not built.\n"
               "The libraries and tests build; see README.md for what works.\n");
  return 1;
}
