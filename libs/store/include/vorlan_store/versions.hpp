#pragma once
// Saved versions of a document's episodes: whole database images in the
// `snapshots` table, with skip-if-unchanged and retention of the automatic ones.
#include <vorlan_store/database.hpp>
#include <vorlan_store/write.hpp>

#include <vorlan_core/script.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan_store {

enum class SnapshotKind : std::uint8_t { Named = 0, Daily = 1, Export = 2, Restore = 3 };

std::string_view kind_text(SnapshotKind kind);
// "daily", "export" and "restore" name their kinds; any other text is Named.
SnapshotKind snapshot_kind(std::string_view text);

// The automatic versions kept per episode; named ones are never counted.
inline constexpr std::int64_t kKeptAutomaticVersions = 10;

struct SnapshotInfo {
  std::int64_t id = 0;
  std::int64_t created = 0;  // Unix seconds
  std::string label;
  SnapshotKind kind = SnapshotKind::Named;
  std::int64_t words = -1;  // -1 when not counted
  friend bool operator==(const SnapshotInfo&, const SnapshotInfo&) = default;
};

// A whole row taken out for an undo of its deletion.
struct StoredSnapshot {
  std::int64_t id = 0;
  std::int64_t created = 0;
  std::string label;
  SnapshotKind kind = SnapshotKind::Named;
  std::optional<std::uint32_t> words;
  std::int64_t episode = 0;
  std::int64_t hash = 0;  // as stored
  Bytes script;
  std::int64_t image_hash = 0;  // of `script` as stored; 0 for a row kept before it was
  friend bool operator==(const StoredSnapshot&, const StoredSnapshot&) = default;
};

// FNV-1a over the debug texts of the title page, blocks, settings, profiles
// and (when it has words) vocabulary; never 0. The writing log is left out.
std::uint64_t content_hash(const vorlan_core::script::Script& script);

// Stores a version and gives its id; nothing when an automatic version equals
// the episode's newest one. `options.at` is the creation time.
[[nodiscard]] Result<std::optional<std::int64_t>> snapshot_as(
    const std::filesystem::path& path, const vorlan_core::script::Script& script,
    std::string_view label, std::int64_t episode, SnapshotKind kind,
    const WriteOptions& options = {});
[[nodiscard]] Result<std::int64_t> snapshot_episode(const std::filesystem::path& path,
                                                    const vorlan_core::script::Script& script,
                                                    std::string_view label, std::int64_t episode,
                                                    const WriteOptions& options = {});
// Newest first; never changes the file.
[[nodiscard]] Result<std::vector<SnapshotInfo>> snapshots_of(const std::filesystem::path& path,
                                                             std::int64_t episode);
// A version whose image does not read as it was kept (its stored image hash disagrees: a file
// written over in place and stopped part-way holds pages of two states) is refused as damaged.
[[nodiscard]] Result<vorlan_core::script::Script> load_snapshot(const std::filesystem::path& path,
                                                                std::int64_t id);
[[nodiscard]] Result<StoredSnapshot> take_snapshot(const std::filesystem::path& path,
                                                   std::int64_t id);
[[nodiscard]] Result<void> put_back_snapshot(const std::filesystem::path& path,
                                             const StoredSnapshot& snapshot);
// Sets the label and makes the version named, so it is never pruned.
[[nodiscard]] Result<void> rename_snapshot(const std::filesystem::path& path, std::int64_t id,
                                           std::string_view label);
// Keeps the episode as the file now holds it as a daily version, unless it
// has one created at or after `since` (Unix seconds).
[[nodiscard]] Result<std::optional<std::int64_t>> keep_saved_as_daily(
    const std::filesystem::path& path, std::int64_t episode, std::string_view label,
    std::int64_t since, const WriteOptions& options = {});

}  // namespace vorlan_store
