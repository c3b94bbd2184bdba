#pragma once
// The versions panel's state while it is open.
#include <cstdint>
#include <optional>
#include <string>

namespace vorlan::versions {

struct VersionsPanel {
  struct Rename {
    std::int64_t id = 0;
    std::string name;  // the field's text
    friend bool operator==(const Rename&, const Rename&) = default;
  };
  std::optional<Rename> rename;
  friend bool operator==(const VersionsPanel&, const VersionsPanel&) = default;
};

}  // namespace vorlan::versions
