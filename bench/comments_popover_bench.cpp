// A letter typed into the comment box while the comments popover lists many comments, each of
// Urdu with an English word in it (the mix whose lines are broken by measured widths): the key
// injected into the booted window (offscreen, painting in software) as the window would deliver
// it, through the runtime and App::update, until the frame is drawn. Every letter is taken back
// by an untimed Backspace.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "app/app.hpp"
#include "support/app_window.hpp"
#include "support/feature_script.hpp"

namespace {

using vorlan::App;
using Clock = std::chrono::steady_clock;

// `count` comments spread over the script, each a few lines of Urdu with one English word.
vorlan_core::script::Script commented(std::size_t count) {
  auto script = vorlan_bench::feature_script(2250);
  const std::size_t step = std::max<std::size_t>(1, script.blocks.size() / count);
  for (std::size_t i = 0; i < count; ++i) {
    auto& block = script.blocks[(i * step) % script.blocks.size()];
    block.comments.push_back({.quote = {},
                              .text = "یہ منظر " + std::to_string(i + 1) +
                                      " بہت لمبا ہے، اسے Flashback کے بعد رکھیں اور آخری "
                                      "مکالمہ چھوٹا کر دیں تاکہ اگلا منظر جلدی شروع ہو",
                              .author = {},
                              .day = "2026-03-01",
                              .resolved = false});
  }
  return script;
}

struct Commenting {
  std::unique_ptr<vorlan_bench::AppWindow> window;
  explicit Commenting(std::size_t count) {
    window = std::make_unique<vorlan_bench::AppWindow>([&](App& app) {
      app.set_document(commented(count), std::nullopt, std::nullopt);
      app.close_overlays();
      app.new_script_open = false;
    });
    window->send(vorlan::Message::open_comments(1));
    window->finish();
  }
};

// Made once and never destroyed: a window torn down at exit, after the statics Qt made while it
// was built, crashes in Qt's teardown.
Commenting& commenting(std::size_t count) {
  static std::map<std::size_t, Commenting*> made;
  auto& slot = made[count];
  if (!slot) slot = std::make_unique<Commenting>(count).release();
  return *slot;
}

void BM_LetterInCommentBox(benchmark::State& state) {
  Commenting& c = commenting(std::size_t(state.range(0)));
  const auto a = vorlan_bench::typed("a");
  const auto back = vorlan_bench::named(toolkit::NamedKey::Backspace);
  for (int i = 0; i < 3; ++i) c.window->key(a), c.window->key(back);  // first-frame caches
  for (auto _ : state) {
    const auto start = Clock::now();
    c.window->key(a);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    c.window->key(back);
  }
  c.window->key(a);
  if (c.window->app().comment_area.text() != "a")
    state.SkipWithError("the keys did not reach the comment box");
  c.window->key(back);
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
}
BENCHMARK(BM_LetterInCommentBox)
    ->ArgName("comments")
    ->Arg(150)
    ->Arg(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
