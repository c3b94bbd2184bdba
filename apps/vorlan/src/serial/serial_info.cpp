// Summaries of episodes, the serial-wide data that travels with the open one, and building the
// serial state from what the store read.
#include "serial/serial.hpp"

#include <vorlan_core/report.hpp>
#include <vorlan_store/image.hpp>

namespace vorlan::serial {

std::span<const std::uint8_t> image_of(const vorlan_store::StoredEpisode& episode) {
  if (!episode.image) return {};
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

Episodes Episodes::from(vorlan_store::Serial serial) {
  Episodes episodes;
  episodes.before = std::move(serial.before);
  episodes.after = std::move(serial.after);
  episodes.open_id = serial.open_id;
  episodes.next_id = serial.next_id;
  for (const auto* list : {&episodes.before, &episodes.after})
    for (const auto& e : *list)
      episodes.infos[e.id] = std::make_shared<const EpisodeInfo>(EpisodeInfo::of_bytes(image_of(e)));
  return episodes;
}

std::uint64_t Episodes::stored_words() const {
  std::uint64_t sum = 0;
  for (const auto& [id, info] : infos)
    if (info) sum += info->words;
  return sum;
}

}  // namespace vorlan::serial
