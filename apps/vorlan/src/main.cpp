// Vorlan's entry point.
#include <cstdio>

int main() {
  std::puts("Vorlan: the application window is not built yet.");
  return 0;
}
