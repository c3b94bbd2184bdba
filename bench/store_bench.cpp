// The document store: saving and opening a feature-length script, episode
// images, and saving a serial of 20 episodes. Saves go to the system's
// temporary folder (a real disk, with the file synced at every commit) and,
// for the cost without the disk, to /dev/shm where there is one. The syncs a
// save asks for are counted where the C library is called: this program's own
// fsync and fdatasync stand in front of the C library's, SQLite's included.
#include <support/feature_script.hpp>
#include <support/resident.hpp>

#include <vorlan_store/document.hpp>
#include <vorlan_store/image.hpp>
#include <vorlan_store/serial.hpp>
#include <vorlan_store/versions.hpp>

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace {
std::atomic<std::int64_t> syncs{0};
}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  syncs.fetch_add(1);
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
  syncs.fetch_add(1);
  return real(fd);
}

namespace {

namespace store = vorlan_store;
using vorlan_core::script::Script;

class Folder {
 public:
  explicit Folder(bool memory) {
    std::error_code ec;
    const bool shm = memory && std::filesystem::is_directory("/dev/shm", ec);
    const auto base =
        shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    std::string pattern = (base / "vorlan-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path file(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

const Script& feature() {
  static const Script script = vorlan_bench::feature_script();
  return script;
}

// A serial of `count` feature-length episodes with the first one open.
store::Serial serial_of(std::size_t count) {
  store::Serial serial;
  for (std::size_t i = 1; i < count; ++i) {
    auto image =
        store::episode_bytes(vorlan_bench::feature_script(3000, static_cast<std::uint32_t>(i + 1)));
    serial.after.push_back(
        store::StoredEpisode::make(static_cast<std::int64_t>(i), std::move(*image)));
  }
  serial.open_id = 0;
  serial.next_id = static_cast<std::int64_t>(count);
  return serial;
}

void BM_SaveFeature(benchmark::State& state) {
  const Folder folder(state.range(0) == 1);
  const auto path = folder.file("feature.vorlan");
  for (auto _ : state) {
    auto saved = store::save_serial(path, feature(), nullptr);
    if (!saved) state.SkipWithError(store::message(saved.error()).c_str());
  }
  state.counters["blocks"] = static_cast<double>(feature().blocks.size());
  state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
}
BENCHMARK(BM_SaveFeature)->ArgName("memory")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first save of a new document: the same script as above, to a file the
// save creates, with its schema, so the pair compares like with like.
void BM_SaveNewFeature(benchmark::State& state) {
  const Folder folder(state.range(0) == 1);
  const auto path = folder.file("feature.vorlan");
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(path);
    state.ResumeTiming();
    auto saved = store::save_serial(path, feature(), nullptr);
    if (!saved) state.SkipWithError(store::message(saved.error()).c_str());
  }
  state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
}
BENCHMARK(BM_SaveNewFeature)->ArgName("memory")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OpenFeature(benchmark::State& state) {
  const Folder folder(false);
  const auto path = folder.file("feature.vorlan");
  if (!store::save_serial(path, feature(), nullptr)) state.SkipWithError("save failed");
  for (auto _ : state) {
    auto document = store::load_serial(path);
    if (!document) state.SkipWithError(store::message(document.error()).c_str());
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(BM_OpenFeature)->Unit(benchmark::kMillisecond);

// Switching episodes: the one left becomes an image, the one opened is read.
void BM_EpisodeImage(benchmark::State& state) {
  for (auto _ : state) {
    auto image = store::episode_bytes(feature());
    auto back = store::episode_script(*image);
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_EpisodeImage)->Unit(benchmark::kMillisecond);

// The hash a stored episode is made with, over a feature's image.
void BM_ImageHash(benchmark::State& state) {
  const auto image = store::episode_bytes(feature());
  for (auto _ : state) benchmark::DoNotOptimize(store::image_hash(*image));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image->size()));
}
BENCHMARK(BM_ImageHash)->Unit(benchmark::kMicrosecond);

// The first save writes every episode's image; later saves only what changed: nothing
// (`resave` 1), the open episode's rows of a line typed into the middle before each save (2), or
// one stored episode's image, as a switch away from an edited episode leaves it (3).
void BM_SaveSerial20(benchmark::State& state) {
  const bool again = state.range(0) >= 1;
  const bool typed = state.range(0) == 2;
  const bool other = state.range(0) == 3;
  store::Serial serial = serial_of(20);
  // Two states of one stored episode, taken in turn.
  store::StoredEpisode edits[2];
  for (std::uint32_t k = 0; k < 2; ++k) {
    Script episode = vorlan_bench::feature_script(3000, 11);
    episode.blocks[episode.blocks.size() / 2].text += k == 0 ? " Thunder." : " Rain.";
    edits[k] = store::StoredEpisode::make(10, *store::episode_bytes(episode));
  }
  const Folder folder(false);
  const auto path = folder.file("serial.vorlan");
  Script script = feature();
  if (again && !store::save_serial(path, script, &serial)) state.SkipWithError("save failed");
  std::int64_t synced = 0;
  std::size_t turn = 0;
  for (auto _ : state) {
    if (!again || typed || other) {
      state.PauseTiming();
      if (!again) std::filesystem::remove(path);
      if (typed) script.blocks[script.blocks.size() / 2].text += 'x';
      if (other) serial.after[9] = edits[turn++ % 2];
      state.ResumeTiming();
    }
    const std::int64_t before = syncs.load();
    auto saved = store::save_serial(path, script, &serial);
    synced += syncs.load() - before;
    if (!saved) state.SkipWithError(store::message(saved.error()).c_str());
  }
  state.counters["syncs"] = static_cast<double>(synced) / static_cast<double>(state.iterations());
  if (again) state.counters["goal_ms"] = 15;
  state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
  state.counters["rss_peak_MB"] = vorlan_bench::status_mb("VmHWM");
}
BENCHMARK(BM_SaveSerial20)
    ->ArgName("resave")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);

// Opening the serial: the open episode and the episodes' rows, the images left to a thread of
// their own (untimed: each iteration waits for them, so that reads never pile up). With
// `images` 1, every image read before the open returns, as a read that must have them all does.
void BM_OpenSerial20(benchmark::State& state) {
  const bool now = state.range(0) == 1;
  const store::Serial serial = serial_of(20);
  const Folder folder(false);
  const auto path = folder.file("serial.vorlan");
  if (!store::save_serial(path, feature(), &serial)) state.SkipWithError("save failed");
  for (auto _ : state) {
    auto document = store::load_serial(path, {now ? store::Images::Now : store::Images::Meanwhile});
    if (!document || !document->serial) state.SkipWithError("the serial did not open");
    benchmark::DoNotOptimize(document);
    state.PauseTiming();
    for (const auto& e : document->serial->after) benchmark::DoNotOptimize(e.image->intact());
    document.value() = {};
    state.ResumeTiming();
  }
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
  state.counters["rss_peak_MB"] = vorlan_bench::status_mb("VmHWM");
}
BENCHMARK(BM_OpenSerial20)->ArgName("images")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// An automatic version of an unchanged script: one hash and one query.
void BM_UnchangedVersion(benchmark::State& state) {
  const Folder folder(false);
  const auto path = folder.file("versions.vorlan");
  if (!store::snapshot_as(path, feature(), "first", 0, store::SnapshotKind::Daily)) {
    state.SkipWithError("version failed");
  }
  for (auto _ : state) {
    auto id = store::snapshot_as(path, feature(), "again", 0, store::SnapshotKind::Daily);
    benchmark::DoNotOptimize(id);
  }
}
BENCHMARK(BM_UnchangedVersion)->Unit(benchmark::kMillisecond);

}  // namespace
