#pragma once
// The local calendar day and hour of a moment, by the system's time-zone rules.
#include <cstdint>

namespace vorlan::platform {

struct LocalTime {
  std::int64_t day = 0;         // days since 1970-01-01 on the local calendar
  std::uint8_t hour = 0;        // 0–23
  std::int64_t utc_offset = 0;  // seconds east of UTC in effect at that moment
  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// The local time of Unix seconds. The zone is read afresh on every call, so a change of TZ (or
// of the system's zone) while the program runs is followed.
LocalTime local_time(std::int64_t unix_seconds);

// floor((unix seconds + local offset) / 86400).
inline std::int64_t local_day(std::int64_t unix_seconds) {
  return local_time(unix_seconds).day;
}

}  // namespace vorlan::platform
