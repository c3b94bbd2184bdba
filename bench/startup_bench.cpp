// From the program's start to its first frame, as a writer starts it with a script named on the
// command line: a whole process each time (this program run again), from its spawn to the end of
// the first frame painted offscreen in software, with a fresh configuration folder. A two-block
// script shows what start-up costs whatever the script; a feature of some 3,000 paragraphs in
// English what a script adds. The counters give the child's processor time and peak memory.
#include <vorlan_core/lang.hpp>
#include <vorlan_formats/fountain.hpp>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <toolkit/run.hpp>

#include "app/app.hpp"
#include "app/start_window.hpp"
#include "support/feature_script.hpp"
#include "support/own_process.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kChild = "--first-frame";

// The program's own start (as vorlan::run_window), ending the process once a frame is drawn.
int first_frame(int argc, char** argv) {
  vorlan::prepare_process();
  vorlan::set_up_logging();
  vorlan::Launch launch = vorlan::Launch::from_process(argc, argv);
  launch.settings.renderer = toolkit::Renderer::Raster;
  launch.settings.fit_screen = false;
  QApplication qt(argc, argv);
  toolkit::Program<vorlan::App, vorlan::Message> program(
      std::move(launch.settings), [startup = std::move(launch.startup)]() mutable {
        return vorlan::App::boot(std::move(startup));
      });
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (program.runtime().frames_drawn() > 0) ::_exit(0);
  });
  watch.start(1);
  QTimer::singleShot(60000, [] { ::_exit(3); });
  return program.exec() == 0 ? 2 : 1;
}

fs::path scratch() {
  static const fs::path dir = [] {
    std::string name = (fs::temp_directory_path() / "vorlan-startup-XXXXXX").string();
    const char* made = ::mkdtemp(name.data());
    return made ? fs::path(made) : fs::temp_directory_path();
  }();
  return dir;
}

// A script of `blocks` paragraphs in English alone, written as Fountain.
fs::path english_script(std::size_t blocks) {
  auto script = vorlan_bench::feature_script(std::max<std::size_t>(blocks, 2));
  std::erase_if(script.blocks, [](const auto& block) {
    return vorlan_core::lang::detect_direction(block.text) ==
           vorlan_core::lang::Direction::RightToLeft;
  });
  if (script.blocks.size() > blocks) script.blocks.resize(blocks);
  const fs::path file = scratch() / ("script-" + std::to_string(blocks) + ".fountain");
  std::ofstream(file, std::ios::binary) << vorlan_formats::fountain::write(script);
  return file;
}

void BM_StartToFirstFrame(benchmark::State& state) {
  const fs::path script = english_script(static_cast<std::size_t>(state.range(0)));
  double cpu = 0, peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Every start meets a configuration folder of its own: no preferences, no recent files.
    const fs::path home = scratch() / ("home-" + std::to_string(state.iterations()));
    fs::remove_all(home);
    fs::create_directories(home / "config");
    fs::create_directories(home / "data");
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    state.ResumeTiming();
    const auto run = vorlan_bench::run_own_process({std::string(kChild), script.string()});
    state.PauseTiming();
    if (!run.ok) {
      state.SkipWithError("the program did not reach its first frame");
      return;
    }
    // Only the spawned process's wall time counts, not the folder's making above.
    state.SetIterationTime(run.wall_ms / 1000);
    cpu += run.cpu_ms;
    peak = std::max(peak, run.peak_mb);
    state.ResumeTiming();
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = cpu / runs;
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_StartToFirstFrame)
    ->Arg(2)
    ->Arg(3000)
    ->ArgName("blocks")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && argv[1] == kChild) {
    // The child sees the arguments the program would: its name, then the script.
    argv[1] = argv[0];
    return first_frame(argc - 1, argv + 1);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(scratch(), ignored);
  return 0;
}
