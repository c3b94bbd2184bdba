#pragma once
// Small steps the serial feature's files share.
#include <cstdint>
#include <limits>

#include <vorlan_store/image.hpp>

#include "app/app.hpp"
#include "serial/serial.hpp"

namespace vorlan::serial::detail {

// An automatic copy still being written for what was shown before is not taken for this.
inline void bump_document(App& app) {
  ++app.document_count;
  app.auto_copy.revision.reset();
}

// No change counter reaches the largest value, so the document stays unsaved until saved.
inline void mark_unsaved(App& app) {
  app.editor.saved_revision = std::numeric_limits<std::uint64_t>::max();
}

// The stored episode with that id in either list; none when it is not stored.
inline vorlan_store::StoredEpisode* find_stored(Episodes& serial, std::int64_t id) {
  for (auto* list : {&serial.before, &serial.after})
    for (auto& e : *list)
      if (e.id == id) return &e;
  return nullptr;
}

// The summary of stored episode `id` made meanwhile and not yet taken, waiting for it; none when
// there is none (or it is of an image the episode no longer holds, or `infos` has a newer one).
inline SharedInfo summary_under_way(const Episodes& serial, std::int64_t id) {
  if (!serial.summaries || serial.infos.contains(id)) return nullptr;
  const auto& under_way = *serial.summaries;
  for (std::size_t i = 0; i < under_way.ids.size(); ++i) {
    if (under_way.ids[i] != id) continue;
    const auto* stored = find_stored(const_cast<Episodes&>(serial), id);
    if (!stored || (stored->image != under_way.images[i] && !stored->damaged)) return nullptr;
    if (under_way.running) under_way.running->wait();
    return (*under_way.made)[i];
  }
  return nullptr;
}

// The words of the summaries made meanwhile and not yet taken, waiting for them.
inline std::uint64_t words_under_way(const Episodes& serial) {
  if (!serial.summaries) return 0;
  std::uint64_t words = 0;
  for (const auto id : serial.summaries->ids)
    if (const auto info = summary_under_way(serial, id)) words += info->words;
  return words;
}

inline SharedInfo share(EpisodeInfo info) {
  return std::make_shared<const EpisodeInfo>(std::move(info));
}

}  // namespace vorlan::serial::detail
