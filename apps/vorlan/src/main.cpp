// Vorlan's entry point: logging, the interface fonts, the window settings, and the run.
#include <csignal>
#include <cstdio>
#include <exception>

#include "app.hpp"
#include "start_window.hpp"

int main(int argc, char** argv) {
  // A write past a file-size limit fails with EFBIG instead of killing the process mid-save.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return vorlan::run_window(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlan: %s\n", e.what());
    return 1;
  }
}
