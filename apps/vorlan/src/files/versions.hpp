#pragma once
// Saved versions: the versions panel's state, the version kept for one undo of a delete, and the
// daily version a save in place keeps of the file's earlier content.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <vorlan_store/versions.hpp>

namespace vorlan::versions {

struct VersionsPanel {
  struct Rename {
    std::int64_t id = 0;
    std::string name;  // the field's text
    friend bool operator==(const Rename&, const Rename&) = default;
  };
  std::vector<vorlan_store::SnapshotInfo> rows;  // the open episode's versions, newest first
  std::optional<Rename> rename;
  bool read_only = false;  // nobody may write the file
  friend bool operator==(const VersionsPanel&, const VersionsPanel&) = default;
};

// A version deleted and kept for its undo, with its file.
struct Deleted {
  std::filesystem::path path;
  vorlan_store::StoredSnapshot row;
};

// The file, episode and local day a daily version was last found due for.
struct DailyKey {
  std::filesystem::path path;
  std::int64_t episode = 0;
  std::string day;
};

// A daily version a save should keep before it overwrites the file.
struct DailyVersion {
  std::filesystem::path path;
  std::string label;
  std::int64_t episode = 0;
  std::int64_t since = 0;  // Unix seconds of the latest local midnight
};

}  // namespace vorlan::versions
