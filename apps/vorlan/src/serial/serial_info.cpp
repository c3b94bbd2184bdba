// Summaries of episodes, the serial-wide data that travels with the open one, and building the
// serial state from what the store read.
#include "serial/serial.hpp"

#include <vorlan_core/report.hpp>
#include <vorlan_store/image.hpp>

#include <algorithm>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

namespace vorlan::serial {

std::span<const std::uint8_t> image_of(const vorlan_store::StoredEpisode& episode) {
  // A damaged episode's bytes are kept as they are, never read as a script.
  if (!episode.image || episode.damaged || !episode.image->intact()) return {};
  return *episode.image;
}

EpisodeInfo EpisodeInfo::of(const vorlan_core::script::Script& script) {
  EpisodeInfo info;
  for (const auto& scene : script.scenes()) info.scenes.emplace_back(scene.heading);
  const auto rows = vorlan_core::report::scenes(script);
  for (auto& row : vorlan_core::report::cast(script, rows))
    info.cast.push_back({std::move(row.name), row.words, row.speeches});
  info.words = script.word_count();
  return info;
}

EpisodeInfo EpisodeInfo::of_bytes(std::span<const std::uint8_t> image) {
  auto script = vorlan_store::episode_script(image);
  if (!script) return {};
  return of(*script);
}

Shared Shared::of(const vorlan_core::script::Script& script) {
  return {script.profiles, script.writing, script.vocabulary};
}

void Shared::give(vorlan_core::script::Script& script) const {
  script.profiles = profiles;
  script.writing = writing;
  script.vocabulary = vocabulary;
}

namespace {

// The summaries of `stored`, in its order. Each decodes its own image and shares nothing with the
// others, so they are made on a few threads at once and joined before this returns.
std::vector<SharedInfo> summarise_all(std::span<const vorlan_store::StoredEpisode* const> stored) {
  std::vector<SharedInfo> out(stored.size());
  const auto make = [&](std::size_t from, std::size_t step) {
    for (std::size_t i = from; i < stored.size(); i += step)
      out[i] = std::make_shared<const EpisodeInfo>(EpisodeInfo::of_bytes(image_of(*stored[i])));
  };
  constexpr std::size_t kMostThreads = 4;
  const std::size_t threads =
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostThreads);
  const std::size_t helpers =
      std::min(threads, stored.size()) - std::min<std::size_t>(1, stored.size());
  std::vector<std::future<void>> running;
  running.reserve(helpers);
  for (std::size_t k = 1; k <= helpers; ++k)
    running.push_back(std::async(std::launch::async, make, k, helpers + 1));
  make(0, helpers + 1);
  for (auto& done : running) done.get();
  return out;
}

}  // namespace

Episodes Episodes::from(vorlan_store::Serial serial) {
  Episodes episodes;
  episodes.before = std::move(serial.before);
  episodes.after = std::move(serial.after);
  episodes.open_id = serial.open_id;
  episodes.next_id = serial.next_id;
  std::vector<const vorlan_store::StoredEpisode*> stored;
  stored.reserve(episodes.before.size() + episodes.after.size());
  for (const auto* list : {&episodes.before, &episodes.after})
    for (const auto& e : *list) stored.push_back(&e);
  auto made = summarise_all(stored);
  for (std::size_t i = 0; i < stored.size(); ++i)
    episodes.infos[stored[i]->id] = std::move(made[i]);
  return episodes;
}

std::pair<Episodes, SummariesUnderWay> Episodes::summarised_meanwhile(vorlan_store::Serial serial) {
  Episodes episodes;
  episodes.before = std::move(serial.before);
  episodes.after = std::move(serial.after);
  episodes.open_id = serial.open_id;
  episodes.next_id = serial.next_id;
  SummariesUnderWay under_way;
  for (const auto* list : {&episodes.before, &episodes.after})
    for (const auto& e : *list) {
      under_way.ids.push_back(e.id);
      under_way.images.push_back(e.damaged ? nullptr : e.image);
    }
  under_way.made = std::make_shared<std::vector<SharedInfo>>(under_way.ids.size());
  if (under_way.ids.empty()) return {std::move(episodes), std::move(under_way)};
  // The images and the list of answers are shared with the threads, so that each answer has a
  // place of its own whatever becomes of the serial meanwhile; the threads are never joined, a
  // serial closed meanwhile leaves them to finish on their own. An image still being read is
  // waited for there.
  auto images = std::make_shared<const std::vector<std::shared_ptr<const vorlan_store::Blob>>>(
      under_way.images);
  constexpr std::size_t kMostThreads = 3;
  const std::size_t threads =
      std::min(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostThreads),
               images->size());
  under_way.running = std::make_shared<std::latch>(std::ptrdiff_t(threads));
  for (std::size_t k = 0; k < threads; ++k) {
    const auto work = [k, threads, made = under_way.made, images, done = under_way.running] {
      for (std::size_t i = k; i < images->size(); i += threads) {
        const auto& image = (*images)[i];
        (*made)[i] = std::make_shared<const EpisodeInfo>(
            image && image->intact() ? EpisodeInfo::of_bytes(*image) : EpisodeInfo{});
      }
      done->count_down();
    };
    try {
      std::thread(work).detach();
    } catch (const std::system_error&) {
      work();  // no thread to be had: made here
    }
  }
  return {std::move(episodes), std::move(under_way)};
}

void take_summaries(Episodes& serial, SummariesUnderWay summaries) {
  serial.summaries = std::make_shared<SummariesUnderWay>(std::move(summaries));
  (void)take_made_summaries(serial, true);
}

bool take_made_summaries(Episodes& serial, bool wait) {
  if (!serial.summaries) return true;
  auto& under_way = *serial.summaries;
  if (under_way.running) {
    if (wait)
      under_way.running->wait();
    else if (!under_way.running->try_wait())
      return false;
  }
  // Only where nothing newer stands: an episode opened, rewritten or summarised again meanwhile
  // keeps what it has.
  for (std::size_t i = 0; i < under_way.ids.size(); ++i) {
    const std::int64_t id = under_way.ids[i];
    if (serial.infos.contains(id) || id == serial.open_id) continue;
    const vorlan_store::StoredEpisode* stored = nullptr;
    for (const auto* list : {&serial.before, &serial.after})
      for (const auto& e : *list)
        if (e.id == id) stored = &e;
    if (!stored || (stored->image != under_way.images[i] && !stored->damaged)) continue;
    serial.infos[id] = std::move((*under_way.made)[i]);
  }
  serial.summaries.reset();
  // Every image has been read for its summary: one whose bytes are not those saved is damaged,
  // as if the open had found it so.
  for (auto* list : {&serial.before, &serial.after})
    for (auto& e : *list)
      if (!e.damaged && e.image && e.image->arrived() && !e.image->intact()) e.damaged = true;
  return true;
}

std::uint64_t Episodes::stored_words() const {
  std::uint64_t sum = 0;
  for (const auto& [id, info] : infos)
    if (info) sum += info->words;
  return sum;
}

}  // namespace vorlan::serial
