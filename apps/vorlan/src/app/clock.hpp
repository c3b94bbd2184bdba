#pragma once
// The application's clocks: the monotonic one for timers and idle limits, and Unix seconds for
// what is stored. Both run freely unless a test pins them.
#include <chrono>
#include <cstdint>
#include <optional>

#include <toolkit/event.hpp>

namespace vorlan {

struct Clock {
  std::optional<toolkit::Instant> pinned;   // tests: the monotonic time
  std::optional<std::int64_t> pinned_unix;  // tests: the Unix seconds

  toolkit::Instant now() const { return pinned ? *pinned : toolkit::Clock::now(); }
  std::int64_t unix_seconds() const {
    if (pinned_unix) return *pinned_unix;
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  // Pins both clocks where they are now and moves them on.
  void advance(std::chrono::milliseconds by) {
    pinned = now() + by;
    pinned_unix = unix_seconds() + std::chrono::duration_cast<std::chrono::seconds>(by).count();
  }
};

}  // namespace vorlan
