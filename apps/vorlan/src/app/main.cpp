// Vorlan's entry point: process settings, then the window until it closes.
#include <cstdio>
#include <exception>

#include "app/start_window.hpp"

int main(int argc, char** argv) {
  vorlan::prepare_process();
  try {
    return vorlan::run_window(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlan: %s\n", e.what());
    return 1;
  }
}
