#pragma once
// The application booted offscreen for the benchmarks of its views and handlers: the build's
// fonts, no automation run, no preferences file. Header-only, since only the programs that link
// the application use it.
#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/start_window.hpp"

namespace vorlan_bench {

// The offscreen Qt application, made once, before any Qt object, in a process prepared as the
// program's.
inline QApplication& qt_app() {
  static int argc = 1;
  static char name[] = "vorlan_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vorlan::prepare_process();  // as the program's start makes it
    return new QApplication(argc, argv);
  }();
  return *app;
}

// `args` as the command line names them: a document named there opens as the program starts,
// with a preferences file beside it (a start without one keeps the sample).
inline vorlan::App booted_app(std::vector<std::filesystem::path> args = {}) {
  qt_app();
  ::unsetenv("VORLAN_QA");
  vorlan::Startup startup;
  if (!args.empty()) startup.prefs_path = args.front().parent_path() / "prefs.txt";
  startup.args = std::move(args);
  startup.fonts_dir = std::filesystem::path(VORLAN_FONTS_DIR);
  return vorlan::App::boot(std::move(startup)).first;
}

}  // namespace vorlan_bench
