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

inline SharedInfo share(EpisodeInfo info) {
  return std::make_shared<const EpisodeInfo>(std::move(info));
}

}  // namespace vorlan::serial::detail
