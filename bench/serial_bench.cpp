// A serial of 20 episodes of about 60 pages each. Switching episodes through App::update: the
// open episode encoded into a database image, the next one decoded and typeset, the pages in
// view drawn; the three steps also on their own. And the export of the whole serial to one PDF
// as its background task does it, with a typesetter of its own.
#include <benchmark/benchmark.h>

#include <vorlan_store/image.hpp>

#include <unistd.h>
#include <filesystem>

#include "app.hpp"
#include "serial_export.hpp"
#include "support/feature_script.hpp"
#include "support/typesetter.hpp"

namespace {

using vorlan::App;
using vorlan::Message;

constexpr std::size_t kEpisodes = 20;
constexpr std::size_t kBlocks = 1600;  // some 60 pages

vorlan_core::script::Script episode(std::size_t k) {
  return vorlan_bench::feature_script(kBlocks, std::uint32_t(k + 1));
}

struct Season {
  App app;
  Season() {
    vorlan::Startup startup;
    startup.fonts_dir = std::filesystem::path(VORLAN_FONTS_DIR);
    app = App::boot(std::move(startup)).first;
    vorlan_store::Serial serial;
    for (std::size_t k = 1; k < kEpisodes; ++k)
      serial.after.push_back(vorlan_store::StoredEpisode::make(
          std::int64_t(k), *vorlan_store::episode_bytes(episode(k))));
    serial.open_id = 0;
    serial.next_id = std::int64_t(kEpisodes);
    app.set_document(episode(0), std::move(serial), std::nullopt);
    app.viewport_width = 1200;
    app.viewport_height = 900;
  }
};

Season& season() {
  static Season instance;
  return instance;
}

void BM_SwitchEpisode(benchmark::State& state) {
  App& app = season().app;
  std::size_t target = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(app.update(Message::go_to_episode(target)));
    target = (target + 7) % kEpisodes;
  }
  state.counters["pages"] = double(app.document.pages.size());
}
BENCHMARK(BM_SwitchEpisode)->Unit(benchmark::kMillisecond);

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

void BM_TypesetEpisode(benchmark::State& state) {
  const auto script = episode(3);
  auto& typesetter = vorlan_bench::typesetter();
  for (auto _ : state) benchmark::DoNotOptimize(typesetter.typeset(script));
}
BENCHMARK(BM_TypesetEpisode)->Unit(benchmark::kMillisecond);

void BM_SerialToOnePdf(benchmark::State& state) {
  App& app = season().app;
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
BENCHMARK(BM_SerialToOnePdf)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
