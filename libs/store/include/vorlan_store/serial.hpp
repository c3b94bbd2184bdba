#pragma once
// A document file with its serial: the open episode lives in the script
// tables, every other episode is a database image in `episodes`.
#include <vorlan_store/image.hpp>
#include <vorlan_store/write.hpp>

#include <vorlan_core/script.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace vorlan_store {

// The episodes other than the open one. Positions count from 0: `before[i]`
// is at i, the open episode at before.size(), `after[j]` after it.
struct Serial {
  std::vector<StoredEpisode> before;
  std::vector<StoredEpisode> after;
  std::int64_t open_id = 0;
  std::int64_t next_id = 0;
  friend bool operator==(const Serial&, const Serial&) = default;
};

struct Document {
  vorlan_core::script::Script script;  // the open episode, with the serial's shared data
  std::optional<Serial> serial;        // absent for a single script
};

[[nodiscard]] Result<Document> load_serial(const std::filesystem::path& path);
// Saves in one transaction, the schema of a new or older file included: on
// any failure the file keeps its previous content, and a file the save was
// to make is not left behind. Without a serial, the file keeps no stored
// episodes. `options.save_as` tells a save over a file the writer chose in
// a save dialog, which replaces that file whole.
[[nodiscard]] Result<void> save_serial(const std::filesystem::path& path,
                                       const vorlan_core::script::Script& script,
                                       const Serial* serial, const WriteOptions& options = {});

}  // namespace vorlan_store
