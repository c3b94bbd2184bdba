#pragma once
// The automation mode: a fixed list of steps on the sample script, a screenshot after each.
#include <cstddef>
#include <filesystem>
#include <optional>

namespace vorlan::qa {

struct Qa {
  std::filesystem::path folder;  // where the screenshots go
  std::size_t step = 0;

  // On when $VORLAN_QA names a folder (any non-empty value).
  static std::optional<Qa> from_env();
};

}  // namespace vorlan::qa
