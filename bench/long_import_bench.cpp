// A Fountain script of some 20 MB (about 17,800 pages) opened in the window and scrolled from its
// first page to its last, as a writer would open a very long script. The window's tasks are run
// as the runtime runs them (threads on threads of their own, results back on this thread), and
// between them the window is asked for a frame every 16 ms, as a scroll report with its view.
// Reports, in seconds and milliseconds: the time from the open to the first page of the script
// shown read-only while the rest is laid out (its preview), to the last growth of that preview
// (with the pages it then shows) and to the first page of the script drawn once it is in, the
// longest one update and view took on this thread meanwhile, the frame that took the script in
// (its update and its view apart, beside a later view of the same state), and the resident memory
// after the open and after scrolling the whole script.
#include <benchmark/benchmark.h>

#include <vorlan_formats/fountain.hpp>
#include <vorlan_layout/released.hpp>

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/app.hpp"
#include "files/import.hpp"
#include "support/app_boot.hpp"
#include "support/app_window.hpp"
#include "support/feature_script.hpp"
#include "support/resident.hpp"
#include "support/thread_instructions.hpp"
#include "support/writer_folder.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// A file removed when the program ends, as every case of the benchmark reads it.
struct TemporaryFile {
  std::filesystem::path path;
  ~TemporaryFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

// Features one after the other until the Fountain text holds `bytes`.
const std::filesystem::path& long_fountain(std::size_t bytes) {
  static const TemporaryFile file{[bytes] {
    std::string text;
    for (std::uint32_t seed = 1; text.size() < bytes; ++seed) {
      auto script = vorlan_bench::feature_script(3000, seed);
      script.title_page = {};
      text += vorlan_formats::fountain::write(script);
      text += "\n\n";
    }
    auto file = std::filesystem::temp_directory_path() /
                ("vorlan_long_import_" + std::to_string(::getpid()) + ".fountain");
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }()};
  return file.path;
}

// What the runtime does with a task, for the kinds an open gives: messages sent and the results
// of work on other threads come back through `waiting`.
struct Runner {
  std::deque<std::future<std::optional<vorlan::Message>>> waiting;
  std::deque<vorlan::Message> ready;

  void run(vorlan::Task task) {
    if (auto* batch = task.get<vorlan::Task::Batch>()) {
      for (auto& t : batch->tasks) run(std::move(t));
    } else if (auto* send = task.get<vorlan::Task::Send>()) {
      ready.push_back(send->message);
    } else if (auto* perform = task.get<vorlan::Task::Perform>()) {
      waiting.push_back(std::async(std::launch::async, perform->work));
    } else if (auto* thread = task.get<vorlan::Task::Thread>()) {
      auto work = thread->work;
      waiting.push_back(std::async(
          std::launch::async, [work]() -> std::optional<vorlan::Message> { return (*work)(); }));
    }
  }
  // Takes the results that are in.
  void collect() {
    for (auto it = waiting.begin(); it != waiting.end();) {
      if (it->wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        ++it;
        continue;
      }
      if (auto m = it->get()) ready.push_back(std::move(*m));
      it = waiting.erase(it);
    }
  }
};

// The CPU time this thread has taken, in milliseconds: beside a stretch's wall time, what of it
// was the thread's own work rather than waiting for a core.
double thread_cpu_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

toolkit::Viewport viewport_at(const vorlan::App& app, float y) {
  toolkit::Viewport vp;
  vp.bounds = {0, 0, app.viewport_width, app.viewport_height};
  vp.content = {app.viewport_width, 32 + app.page_pitch() * float(app.page_slots.size())};
  vp.offset = {0, y};
  return vp;
}

// Argument 0: with no first pages shown before the script is in (as before they were), for a
// comparison made under the same load.
// A window whose documents are kept in the folder, with no sheet open, and with the folder of
// documents' locks as a writer's data folder holds it from the first document ever opened: that
// first open makes it, on a busy disk in some tens of ms.
vorlan_bench::AppWindow* window_writing_in(const std::filesystem::path& folder) {
  return new vorlan_bench::AppWindow([&](vorlan::App& app) {
    vorlan_bench::write_in(app, folder);
    std::error_code ignored;
    std::filesystem::create_directories(vorlan::files::locks_dir(*app.recovery_path), ignored);
    app.close_overlays();
    app.new_script_open = false;
  });
}

void BM_LongImport(benchmark::State& state) {
  const auto& path = long_fountain(20u << 20);
  for (auto _ : state) {
    auto app = vorlan_bench::booted_app();
    if (state.range(0) == 0) app.import_preview_bytes = 0;
    app.window_size = toolkit::Size{1900, 880};
    app.viewport_width = 1800;
    app.viewport_height = 836;
    const std::uint64_t before = app.document_count;
    Runner runner;
    double longest = 0;
    double arrival = 0;                           // the frame that takes the script in
    double arrival_update = 0, arrival_view = 0;  // its update and its view
    double first_preview = 0;  // seconds from the open to the first preview page drawn
    std::size_t preview_pages = 0;
    double preview_frame = 0;  // the frame that shows the preview first, milliseconds
    // The preview as it grows: the pages it shows last, when it first showed them, its growths.
    std::size_t last_preview_pages = 0;
    double last_preview = 0;
    std::size_t growths = 0;
    double growth_frame = 0;  // the longest frame that grew it, milliseconds
    double first_growth = 0;  // seconds from the open to its first growth
    std::optional<Clock::time_point> opened_at;
    const auto frame = [&](vorlan::Message m) {
      const bool arriving = m.tag == vorlan::Message::Tag::ImportDone;
      const auto start = Clock::now();
      runner.run(app.update(std::move(m)));
      const auto updated = Clock::now();
      benchmark::DoNotOptimize(app.view());
      const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      longest = std::max(longest, took);
      if (arriving) {
        arrival = took;
        arrival_update = std::chrono::duration<double, std::milli>(updated - start).count();
        arrival_view = took - arrival_update;
      }
      if (first_preview == 0 && opened_at && vorlan::files::preview_of(app) &&
          !app.import->preview_slots.empty() && app.import->preview_slots.front().raster) {
        first_preview = std::chrono::duration<double>(Clock::now() - *opened_at).count();
        preview_pages = app.import->preview_slots.size();
        preview_frame = took;
      }
      if (vorlan::files::preview_of(app) && app.import->preview_slots.size() > last_preview_pages) {
        if (last_preview_pages > 0) {
          if (growths++ == 0)
            first_growth = std::chrono::duration<double>(Clock::now() - *opened_at).count();
          growth_frame = std::max(growth_frame, took);
        }
        last_preview_pages = app.import->preview_slots.size();
        last_preview = std::chrono::duration<double>(Clock::now() - *opened_at).count();
      }
    };
    opened_at = Clock::now();
    auto last_tick = *opened_at;
    frame(vorlan::Message::opened(path));
    // Until the script is the open document with its pages, and nothing more is under way.
    while (app.document_count == before || app.page_slots.size() < 2 || !runner.waiting.empty() ||
           !runner.ready.empty()) {
      runner.collect();
      if (!runner.ready.empty()) {
        auto m = std::move(runner.ready.front());
        runner.ready.pop_front();
        frame(std::move(m));
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
      frame(vorlan::Message::pages_scrolled(viewport_at(app, app.scroll_y)));
      // The window's tick while an import is under way (its subscription, every 100 ms).
      if (app.import && Clock::now() - last_tick >= std::chrono::milliseconds(100)) {
        last_tick = Clock::now();
        frame(vorlan::Message::import_progress());
      }
    }
    const double first_page = std::chrono::duration<double>(Clock::now() - *opened_at).count();
    const double rss_open = vorlan_bench::status_mb("VmRSS");
    // A view of the same state once more, as any later frame builds it.
    const auto again = Clock::now();
    benchmark::DoNotOptimize(app.view());
    const double later_view =
        std::chrono::duration<double, std::milli>(Clock::now() - again).count();
    // From the first page to the last, four viewports a step (a drag of the scroll bar).
    const float end = app.page_pitch() * float(app.page_slots.size());
    double scroll_longest = 0, scroll_total = 0;
    std::size_t steps = 0;
    for (float y = 0; y < end; y += app.viewport_height * 4, ++steps) {
      const auto start = Clock::now();
      runner.run(app.update(vorlan::Message::pages_scrolled(viewport_at(app, y))));
      const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      scroll_longest = std::max(scroll_longest, took);
      scroll_total += took;
    }
    state.counters["pages"] = double(app.document.pages.size());
    state.counters["first_preview_s"] = first_preview;
    state.counters["preview_pages"] = double(preview_pages);
    state.counters["preview_frame_ms"] = preview_frame;
    state.counters["last_preview_pages"] = double(last_preview_pages);
    state.counters["last_preview_s"] = last_preview;
    state.counters["preview_growths"] = double(growths);
    state.counters["first_growth_s"] = first_growth;
    state.counters["growth_frame_ms"] = growth_frame;
    state.counters["first_page_s"] = first_page;
    state.counters["longest_stall_ms"] = longest;
    state.counters["arrival_ms"] = arrival;
    state.counters["arrival_update_ms"] = arrival_update;
    state.counters["arrival_view_ms"] = arrival_view;
    state.counters["later_view_ms"] = later_view;
    state.counters["scroll_longest_ms"] = scroll_longest;
    state.counters["scroll_mean_ms"] = steps ? scroll_total / double(steps) : 0;
    state.counters["rss_open_MB"] = rss_open;
    state.counters["rss_scrolled_MB"] = vorlan_bench::status_mb("VmRSS");
    state.counters["rss_peak_MB"] = vorlan_bench::status_mb("VmHWM");
  }
}

BENCHMARK(BM_LongImport)
    ->ArgName("preview")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The same import in the window as the writer meets it: the window's own event loop runs it
// (its threads, its ticks, every frame painted), keys are typed the moment the script is in,
// and the two-second copy timer is left to fire after them. Reports, in milliseconds, the
// longest stretch the window left unanswered (one turn of its event loop, or the turns from the
// one that took the script in to the one that drew it), that hand-over (its turns until its
// frame is drawn), the first key after it and the next ones (median and slowest), the turn that
// began the first automatic copy, the longest turn from then until the copy's answer is taken,
// and the blocks that copy took from the editor; in seconds the first preview page drawn and the
// script in; the hand-over's CPU time on this thread beside its wall time; and the resident
// memory. The windows are never destroyed: one torn down at exit crashes in Qt's teardown, so
// each run of several is best a process of its own.
void BM_LongImportInWindow(benchmark::State& state) {
  using vorlan::Message;
  const auto& path = long_fountain(20u << 20);
  for (auto _ : state) {
    const auto folder = vorlan_bench::scratch_folder("vorlan-long-import");
    auto* window = window_writing_in(folder);
    vorlan::App& app = window->app();
    const std::uint64_t before = app.document_count;
    double longest = 0;
    double turn_cpu = 0;  // this thread's CPU time in the last turn, milliseconds
    // One turn of the event loop: what was waiting handled and drawn.
    const auto turn = [&] {
      const double cpu = thread_cpu_ms();
      const auto start = Clock::now();
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      turn_cpu = thread_cpu_ms() - cpu;
      longest = std::max(longest, took);
      return took;
    };
    const auto opened_at = Clock::now();
    const auto since_open = [&] {
      return std::chrono::duration<double>(Clock::now() - opened_at).count();
    };
    window->send(Message::opened(path));
    double first_preview = 0;
    // The turns from the one that takes the script in to the one that draws its frame: an event
    // meeting the window between them waits for the view of the new script all the same.
    double arrival = 0;
    double arrival_cpu = 0;
    std::optional<std::size_t> frames_at_arrival;
    bool drawn = false;
    while (app.document_count == before || app.import || !drawn) {
      const std::size_t frames = window->frames();
      const double took = turn();
      if (first_preview == 0 && vorlan::files::preview_of(app) &&
          !app.import->preview_slots.empty() && app.import->preview_slots.front().raster)
        first_preview = since_open();
      if (!frames_at_arrival && app.document_count != before) frames_at_arrival = frames;
      if (frames_at_arrival && !drawn) {
        arrival += took;
        arrival_cpu += turn_cpu;
        drawn = window->frames() > *frames_at_arrival;
      }
      if (since_open() > 120) return state.SkipWithError("the script never came in");
      if (!frames_at_arrival || drawn) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    longest = std::max(longest, arrival);
    const double script_in = since_open();
    // Keys the moment the script is in: the first, then more at a typist's pace.
    const auto key_time = [&](const toolkit::event::KeyPressed& key) {
      const auto start = Clock::now();
      window->key(key);
      const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      longest = std::max(longest, took);
      return took;
    };
    const std::uint64_t revision = app.editor.revision;
    const double first_key = key_time(vorlan_bench::typed("x"));
    if (app.editor.revision == revision) return state.SkipWithError("the key did not reach it");
    std::vector<double> keys;
    for (int i = 0; i < 10; ++i) {
      const auto until = Clock::now() + std::chrono::milliseconds(60);
      while (Clock::now() < until) {
        turn();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      keys.push_back(key_time(vorlan_bench::typed("y")));
    }
    // The copy timer fires within two seconds of the change: the turn that begins the copy,
    // then the copy's answer.
    double copy_turn = 0;
    double copy_longest = 0;  // from the turn that began it to the one that took its answer
    bool began = false;
    const auto copy_by = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < copy_by && (!began || app.auto_copy.running)) {
      const bool running = app.auto_copy.running;
      const double took = turn();
      if (!running && app.auto_copy.running) {
        began = true;
        copy_turn = took;
      }
      if (began) copy_longest = std::max(copy_longest, took);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!began) return state.SkipWithError("no automatic copy began");
    std::ranges::sort(keys);
    state.counters["pages"] = double(app.document.pages.size());
    state.counters["first_preview_s"] = first_preview;
    state.counters["script_in_s"] = script_in;
    state.counters["longest_unanswered_ms"] = longest;
    state.counters["arrival_ms"] = arrival;
    state.counters["arrival_cpu_ms"] = arrival_cpu;
    state.counters["first_key_ms"] = first_key;
    state.counters["key_p50_ms"] = keys[keys.size() / 2];
    state.counters["key_max_ms"] = keys.back();
    state.counters["first_copy_ms"] = copy_turn;
    state.counters["copy_longest_ms"] = copy_longest;
    state.counters["copied_blocks"] = double(app.auto_copy.copied_blocks);
    state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
    state.counters["rss_peak_MB"] = vorlan_bench::status_mb("VmHWM");
  }
}

BENCHMARK(BM_LongImportInWindow)->Iterations(1)->Unit(benchmark::kSecond);

// A long plain script in the window replaced by another document, as a writer opens the next one:
// the window's own event loop runs it, as above. The long script is first taken in from the
// Fountain file, with the layout its import made (argument `laid` 0) or laid out again by the
// window's own typesetter (1, as a long .vorlan file opens), then replaced (argument `by`) by a
// short Fountain file opened in place (0), a new script (1) or another long import (2), and a
// key is typed into what came in as soon as it is drawn. Reports, in milliseconds, the longest
// turn of the event loop over the 8 s from the replacement (and its CPU time, instructions and
// when it came), the turn that took most CPU time, that key (its wall time and instructions)
// beside a key typed once all is freed, and the turns that took the replacement in; the layouts
// waiting for the window's thread at most and when the key came, and in seconds the time until
// the last of them was freed.
void BM_ReplaceLongScriptInWindow(benchmark::State& state) {
  using vorlan::Message;
  const auto& path = long_fountain(20u << 20);
  const bool laid_by_window = state.range(0) == 1;
  const int by = int(state.range(1));
  for (auto _ : state) {
    const auto folder = vorlan_bench::scratch_folder("vorlan-replace-long");
    const auto short_file = folder / "short.fountain";
    std::ofstream(short_file, std::ios::binary)
        << vorlan_formats::fountain::write(vorlan_bench::feature_script(120, 7));
    const auto other_long = folder / "other.fountain";
    if (by == 2) std::filesystem::copy_file(path, other_long);
    auto* window = window_writing_in(folder);
    vorlan::App& app = window->app();
    const vorlan_bench::ThreadInstructions counter;
    double longest = 0, longest_cpu = 0;
    std::uint64_t longest_instructions = 0;
    Clock::time_point longest_at{};
    double most_cpu = 0;  // the turn that took most of this thread's CPU time
    const auto turn = [&] {
      const double cpu = thread_cpu_ms();
      const std::uint64_t ran = counter.now();
      const auto start = Clock::now();
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      most_cpu = std::max(most_cpu, thread_cpu_ms() - cpu);
      if (took > longest) {
        longest = took;
        longest_at = start;
        longest_cpu = thread_cpu_ms() - cpu;
        longest_instructions = counter.now() - ran;
      }
      return took;
    };
    // Until a document beyond `before` is in, no import under way, and its frame drawn.
    const auto take_in = [&](std::uint64_t before, double& arrival) {
      const auto from = Clock::now();
      std::optional<std::size_t> frames_at;
      while (true) {
        const std::size_t frames = window->frames();
        const double took = turn();
        if (!frames_at && app.document_count != before && !app.import) frames_at = frames;
        if (frames_at) {
          arrival += took;
          if (window->frames() > *frames_at) return true;
        }
        if (Clock::now() - from > std::chrono::seconds(120)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
    const auto idle_for = [&](std::chrono::milliseconds span) {
      const auto until = Clock::now() + span;
      while (Clock::now() < until) {
        turn();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
    double ignored_arrival = 0;
    window->send(Message::opened(path));
    if (!take_in(0, ignored_arrival)) return state.SkipWithError("the long script never came in");
    if (laid_by_window) {
      app.retypeset();
      window->finish();
    }
    idle_for(std::chrono::seconds(3));
    if (app.editor.script.blocks.size() < 100000)
      return state.SkipWithError("the long script is not open");

    longest = longest_cpu = most_cpu = 0;
    longest_instructions = 0;
    const std::uint64_t before = app.document_count;
    const auto replaced_at = Clock::now();
    // Posted, so that the turn that handles it is timed as any other.
    window->runtime().post(by == 0   ? Message::opened(short_file)
                           : by == 1 ? Message::new_script()
                                     : Message::opened(other_long));
    double arrival = 0;
    if (!take_in(before, arrival)) return state.SkipWithError("the replacement never came in");
    if (app.editor.script.blocks.size() >= 100000 && by != 2)
      return state.SkipWithError("the long script is still open");
    const auto key = [&](const char* c, std::uint64_t& instructions) {
      const std::uint64_t ran = counter.now();
      const auto start = Clock::now();
      window->key(vorlan_bench::typed(c));
      const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      instructions = counter.now() - ran;
      if (took > longest) {
        longest = took;
        longest_at = start;
      }
      return took;
    };
    // The key comes once the worker has let go of the long script's layout.
    std::size_t most_waiting = 0;
    const auto settle_by = Clock::now() + std::chrono::milliseconds(400);
    while (Clock::now() < settle_by) {
      turn();
      most_waiting =
          std::max(most_waiting, vorlan_layout::typeset::released_waiting(*app.typesetter));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::size_t waiting_at_key = vorlan_layout::typeset::released_waiting(*app.typesetter);
    std::uint64_t key_instructions = 0;
    const double first_key = key("x", key_instructions);
    // Then for 8 s, and on until nothing waits, at most 30 s: the worker frees what was left
    // behind, and its layouts come back to this thread as it goes.
    std::optional<Clock::time_point> freed;
    const auto watch_until = replaced_at + std::chrono::seconds(8);
    const auto stop_by = replaced_at + std::chrono::seconds(30);
    while (Clock::now() < stop_by && (Clock::now() < watch_until || !freed)) {
      turn();
      const std::size_t waiting = vorlan_layout::typeset::released_waiting(*app.typesetter);
      most_waiting = std::max(most_waiting, waiting);
      if (waiting == 0 && !freed) freed = Clock::now();
      if (waiting != 0) freed.reset();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!freed) return state.SkipWithError("what was left behind was never freed");
    std::uint64_t later_instructions = 0;
    const double later_key = key("y", later_instructions);
    state.counters["longest_turn_ms"] = longest;
    state.counters["longest_turn_cpu_ms"] = longest_cpu;
    state.counters["most_cpu_turn_ms"] = most_cpu;
    state.counters["longest_turn_at_s"] =
        std::chrono::duration<double>(longest_at - replaced_at).count();
    state.counters["arrival_ms"] = arrival;
    state.counters["first_key_ms"] = first_key;
    state.counters["later_key_ms"] = later_key;
    // Where the machine lets the process count instructions.
    if (counter.counting()) {
      state.counters["longest_turn_Minstr"] = double(longest_instructions) / 1e6;
      state.counters["first_key_Minstr"] = double(key_instructions) / 1e6;
      state.counters["later_key_Minstr"] = double(later_instructions) / 1e6;
    }
    state.counters["waiting_most"] = double(most_waiting);
    state.counters["waiting_at_key"] = double(waiting_at_key);
    state.counters["all_freed_s"] = std::chrono::duration<double>(*freed - replaced_at).count();
    state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
  }
}

BENCHMARK(BM_ReplaceLongScriptInWindow)
    ->ArgNames({"laid", "by"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
