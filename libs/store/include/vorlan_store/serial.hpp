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

// When the stored episodes' images are read. The open episode's script and the rows of the
// episodes (their ids, positions and stored hashes) are always read before load_serial returns.
enum class Images : std::uint8_t {
  // On a thread of their own, in the same read of the file, right after: the document opens
  // without waiting for megabytes it does not show, and a look at an image before it is in
  // waits for it. Each image read is checked against its stored hash.
  Meanwhile,
  // All of them before load_serial returns.
  Now,
  // No thread: the first look at any of them reads them all on the thread that looks.
  WhenLooked,
};
struct LoadOptions {
  Images images = Images::Meanwhile;
};

[[nodiscard]] Result<Document> load_serial(const std::filesystem::path& path,
                                           const LoadOptions& options = {});
// How many of the serial's images are in (read or made), without waiting for any.
std::size_t images_in(const Serial& serial);
// Saves in one transaction, the schema of a new or older file included: on
// any failure the file keeps its previous content, and a file the save was
// to make is not left behind. Without a serial, the file keeps no stored
// episodes. `options.save_as` tells a save over a file the writer chose in
// a save dialog, which replaces that file whole.
[[nodiscard]] Result<void> save_serial(const std::filesystem::path& path,
                                       const vorlan_core::script::Script& script,
                                       const Serial* serial, const WriteOptions& options = {});

}  // namespace vorlan_store
