#include "platform/local_time.hpp"

#include <gtest/gtest.h>

#include <time.h>
#include <cstdlib>
#include <string>

namespace vorlan::platform {
namespace {

// Sets TZ for the scope and puts the old value back.
struct Zone {
  std::string old;
  bool had = false;
  explicit Zone(const char* tz) {
    if (const char* v = std::getenv("TZ")) old = v, had = true;
    ::setenv("TZ", tz, 1);
  }
  ~Zone() {
    if (had)
      ::setenv("TZ", old.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
};

// 2026-03-02 00:00:00 UTC.
constexpr std::int64_t kMidnightUtc = 1772409600;
constexpr std::int64_t kDay = kMidnightUtc / 86400;

TEST(LocalTime, DayAndHourAroundMidnight) {
  struct Case {
    const char* tz;
    std::int64_t at;
    LocalTime expected;
  };
  const Case cases[] = {
      {"UTC0", kMidnightUtc - 1, {kDay - 1, 23, 0}},
      {"UTC0", kMidnightUtc, {kDay, 0, 0}},
      // Five hours east: local midnight comes at 19:00 UTC the day before.
      {"PKT-5", kMidnightUtc - 5 * 3600 - 1, {kDay - 1, 23, 5 * 3600}},
      {"PKT-5", kMidnightUtc - 5 * 3600, {kDay, 0, 5 * 3600}},
      // West of UTC the local day is still the previous one at UTC midnight.
      {"EST5", kMidnightUtc, {kDay - 1, 19, -5 * 3600}},
      {"EST5", kMidnightUtc + 5 * 3600, {kDay, 0, -5 * 3600}},
      // Before 1970 the day number floors.
      {"UTC0", -1, {-1, 23, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tz) + " " + std::to_string(c.at));
    Zone zone(c.tz);
    EXPECT_EQ(local_time(c.at), c.expected);
    EXPECT_EQ(local_day(c.at), c.expected.day);
  }
}

TEST(LocalTime, FollowsAZoneChangedWhileRunning) {
  Zone first("UTC0");
  EXPECT_EQ(local_time(kMidnightUtc).hour, 0);
  ::setenv("TZ", "PKT-5", 1);  // no tzset here: the helper must notice by itself
  EXPECT_EQ(local_time(kMidnightUtc).hour, 5);
  ::setenv("TZ", "EST5", 1);
  EXPECT_EQ(local_day(kMidnightUtc), kDay - 1);
}

TEST(LocalTime, FollowsDaylightSavingTransitions) {
  Zone zone("EST5EDT,M3.2.0,M11.1.0");
  // 2026-03-08 02:00 EST becomes 03:00 EDT at 07:00 UTC.
  const std::int64_t switch_utc = 1772953200;
  EXPECT_EQ(local_time(switch_utc - 1).hour, 1);
  EXPECT_EQ(local_time(switch_utc).hour, 3);
  EXPECT_EQ(local_time(switch_utc).utc_offset, -4 * 3600);
}

}  // namespace
}  // namespace vorlan::platform
