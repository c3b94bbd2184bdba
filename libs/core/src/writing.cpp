/*
 * Reads a writing log in two ways: which three hours of the day hold the highest counts, and how
 * many days in a row met the goal. best_hours builds on hours, which sums the log per clock hour,
 * while streak works on day numbers. The functions keep no state, and the caller passes in today.
 */
#include <vorlan_core/writing.hpp>

#include <algorithm>
#include <vector>

namespace vorlan_core::writing {

std::array<std::uint64_t, 24> hours(std::span<const script::WritingDay> log) {
  std::array<std::uint64_t, 24> totals{};
  for (const auto& day : log) {
    for (std::size_t h = 0; h < 24; ++h) totals[h] += day.hours[h];
  }
  return totals;
}

// Gives nothing with fewer than 3 active days or a grand total below 300. The end may pass 24:
// totals of 100, 200 and 50 at hours 22, 23 and 0 give the span 22 to 25.
std::optional<HourSpan> best_hours(std::span<const script::WritingDay> log) {
  const auto active = std::count_if(log.begin(), log.end(), [](const script::WritingDay& day) {
    return std::any_of(day.hours.begin(), day.hours.end(), [](std::uint32_t n) { return n > 0; });
  });
  const auto totals = hours(log);
  std::uint64_t grand = 0;
  for (const std::uint64_t n : totals) grand += n;
  if (active < 3 || grand < 300) return std::nullopt;

  std::uint64_t best_start = 0, best_sum = 0;
  for (std::uint64_t s = 0; s < 24; ++s) {
    const std::uint64_t sum = totals[s] + totals[(s + 1) % 24] + totals[(s + 2) % 24];
    if (sum > best_sum) best_sum = sum, best_start = s;
  }
  // The start stays below 24: a window at 22 or 23 whose hours before
  // midnight are empty never beats the window at 0, which wins ties.
  std::optional<HourSpan> out;
  // Empty hours are cut off at the ends of the window, but one in the middle stays inside the
  // span.
  for (std::uint64_t h = best_start; h < best_start + 3; ++h) {
    if (totals[h % 24] == 0) continue;
    if (!out) out = HourSpan{h, h + 1};
    out->end = h + 1;
  }
  return out;
}

Streak streak(std::span<const script::WritingDay> log, std::int64_t today, std::int64_t words_today,
              std::uint32_t goal) {
  const auto qualifies = [goal](std::int64_t words) {
    return goal > 0 ? words >= static_cast<std::int64_t>(goal) : words > 0;
  };
  std::vector<std::int64_t> days;
  for (const auto& entry : log) {
    const auto day = script::day_number(entry.day);
    if (!day || *day > today) continue;
    const std::int64_t words = *day == today ? words_today
                                             : static_cast<std::int64_t>(entry.finish) -
                                                   static_cast<std::int64_t>(entry.start);
    if (qualifies(words)) days.push_back(*day);
  }
  // Today counts even without a log entry. If it has one, this adds a duplicate, which must go
  // before the loop below, where it would reset the run to 1.
  if (qualifies(words_today)) days.push_back(today);
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());

  Streak out;
  std::uint32_t run = 0;
  for (std::size_t k = 0; k < days.size(); ++k) {
    // Sorted and distinct, so days[k - 1] + 1 cannot overflow.
    run = k > 0 && days[k - 1] + 1 == days[k] ? run + 1 : 1;
    out.best = std::max(out.best, run);
  }
  // Yesterday's streak still counts until today is over.
  const bool recent = !days.empty() && !(days.back() < today && days.back() + 1 < today);
  // run still holds the length of the run that ends on the last qualifying day.
  out.current = recent ? run : 0;
  return out;
}

}  // namespace vorlan_core::writing
