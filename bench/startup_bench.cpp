// From the program's start to its first frame, as a writer starts it with a script named on the
// command line: a whole process each time (this program run again), from its spawn to its first
// frame, with a fresh configuration folder. A two-block script shows what start-up costs whatever
// the script; a feature of some 3,000 paragraphs in English what a script adds. The counters give
// the child's processor time and peak memory, and the median and slowest of the starts.
// Painting 0 is software offscreen, timed to the end of the first frame the program paints. On a
// display (under xvfb-run) the start also runs on the window system with the OpenGL renderer
// (painting 1, whose first frames are painted in software until the GL driver has loaded) and with
// the software one (painting 2), each timed from outside, as the viewer below is, to the first
// drawing into its window once mapped (the damage extension tells): what the writer first sees.
// BM_FramesAfterFirst times the frames after it, up to the first drawn through GL. When
// VORLAN_PEER_VIEWER names a PDF viewer (mupdf-gl), that viewer opening the feature's PDF is timed
// the same way, the figure start-up is held to; its counter window_ms gives the time to its
// window's map. BM_PairedStarts starts, turn by turn in one run and so under the same load, the
// shipped program on the feature, that viewer on its PDF (when named) and a bare Qt window, each
// timed from outside to its first drawing, with each one's median, slowest, processor time and
// peak resident memory.
#include <vorlan_core/lang.hpp>
#include <vorlan_formats/fountain.hpp>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <toolkit/run.hpp>

#include "app/app.hpp"
#include "app/start_window.hpp"
#include "support/feature_script.hpp"
#include "support/own_process.hpp"
#include "support/typesetter.hpp"

#include <vorlan_pdf/export.hpp>

#if VORLAN_BENCH_X11
#include "window_map.hpp"
#endif

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kChild = "--first-frame";
// This program as a bare Qt window and nothing more: the least a Qt program's start costs.
constexpr std::string_view kBareWindow = "--bare-window";
// Set for a child that paints through OpenGL on the display rather than in software.
constexpr const char* kOpenGl = "VORLAN_BENCH_OPENGL";
// How a start paints: in software offscreen, through OpenGL on the display, in software there.
enum Painting : std::int64_t { kOffscreen = 0, kOpenGlOnDisplay = 1, kSoftwareOnDisplay = 2 };
// Names the file a child that goes on to the frames after the first writes their times to.
constexpr const char* kFramesOut = "VORLAN_BENCH_FRAMES_OUT";
using Clock = std::chrono::steady_clock;

// Whether a frame of the runtime is on screen: any frame offscreen; on a display, one painted
// after the window was first exposed.
class ShownFrames final : public QObject {
 public:
  ShownFrames(const toolkit::Runtime& runtime, bool on_display)
      : runtime_(runtime), on_display_(on_display) {
    if (on_display_) qApp->installEventFilter(this);
  }
  bool one_shown() const {
    if (!on_display_) return runtime_.frames_drawn() > 0;
    return before_exposed_ && runtime_.frames_drawn() > *before_exposed_;
  }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == QEvent::Expose && !before_exposed_ && target->isWindowType() &&
        static_cast<QWindow*>(target)->isExposed())
      before_exposed_ = runtime_.frames_drawn();
    return false;
  }

 private:
  const toolkit::Runtime& runtime_;
  bool on_display_;
  std::optional<std::size_t> before_exposed_;  // frames drawn when the window was first exposed
};

// The program's own start (as vorlan::run_window), ending the process once a frame is drawn.
int first_frame(int argc, char** argv) {
  vorlan::prepare_process();
  const auto system_fonts = vorlan::system_fonts_meanwhile();
  vorlan::set_up_logging();
  vorlan::Startup startup = vorlan::Startup::from_process(argc, argv);
  // The window's settings and then the boot meanwhile, as run_window has them.
  auto settings_made = vorlan::window_settings_meanwhile(startup);
  QApplication qt(argc, argv);
  auto booting = std::async(std::launch::async, [startup = std::move(startup)]() mutable {
    return vorlan::App::boot(std::move(startup));
  });
  toolkit::Settings settings = settings_made.get();
  system_fonts.wait();
  settings.renderer =
      std::getenv(kOpenGl) ? toolkit::Renderer::Automatic : toolkit::Renderer::Raster;
  settings.fit_screen = false;
  toolkit::Program<vorlan::App, vorlan::Message> program(std::move(settings), std::move(booting));
  // On the display, where the start is timed from outside, the child ends at the first frame
  // painted after the window's first exposure: by then the frame painted before it has been
  // flushed to the window at the exposure and seen.
  ShownFrames shown(program.runtime(), QGuiApplication::platformName() != "offscreen");
  // With kFramesOut named, the child goes on past the first frame: it asks for a whole frame
  // again at once, as a key pressed then would, and writes the time to that frame's end and to
  // the end of the first frame drawn through OpenGL (0 on software), from the first's end, and
  // the longest the interface thread was busy in between (the watch's longest wait for its
  // next turn): what a key pressed in that time could wait.
  const char* frames_out = std::getenv(kFramesOut);
  toolkit::Runtime& runtime = program.runtime();
  std::optional<Clock::time_point> first_end;
  Clock::time_point last_turn;
  std::size_t after_first = 0;
  double next_ms = -1, longest_ms = 0;
  const auto since_first = [&] {
    return std::chrono::duration<double, std::milli>(Clock::now() - *first_end).count();
  };
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    if (first_end)
      longest_ms =
          std::max(longest_ms, std::chrono::duration<double, std::milli>(now - last_turn).count());
    last_turn = now;
    if (!first_end) {
      if (!shown.one_shown()) return;
      if (!frames_out) ::_exit(0);
      first_end = Clock::now();
      after_first = runtime.frames_drawn();
      runtime.repaint_all();
      return;
    }
    if (next_ms < 0 && runtime.frames_drawn() > after_first) next_ms = since_first();
    const bool through_gl = runtime.picture_stats().drawn > 0;
    const bool on_gl = std::getenv(kOpenGl) != nullptr;
    if (next_ms < 0 || (on_gl && !through_gl && since_first() < 10000)) return;
    std::ofstream(frames_out) << next_ms << ' ' << (through_gl ? since_first() : 0.0) << ' '
                              << longest_ms << '\n';
    ::_exit(0);
  });
  watch.start(1);
  QTimer::singleShot(60000, [] { ::_exit(3); });
  return program.exec() == 0 ? 2 : 1;
}

// The median and the slowest of the starts, beside the mean the time column gives.
void add_spread(benchmark::State& state, std::vector<double> walls) {
  if (walls.empty()) return;
  std::ranges::sort(walls);
  state.counters["median_ms"] = walls[walls.size() / 2];
  state.counters["slowest_ms"] = walls.back();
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

// Every start meets a configuration folder of its own (no preferences, no recent files), and
// paints as `painting` says.
void prepare_start(benchmark::IterationCount iteration, std::int64_t painting) {
  const fs::path home = scratch() / ("home-" + std::to_string(iteration));
  fs::remove_all(home);
  fs::create_directories(home / "config");
  fs::create_directories(home / "data");
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", painting == kOffscreen ? "offscreen" : "xcb", 1);
  if (painting == kOpenGlOnDisplay)
    ::setenv(kOpenGl, "1", 1);
  else
    ::unsetenv(kOpenGl);
}

// One start to its first frame: offscreen, to the end of the first frame painted (the child then
// ends itself); on the display, to the first drawing into its window, watched from outside.
std::optional<vorlan_bench::ProcessRun> start_once(const fs::path& script, std::int64_t painting) {
  const std::vector<std::string> args{std::string(kChild), script.string()};
  if (painting == kOffscreen) {
    const auto run = vorlan_bench::run_own_process(args);
    if (!run.ok) return std::nullopt;
    return run;
  }
#if VORLAN_BENCH_X11
  std::vector<std::string> argv{"/proc/self/exe"};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto shown = vorlan_bench::first_shown(argv, 30000);
  if (!shown) return std::nullopt;
  return vorlan_bench::ProcessRun{true, shown->frame_ms, shown->cpu_ms, shown->peak_mb};
#else
  return std::nullopt;
#endif
}

void BM_StartToFirstFrame(benchmark::State& state) {
  const fs::path script = english_script(static_cast<std::size_t>(state.range(0)));
  double cpu = 0, peak = 0;
  std::vector<double> walls;
  for (auto _ : state) {
    state.PauseTiming();
    prepare_start(state.iterations(), state.range(1));
    const auto run = start_once(script, state.range(1));
    if (!run) {
      state.SkipWithError("the program did not reach its first frame");
      return;
    }
    // Only the spawned process's time counts, not the folder's making above.
    state.SetIterationTime(run->wall_ms / 1000);
    walls.push_back(run->wall_ms);
    cpu += run->cpu_ms;
    peak = std::max(peak, run->peak_mb);
    state.ResumeTiming();
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = cpu / runs;
  state.counters["peak_MB"] = peak;
  add_spread(state, walls);
}
// The starts on the display are registered in main when there is one.
BENCHMARK(BM_StartToFirstFrame)
    ->Args({2, kOffscreen})
    ->Args({3000, kOffscreen})
    ->ArgNames({"blocks", "painting"})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The frames after the first, in the same start: the next frame, asked for as soon as the first
// is on screen (what a key pressed then waits for), and on OpenGL the first frame drawn through
// GL, each from the first frame's end (the time column and the median give the next frame), and
// the longest turn of the interface thread until then. The window paints in software until the
// GL driver has loaded, so a key is answered meanwhile; the turn that draws the first GL frame
// is the longest.
void BM_FramesAfterFirst(benchmark::State& state) {
  const fs::path script = english_script(static_cast<std::size_t>(state.range(0)));
  const fs::path out = scratch() / "frames.txt";
  std::vector<double> next, gl, longest;
  for (auto _ : state) {
    state.PauseTiming();
    prepare_start(state.iterations(), state.range(1));
    fs::remove(out);
    ::setenv(kFramesOut, out.c_str(), 1);
    const auto run = vorlan_bench::run_own_process({std::string(kChild), script.string()});
    ::unsetenv(kFramesOut);
    double next_ms = -1, gl_ms = -1, longest_ms = -1;
    std::ifstream(out) >> next_ms >> gl_ms >> longest_ms;
    if (!run.ok || next_ms < 0) {
      state.SkipWithError("the program did not reach the frame after its first");
      return;
    }
    if (state.range(1) && gl_ms <= 0) {
      state.SkipWithError("no frame was drawn through OpenGL");
      return;
    }
    next.push_back(next_ms);
    gl.push_back(gl_ms);
    longest.push_back(longest_ms);
    state.SetIterationTime(next_ms / 1000);
    state.ResumeTiming();
  }
  add_spread(state, next);
  std::ranges::sort(longest);
  state.counters["longest_turn_ms"] = longest.back();
  if (state.range(1)) {
    std::ranges::sort(gl);
    state.counters["gl_median_ms"] = gl[gl.size() / 2];
    state.counters["gl_slowest_ms"] = gl.back();
  }
}
BENCHMARK(BM_FramesAfterFirst)
    ->Args({3000, kOffscreen})
    ->ArgNames({"blocks", "painting"})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// An empty top-level widget, shown; the bench ends it once it is drawn.
int bare_window(int argc, char** argv) {
  QApplication qt(argc, argv);
  QWidget window;
  window.resize(1360, 880);
  window.show();
  QTimer::singleShot(60000, [] { ::_exit(3); });
  return qt.exec();
}

#if VORLAN_BENCH_X11
// The feature's PDF, for a viewer to open.
fs::path feature_pdf() {
  const fs::path fountain = english_script(3000);
  std::ifstream in(fountain, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto document = vorlan_bench::typesetter().typeset(vorlan_formats::fountain::parse(text));
  const vorlan_pdf::Part part{std::nullopt, &document, {}};
  const auto pdf = vorlan_pdf::export_parts({&part, 1}, {}, nullptr);
  if (!pdf) return {};
  const fs::path file = scratch() / "script.pdf";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(pdf->data()), static_cast<std::streamsize>(pdf->size()));
  return file;
}

void BM_PdfViewerFirstFrame(benchmark::State& state, std::string viewer) {
  const fs::path file = feature_pdf();
  if (file.empty()) {
    state.SkipWithError("the script's PDF was not made");
    return;
  }
  std::vector<double> walls;
  double window = 0;
  for (auto _ : state) {
    const auto shown = vorlan_bench::first_shown({viewer, file.string()}, 30000);
    if (!shown) {
      state.SkipWithError("the viewer showed no frame");
      return;
    }
    state.SetIterationTime(shown->frame_ms / 1000);
    walls.push_back(shown->frame_ms);
    window += shown->window_ms;
  }
  state.counters["window_ms"] = window / static_cast<double>(state.iterations());
  add_spread(state, walls);
}

#ifdef VORLAN_BENCH_PROGRAM
// One start after the other, in turn: the shipped program with the feature named on its command
// line (a configuration folder of its own each time, painting as it chooses), the viewer on the
// feature's PDF when `viewer` names one, and a bare Qt window. The time column is the program's
// mean; the counters give each one's median, slowest, processor time and peak memory.
void BM_PairedStarts(benchmark::State& state, std::string viewer) {
  const fs::path script = english_script(3000);
  const fs::path pdf = viewer.empty() ? fs::path() : feature_pdf();
  struct Starts {
    std::string name;
    std::vector<std::string> argv;
    std::vector<double> walls;
    double cpu = 0, peak = 0;
  };
  std::vector<Starts> starts{{"program", {VORLAN_BENCH_PROGRAM, script.string()}, {}}};
  if (!pdf.empty()) starts.push_back({"viewer", {viewer, pdf.string()}, {}});
  starts.push_back({"bare_qt", {"/proc/self/exe", std::string(kBareWindow)}, {}});
  for (auto _ : state) {
    for (auto& one : starts) {
      prepare_start(state.iterations(), kSoftwareOnDisplay);
      const auto shown = vorlan_bench::first_shown(one.argv, 30000);
      if (!shown) {
        state.SkipWithError((one.name + " showed no frame").c_str());
        return;
      }
      if (one.name == "program") state.SetIterationTime(shown->frame_ms / 1000);
      one.walls.push_back(shown->frame_ms);
      one.cpu += shown->cpu_ms;
      one.peak = std::max(one.peak, shown->peak_mb);
    }
  }
  const auto runs = static_cast<double>(state.iterations());
  for (auto& one : starts) {
    std::ranges::sort(one.walls);
    state.counters[one.name + "_median_ms"] = one.walls[one.walls.size() / 2];
    state.counters[one.name + "_slowest_ms"] = one.walls.back();
    state.counters[one.name + "_cpu_ms"] = one.cpu / runs;
    state.counters[one.name + "_peak_MB"] = one.peak;
  }
}
#endif
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && argv[1] == kBareWindow) return bare_window(1, argv);
  if (argc >= 2 && argv[1] == kChild) {
    // The child sees the arguments the program would: its name, then the script.
    argv[1] = argv[0];
    return first_frame(argc - 1, argv + 1);
  }
  if (std::getenv("DISPLAY")) {
#if VORLAN_BENCH_X11
    for (const std::int64_t painting : {kOpenGlOnDisplay, kSoftwareOnDisplay})
      for (const std::int64_t blocks : {2, 3000})
        benchmark::RegisterBenchmark("BM_StartToFirstFrame", BM_StartToFirstFrame)
            ->Args({blocks, painting})
            ->ArgNames({"blocks", "painting"})
            ->UseManualTime()
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
#endif
    benchmark::RegisterBenchmark("BM_FramesAfterFirst", BM_FramesAfterFirst)
        ->Args({3000, kOpenGlOnDisplay})
        ->ArgNames({"blocks", "painting"})
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
#if VORLAN_BENCH_X11
#ifdef VORLAN_BENCH_PROGRAM
    const char* peer = std::getenv("VORLAN_PEER_VIEWER");
    benchmark::RegisterBenchmark("BM_PairedStarts", BM_PairedStarts, std::string(peer ? peer : ""))
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
#endif
    if (const char* viewer = std::getenv("VORLAN_PEER_VIEWER"))
      benchmark::RegisterBenchmark("BM_PdfViewerFirstFrame", BM_PdfViewerFirstFrame,
                                   std::string(viewer))
          ->Arg(3000)
          ->ArgName("blocks")
          ->UseManualTime()
          ->Iterations(5)
          ->Unit(benchmark::kMillisecond);
#endif
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(scratch(), ignored);
  return 0;
}
