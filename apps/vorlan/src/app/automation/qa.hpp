#pragma once
// The automation mode: a fixed tour of the screens on the sample script, a screenshot after each
// stage, driven by ordinary messages through the same update as input from the window.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vorlan::qa {

struct Qa {
  std::filesystem::path dir;                // where the screenshots go
  std::optional<std::string> pending_shot;  // taken at the next tick
  std::uint64_t step = 0;                   // ticks so far that took no screenshot
  bool rail_opened = false;                 // shown for the Start screen, to be hidden again
  std::optional<bool> rail_before;          // the rail before the resizing stage

  // On when $VORLAN_QA names a folder that exists or can be made; otherwise an ordinary run.
  static std::optional<Qa> from_env();
};

// The tour's last step; the first tick after it ends the run.
inline constexpr std::uint64_t kLastStep = 116;

}  // namespace vorlan::qa
