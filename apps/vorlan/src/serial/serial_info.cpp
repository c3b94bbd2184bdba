// Summaries of episodes, the serial-wide data that travels with the open one, and building the
// serial state from what the store read.
#include "serial/serial.hpp"

#include <vorlan_core/report.hpp>
#include <vorlan_store/image.hpp>

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

namespace vorlan::serial {

std::span<const std::uint8_t> image_of(const vorlan_store::StoredEpisode& episode) {
  // A damaged episode's bytes are kept as they are, never read as a script.
  if (!episode.image || episode.damaged) return {};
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
std::vector<SharedInfo> summaries(std::span<const vorlan_store::StoredEpisode* const> stored) {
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
  auto made = summaries(stored);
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
  std::vector<std::shared_ptr<const vorlan_store::Blob>> images;
  for (const auto* list : {&episodes.before, &episodes.after})
    for (const auto& e : *list) {
      under_way.ids.push_back(e.id);
      images.push_back(e.image);
    }
  under_way.made = std::make_shared<std::vector<SharedInfo>>(images.size());
  if (images.empty()) return {std::move(episodes), std::move(under_way)};
  // The images and the list of answers are shared with the threads, so that each answer has a
  // place of its own whatever becomes of the serial meanwhile.
  auto shared_images =
      std::make_shared<const std::vector<std::shared_ptr<const vorlan_store::Blob>>>(
          std::move(images));
  constexpr std::size_t kMostThreads = 3;
  const std::size_t threads =
      std::min(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostThreads),
               shared_images->size());
  for (std::size_t k = 0; k < threads; ++k)
    under_way.running.push_back(
        std::async(std::launch::async, [k, threads, made = under_way.made, shared_images] {
          for (std::size_t i = k; i < shared_images->size(); i += threads) {
            const auto& image = (*shared_images)[i];
            (*made)[i] = std::make_shared<const EpisodeInfo>(image ? EpisodeInfo::of_bytes(*image)
                                                                   : EpisodeInfo{});
          }
        }));
  return {std::move(episodes), std::move(under_way)};
}

void take_summaries(Episodes& serial, SummariesUnderWay summaries) {
  for (auto& done : summaries.running) done.get();
  for (std::size_t i = 0; i < summaries.ids.size(); ++i)
    serial.infos[summaries.ids[i]] = std::move((*summaries.made)[i]);
}

std::uint64_t Episodes::stored_words() const {
  std::uint64_t sum = 0;
  for (const auto& [id, info] : infos)
    if (info) sum += info->words;
  return sum;
}

}  // namespace vorlan::serial
