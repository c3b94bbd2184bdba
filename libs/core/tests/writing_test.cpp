#include <vorlan_core/writing.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vorlan_core::writing {
namespace {

using script::WritingDay;

constexpr std::int64_t kToday = 20'500;  // a day in 2026

WritingDay day(std::int64_t number, std::uint32_t start, std::uint32_t finish) {
  WritingDay d;
  d.day = script::day_string(number);
  d.start = start;
  d.finish = finish;
  return d;
}

WritingDay hourly(std::vector<std::pair<std::size_t, std::uint32_t>> words) {
  WritingDay d = day(kToday, 0, 0);
  for (const auto& [hour, n] : words) d.hours[hour] = n;
  return d;
}

TEST(Writing, Peak) {
  WritingDay d = day(kToday, 1000, 1200);
  d.hours[9] = 200;
  d.hours[10] = 50;
  EXPECT_EQ(d.peak(), 1250u);
  d.finish = 1300;
  EXPECT_EQ(d.peak(), 1300u);
  d.start = std::numeric_limits<std::uint32_t>::max() - 100;
  d.finish = 0;
  EXPECT_EQ(d.peak(), std::numeric_limits<std::uint32_t>::max());  // saturates, no wrap
}

TEST(Writing, Hours) {
  EXPECT_EQ(hours({}), (std::array<std::uint64_t, 24>{}));
  const std::vector<WritingDay> log{hourly({{3, 10}, {23, 5}}), hourly({{3, 7}})};
  const auto totals = hours(log);
  EXPECT_EQ(totals[3], 17u);
  EXPECT_EQ(totals[23], 5u);
  EXPECT_EQ(totals[0], 0u);
}

TEST(Writing, BestHours) {
  struct Case {
    const char* name;
    std::vector<WritingDay> log;
    std::optional<HourSpan> expected;
  };
  const Case cases[] = {
      {"empty", {}, std::nullopt},
      {"two active days",
       {hourly({{9, 500}}), hourly({{10, 500}}), day(kToday, 0, 9)},
       std::nullopt},
      {"299 words", {hourly({{9, 100}}), hourly({{10, 100}}), hourly({{11, 99}})}, std::nullopt},
      {"morning", {hourly({{9, 100}}), hourly({{10, 100}}), hourly({{11, 100}})}, HourSpan{9, 12}},
      // The window at 22 ties with the one at 23 and wins; it keeps 23 and 0.
      {"past midnight",
       {hourly({{23, 100}}), hourly({{23, 100}, {0, 100}}), hourly({{0, 100}})},
       HourSpan{23, 25}},
      {"gap inside the window",
       {hourly({{14, 200}}), hourly({{16, 100}}), hourly({{16, 50}})},
       HourSpan{14, 17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(best_hours(c.log), c.expected);
  }
}

TEST(Writing, Streak) {
  struct Case {
    const char* name;
    std::vector<WritingDay> log;
    std::int64_t words_today;
    std::uint32_t goal;
    Streak expected;
  };
  const Case cases[] = {
      {"empty", {}, 0, 0, {0, 0}},
      {"three days to today", {day(kToday - 2, 0, 10), day(kToday - 1, 10, 20)}, 5, 0, {3, 3}},
      {"until yesterday still counts",
       {day(kToday - 2, 0, 10), day(kToday - 1, 10, 20)},
       0,
       0,
       {2, 2}},
      {"broken two days ago", {day(kToday - 3, 0, 10), day(kToday - 2, 10, 20)}, 0, 0, {0, 2}},
      {"goal missed by one", {day(kToday - 1, 0, 499)}, 500, 500, {1, 1}},
      // The log's entry for today lags; the caller's count wins.
      {"today from the caller", {day(kToday, 0, 900)}, 10, 500, {0, 0}},
      {"shrinking is no writing", {day(kToday - 1, 500, 400)}, 0, 0, {0, 0}},
      {"future and unparsable days are skipped",
       {day(kToday + 1, 0, 50), WritingDay{"someday", {}, 0, 50}, day(kToday - 1, 0, 50)},
       0,
       0,
       {1, 1}},
      {"best run earlier",
       {day(kToday - 9, 0, 1), day(kToday - 8, 1, 2), day(kToday - 7, 2, 3), day(kToday - 1, 3, 4)},
       0,
       0,
       {1, 3}},
      {"duplicate days count once", {day(kToday - 1, 0, 5), day(kToday - 1, 5, 9)}, 0, 0, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(streak(c.log, kToday, c.words_today, c.goal), c.expected);
  }
  // Extreme day numbers from a caller must not overflow.
  EXPECT_EQ(streak({}, std::numeric_limits<std::int64_t>::min(), 1, 0), (Streak{1, 1}));
  EXPECT_EQ(streak({}, std::numeric_limits<std::int64_t>::max(), 1, 0), (Streak{1, 1}));
}

}  // namespace
}  // namespace vorlan_core::writing
