#pragma once
// Figures read from the writing log: words per hour of the day, the writer's
// best hours and the streak of days on which the daily goal was met.
#include <vorlan_core/script.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vorlan_core::writing {

// Words written in each hour of the day (index 0 the hour after midnight),
// summed over every day of the log.
std::array<std::uint64_t, 24> hours(std::span<const script::WritingDay> log);

// Hours start..end, end exclusive and not reduced modulo 24: a span that runs
// past midnight ends at 24, 25 or 26.
struct HourSpan {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const HourSpan&, const HourSpan&) = default;
};

// The busiest three hours, trimmed to those with words; nothing until the log
// holds at least 3 active days and 300 words.
std::optional<HourSpan> best_hours(std::span<const script::WritingDay> log);

struct Streak {
  std::uint32_t current = 0;  // days, up to today or yesterday
  std::uint32_t best = 0;
  friend bool operator==(const Streak&, const Streak&) = default;
};

// Days on which the goal was met (goal 0: any words added). `today` is a day
// number and `words_today` the caller's own measure of today's words, which
// stands in for the log's entry for today.
Streak streak(std::span<const script::WritingDay> log, std::int64_t today, std::int64_t words_today,
              std::uint32_t goal);

}  // namespace vorlan_core::writing
