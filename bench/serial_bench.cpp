// A serial of 20 episodes of some 129 pages each, saved in a real file. Opening it: the store's
// read on its own, and the application's open to the drawn frame, of the serial open already
// (whose paragraphs the shape cache holds) and of another one, at its stored open episode or at a
// remembered one (and again after the window sat idle laying episodes out ahead), the first key
// typed after such an open, and a switch to the farthest episode a second after such an open, once
// the episodes have been laid out in the background. Switching episodes in the booted application's
// window (offscreen, painting in software), from the message to the drawn frame: to an episode
// visited before, to one not laid out since the serial opened, and to one first visited after the
// window sat idle long enough to lay every episode out ahead. A cold typeset of one episode by a
// typesetter made for it, as a fresh process would. Encoding and decoding an episode's image, and
// the export of the whole serial to one PDF as its background task does it, with a typesetter of
// its own.
#include <benchmark/benchmark.h>

#include <vorlan_layout/fonts.hpp>
#include <vorlan_layout/typeset.hpp>
#include <vorlan_store/image.hpp>
#include <vorlan_store/serial.hpp>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/app.hpp"
#include "serial/episode_layouts.hpp"
#include "serial/first_pages.hpp"
#include "serial/serial_export.hpp"
#include "support/app_window.hpp"
#include "support/feature_script.hpp"
#include "support/resident.hpp"

namespace {

using vorlan::App;
using vorlan::Message;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kEpisodes = 20;
constexpr std::size_t kBlocks = 2270;  // some 129 pages

// Episode k of the serial numbered `serial`: every serial's text is its own.
vorlan_core::script::Script episode(std::size_t k, std::uint32_t serial = 0) {
  return vorlan_bench::feature_script(kBlocks, std::uint32_t(k + 1) + 1000 * serial);
}

// A serial's file, in a folder removed with it.
class SerialFile {
 public:
  explicit SerialFile(std::uint32_t number = 0) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vorlan-serial-bench-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    path_ = folder_ / "serial.vorlan";
    vorlan_store::Serial serial;
    for (std::size_t k = 1; k < kEpisodes; ++k)
      serial.after.push_back(vorlan_store::StoredEpisode::make(
          std::int64_t(k), *vorlan_store::episode_bytes(episode(k, number))));
    serial.open_id = 0;
    serial.next_id = std::int64_t(kEpisodes);
    if (!vorlan_store::save_serial(path_, episode(0, number), &serial)) path_.clear();
  }
  ~SerialFile() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
};

const SerialFile& serial_file() {
  static SerialFile file;
  return file;
}

// The window with the serial opened through the application's own path.
vorlan_bench::AppWindow& season() {
  static vorlan_bench::AppWindow window([](App& app) {
    app.close_overlays();
    app.new_script_open = false;
  });
  static const bool opened = [] {
    window.send(Message::opened(serial_file().path()));
    window.finish();
    return true;
  }();
  (void)opened;
  return window;
}

void BM_OpenSerialFile(benchmark::State& state) {
  const auto& path = serial_file().path();
  if (path.empty()) state.SkipWithError("the serial could not be saved");
  for (auto _ : state) {
    auto document = vorlan_store::load_serial(path);
    if (!document || !document->serial) state.SkipWithError("the serial could not be read");
    benchmark::DoNotOptimize(document);
  }
  state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_OpenSerialFile)->Unit(benchmark::kMillisecond);

// The file opened again in the window: read, the open episode typeset, the first frame drawn.
void BM_OpenSerialToFrame(benchmark::State& state) {
  auto& window = season();
  for (auto _ : state) {
    const auto start = Clock::now();
    window.send(Message::opened(serial_file().path()));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    window.finish();
  }
  if (!window.app().serial || window.app().serial->count() != kEpisodes)
    state.SkipWithError("the serial did not open");
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
}
BENCHMARK(BM_OpenSerialToFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// Another serial each time, never open before: nothing of it is in the shape cache. With
// `remembered` 1 the writer was last in its eleventh episode, which it opens at instead of the
// first. With `idle_ms` the window then handles what comes as its event loop would for that long
// before the next open, laying episodes out ahead (whose paragraphs the next open leaves behind).
// Goal: at most 80 ms.
void BM_OpenOtherSerialToFrame(benchmark::State& state) {
  auto& window = season();
  const bool remembered = state.range(0) == 1;
  const auto idle = std::chrono::milliseconds(state.range(1));
  std::uint32_t number = remembered ? 100 : 1;
  for (auto _ : state) {
    const SerialFile other(number++);
    if (other.path().empty()) state.SkipWithError("the serial could not be saved");
    if (remembered)
      window.app().places.insert(window.app().places.begin(),
                                 vorlan::prefs::Place{10, other.path(), 0, 0, 0.5f});
    const auto start = Clock::now();
    window.send(Message::opened(other.path()));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!window.app().serial || window.app().serial->count() != kEpisodes ||
        window.app().serial->open_id != (remembered ? 10 : 0))
      state.SkipWithError("the serial did not open");
    window.finish();
    for (const auto until = Clock::now() + idle; Clock::now() < until;)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  state.counters["goal_ms"] = 80;
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
  state.counters["rss_peak_MB"] = vorlan_bench::status_mb("VmHWM");
  window.send(Message::opened(serial_file().path()));
  window.finish();
}
BENCHMARK(BM_OpenOtherSerialToFrame)
    ->ArgNames({"remembered", "idle_ms"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1500})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The first key typed after another serial opens, its open episode shown by its first pages
// while the rest is laid out: the key to its frame, and the paragraphs it shapes (its own block,
// never the rest of the episode). Goal: at most 16 ms.
void BM_FirstKeyAfterOpeningSerial(benchmark::State& state) {
  auto& window = season();
  std::uint32_t number = 400;
  double shaped = 0;
  bool partial = true;
  for (auto _ : state) {
    state.PauseTiming();
    const SerialFile other(number++);
    window.send(Message::opened(other.path()));
    partial = partial && vorlan::serial::rest_under_way(window.app());
    const auto before = window.app().typesetter->shaped_count;
    const auto revision = window.app().editor.revision;
    state.ResumeTiming();
    const auto start = Clock::now();
    window.key(vorlan_bench::typed("a"));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    shaped += double(window.app().typesetter->shaped_count - before);
    if (window.app().editor.revision == revision) state.SkipWithError("the key did not reach it");
    window.finish();
  }
  if (!partial) state.SkipWithError("the episode was laid out whole before the key");
  state.counters["shaped"] = shaped / double(std::max<std::int64_t>(1, state.iterations()));
  state.counters["goal_ms"] = 16;
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
  window.send(Message::opened(serial_file().path()));
  window.finish();
}
BENCHMARK(BM_FirstKeyAfterOpeningSerial)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A switch to the episode farthest from the open one, right at the first frame of another serial
// (argument 0) or a second after it opened (1000), the window handling what comes meanwhile as
// its event loop would.
void BM_SwitchOneSecondAfterOpening(benchmark::State& state) {
  auto& window = season();
  std::uint32_t number = 200 + std::uint32_t(state.range(0));
  std::size_t laid_out = 0;
  for (auto _ : state) {
    const SerialFile other(number++);
    window.send(Message::opened(other.path()));
    for (const auto until = Clock::now() + std::chrono::milliseconds(state.range(0));
         Clock::now() < until;)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    laid_out = window.app().serial ? window.app().serial->layouts.size() : 0;
    const auto start = Clock::now();
    window.send(Message::go_to_episode(kEpisodes - 1));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!window.app().serial || window.app().serial->open_position() != kEpisodes - 1)
      state.SkipWithError("the episode did not open");
    window.finish();
  }
  state.counters["laid_out_at_1s"] = double(laid_out);
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
  state.counters["rss_peak_MB"] = vorlan_bench::status_mb("VmHWM");
  window.send(Message::opened(serial_file().path()));
  window.finish();
}
BENCHMARK(BM_SwitchOneSecondAfterOpening)
    ->ArgName("after_ms")
    ->Arg(0)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Another serial opened, the window then handling what comes as its event loop would until every
// stored episode has a layout kept: how long that takes from the message, and the resident memory
// with the twenty episodes laid out.
void BM_LayOutEveryEpisodeAfterOpening(benchmark::State& state) {
  auto& window = season();
  std::uint32_t number = 300;
  std::size_t laid_out = 0;
  for (auto _ : state) {
    const SerialFile other(number++);
    const auto start = Clock::now();
    window.send(Message::opened(other.path()));
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (window.app().serial && window.app().serial->layouts.size() + 1 < kEpisodes &&
           Clock::now() < until)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    laid_out = window.app().serial ? window.app().serial->layouts.size() : 0;
    window.finish();
  }
  if (laid_out + 1 < kEpisodes) state.SkipWithError("the episodes were not all laid out");
  std::size_t bytes = 0;
  for (const auto& [id, layout] : window.app().serial->layouts) bytes += layout.bytes;
  state.counters["kept_MB"] = double(bytes) / 1e6;
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
  state.counters["rss_peak_MB"] = vorlan_bench::status_mb("VmHWM");
  window.send(Message::opened(serial_file().path()));
  window.finish();
}
BENCHMARK(BM_LayOutEveryEpisodeAfterOpening)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// What the serial keeps of the episodes left: their layouts and resident memory.
void count_kept(benchmark::State& state, const App& app, std::size_t frames) {
  if (!app.serial || app.serial->count() != kEpisodes) {
    state.SkipWithError("the serial is gone");
    return;
  }
  std::size_t bytes = 0;
  for (const auto& [id, layout] : app.serial->layouts) bytes += layout.bytes;
  state.counters["pages"] = double(app.document.pages.size());
  state.counters["frames"] = double(frames) / double(std::max<std::int64_t>(1, state.iterations()));
  state.counters["kept"] = double(app.serial->layouts.size());
  state.counters["kept_MB"] = double(bytes) / 1e6;
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
  state.counters["rss_peak_MB"] = vorlan_bench::status_mb("VmHWM");
}

// One switch in the window, from the message to the drawn frame; false when it did not happen.
bool timed_switch(benchmark::State& state, vorlan_bench::AppWindow& window, std::size_t target,
                  std::size_t& frames) {
  const std::size_t before = window.frames();
  const auto start = Clock::now();
  window.send(Message::go_to_episode(target));
  state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  frames += window.frames() - before;
  window.finish();
  if (window.app().serial && window.app().serial->open_position() == target) return true;
  state.SkipWithError("the episode did not open");
  return false;
}

// Switches around the whole serial, every episode visited once before (untimed), as a writer
// goes back and forth between the episodes of an open serial.
void BM_SwitchEpisode(benchmark::State& state) {
  auto& window = season();
  std::size_t target = (window.app().serial->open_position() + 7) % kEpisodes;
  for (std::size_t k = 0; k < kEpisodes; ++k) {
    window.send(Message::go_to_episode(target));
    window.finish();
    // The writer stays a moment: the episode shown by its first pages is laid out whole.
    for (const auto until = Clock::now() + std::chrono::seconds(5);
         vorlan::serial::rest_under_way(window.app()) && Clock::now() < until;)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    target = (target + 7) % kEpisodes;
  }
  std::size_t frames = 0;
  for (auto _ : state) {
    if (!timed_switch(state, window, target, frames)) break;
    target = (target + 7) % kEpisodes;
  }
  count_kept(state, window.app(), frames);
}
BENCHMARK(BM_SwitchEpisode)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first visit of an episode since the serial opened: nothing of its layout kept.
void BM_SwitchToEpisodeNotLaidOut(benchmark::State& state) {
  auto& window = season();
  std::size_t target = (window.app().serial->open_position() + 7) % kEpisodes;
  std::size_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto& serial = *window.app().serial;
    const auto& stored = target < serial.open_position() ? serial.before : serial.after;
    const std::size_t at =
        target < serial.open_position() ? target : target - serial.open_position() - 1;
    window.app().serial->layouts.erase(stored.at(at).id);
    state.ResumeTiming();
    if (!timed_switch(state, window, target, frames)) break;
    target = (target + 7) % kEpisodes;
  }
  count_kept(state, window.app(), frames);
}
BENCHMARK(BM_SwitchToEpisodeNotLaidOut)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first visit of an episode after the window sat idle long enough to lay every episode out
// ahead (untimed): the serial opened afresh, then each episode visited once.
void BM_FirstVisitAfterIdle(benchmark::State& state) {
  auto& window = season();
  std::size_t frames = 0, visited = kEpisodes;
  std::size_t target = 0;
  double idle_ms = 0;
  for (auto _ : state) {
    if (visited + 1 >= kEpisodes) {
      window.send(Message::opened(serial_file().path()));
      window.finish();
      const auto start = Clock::now();
      for (const auto until = start + std::chrono::seconds(60);
           vorlan::serial::lays_out_ahead(window.app()) && Clock::now() < until;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      idle_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      visited = 0;
      target = window.app().serial->open_position();
    }
    target = (target + 7) % kEpisodes;
    if (!timed_switch(state, window, target, frames)) break;
    ++visited;
  }
  count_kept(state, window.app(), frames);
  state.counters["idle_ms"] = idle_ms;
}
BENCHMARK(BM_FirstVisitAfterIdle)->UseManualTime()->Unit(benchmark::kMillisecond);

// The threads a task starts, run here in order, each answer handed to update (the threads' work
// untimed: the window's pool would do it meanwhile). The slowest update of an answer is noted,
// since the interface thread handles it between slices as it does a slice.
void run_threads(App& app, vorlan::Task task, double* slowest_answer = nullptr) {
  std::vector<vorlan::Task> waiting{std::move(task)};
  while (!waiting.empty()) {
    const vorlan::Task next = std::move(waiting.back());
    waiting.pop_back();
    if (const auto* batch = next.get<vorlan::Task::Batch>())
      for (const auto& inner : batch->tasks) waiting.push_back(inner);
    if (const auto* thread = next.get<vorlan::Task::Thread>()) {
      Message answer = (*thread->work)();
      const auto start = Clock::now();
      waiting.push_back(app.update(std::move(answer)));
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      if (slowest_answer) *slowest_answer = std::max(*slowest_answer, ms);
    }
  }
}

// The figure below which the given share of the times lie.
double percentile(std::vector<double> times, double share) {
  if (times.empty()) return 0;
  const auto at = std::size_t(share * double(times.size() - 1));
  std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(at), times.end());
  return times[at];
}

// The idle tick as its timer sends it, through App::update: the open episode's rest made after its
// first pages, then the episodes laid out ahead, a slice a tick, the serial opened afresh whenever
// all is done (untimed). The threads a tick starts (an image decoded, a neighbour laid out) run
// untimed between ticks; the update that takes each answer is timed on its own. The slowest tick
// is what a key pressed meanwhile waits behind.
void BM_IdleSlice(benchmark::State& state) {
  auto& window = season();
  App& app = window.app();
  std::vector<double> ticks;
  double slowest_answer = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!vorlan::serial::lays_out_ahead(app)) {
      window.send(Message::opened(serial_file().path()));
      window.finish();
      app.serial->layout_budget = std::size_t(1) << 40;
    }
    app.last_activity = app.clock.now() - std::chrono::seconds(1);
    state.ResumeTiming();
    const auto start = Clock::now();
    vorlan::Task task = app.update(Message::lay_out_ahead(app.document_count));
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    state.SetIterationTime(ms / 1000);
    ticks.push_back(ms);
    state.PauseTiming();
    run_threads(app, std::move(task), &slowest_answer);
    state.ResumeTiming();
  }
  state.counters["median_ms"] = percentile(ticks, 0.5);
  state.counters["p95_ms"] = percentile(ticks, 0.95);
  state.counters["slowest_ms"] = percentile(ticks, 1.0);
  state.counters["answer_slowest_ms"] = slowest_answer;
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
}
BENCHMARK(BM_IdleSlice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

// A typesetter made for the pass (untimed), so that nothing of an earlier pass is kept.
void BM_ColdTypesetEpisode(benchmark::State& state) {
  const auto script = episode(3);
  const auto fonts = std::filesystem::path(VORLAN_FONTS_DIR);
  std::size_t pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto typesetter = std::make_unique<vorlan_layout::typeset::Typesetter>(
        vorlan_layout::fonts::font_context(fonts), vorlan_layout::fonts::FontSet{});
    state.ResumeTiming();
    const auto document = typesetter->typeset(script);
    pages = document.pages.size();
    state.PauseTiming();
    typesetter.reset();
    state.ResumeTiming();
  }
  state.counters["pages"] = double(pages);
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
}
BENCHMARK(BM_ColdTypesetEpisode)->Unit(benchmark::kMillisecond);

void BM_EncodeEpisode(benchmark::State& state) {
  const auto script = episode(3);
  for (auto _ : state) benchmark::DoNotOptimize(vorlan_store::episode_bytes(script));
}
BENCHMARK(BM_EncodeEpisode)->Unit(benchmark::kMillisecond);

void BM_DecodeEpisode(benchmark::State& state) {
  const auto image = *vorlan_store::episode_bytes(episode(3));
  for (auto _ : state) benchmark::DoNotOptimize(vorlan_store::episode_script(image));
}
BENCHMARK(BM_DecodeEpisode)->Unit(benchmark::kMillisecond);

void BM_SerialToOnePdf(benchmark::State& state) {
  App& app = season().app();
  const auto path = std::filesystem::temp_directory_path() /
                    ("vorlan-serial-bench-" + std::to_string(::getpid()) + ".pdf");
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::vector<std::size_t> unreadable;
    auto pdf = vorlan::serial::serial_pdf(app, unreadable);
    auto failed =
        vorlan::serial::write_serial_pdf(pdf, path, std::filesystem::path(VORLAN_FONTS_DIR));
    if (failed) state.SkipWithError(failed->c_str());
    bytes = std::filesystem::file_size(path);
  }
  state.counters["MB"] = double(bytes) / 1e6;
  std::filesystem::remove(path);
}
BENCHMARK(BM_SerialToOnePdf)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
