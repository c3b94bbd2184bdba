// The read-through's playback-side costs: time-stretching a minute of speech-rate audio, and the
// cache lookups made for every line of the cost estimate and every fetch.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>

#include "readthrough/store.hpp"
#include "readthrough/stretch.hpp"

namespace {

using vorlan::platform::audio::Clip;
using vorlan::readthrough::store::Cache;
using vorlan::readthrough::stretch::Stretch;

// One minute at 44.1 kHz of a voice-like mix: a fundamental with harmonics and a slow swell.
Clip minute_of_voice() {
  Clip clip{{}, 1, 44100};
  const std::size_t n = 60 * clip.rate;
  clip.samples.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / clip.rate;
    const double f = 140 + 20 * std::sin(2 * std::numbers::pi * 0.7 * t);
    double v = 0;
    for (int h = 1; h <= 5; ++h) v += std::sin(2 * std::numbers::pi * f * h * t) / h;
    clip.samples[i] =
        static_cast<float>(0.2 * v * (0.6 + 0.4 * std::sin(2 * std::numbers::pi * 3 * t)));
  }
  return clip;
}

void BM_StretchMinuteAt1_5(benchmark::State& state) {
  const Clip clip = minute_of_voice();
  auto speed = std::make_shared<std::atomic<float>>(1.5f);
  std::vector<float> out(4096);
  for (auto _ : state) {
    Stretch stretch(clip, speed);
    std::size_t total = 0;
    while (const std::size_t n = stretch.read(out)) total += n;
    benchmark::DoNotOptimize(total);
  }
  state.SetLabel("one minute of 44.1 kHz audio");
}
BENCHMARK(BM_StretchMinuteAt1_5)->Unit(benchmark::kMillisecond);

// A cache folder of `count` short lines, removed at the end.
class Filled {
 public:
  explicit Filled(int count) : count_(count) {
    char pattern[] = "/tmp/vorlan-bench-XXXXXX";
    cache_.folder = ::mkdtemp(pattern);
    const std::string audio(40'000, 'x');  // a short line's MP3
    for (int i = 0; i < count; ++i) cache_.keep("eleven_v4", "voice", false, text(i), audio);
  }
  ~Filled() { std::filesystem::remove_all(cache_.folder); }
  const Cache& cache() const { return cache_; }
  std::string text(int i) const { return "Line number " + std::to_string(i % count_) + "."; }

 private:
  int count_;
  Cache cache_;
};

// The cost estimate's check, for one cached and one uncached line: key, path, existence.
void BM_CacheExists(benchmark::State& state) {
  const Filled filled(static_cast<int>(state.range(0)));
  int i = 0;
  for (auto _ : state) {
    const std::string text = filled.text(i++);
    std::error_code error;
    for (const bool urdu : {false, true}) {
      benchmark::DoNotOptimize(
          std::filesystem::exists(filled.cache().path("eleven_v4", "voice", urdu, text), error));
    }
  }
}
BENCHMARK(BM_CacheExists)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The fetch thread's lookup of a cached line: the whole file read.
void BM_CacheRead(benchmark::State& state) {
  const Filled filled(static_cast<int>(state.range(0)));
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(filled.cache().read("eleven_v4", "voice", false, filled.text(i++)));
  }
}
BENCHMARK(BM_CacheRead)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
