// The writing log: words per hour of the day, counted above the day's peak.
#include <vorlan_editor/editor.hpp>

#include <algorithm>
#include <limits>

namespace vorlan_editor {

namespace {

constexpr std::uint64_t kMaxCount = std::numeric_limits<std::uint32_t>::max();

std::uint32_t saturated(std::uint64_t n) {
  return static_cast<std::uint32_t>(std::min(n, kMaxCount));
}

}  // namespace

void Editor::log_writing(std::string_view day, std::uint32_t hour, std::uint64_t elsewhere) {
  // Each side clamped first, so that the sum cannot overflow.
  const std::uint32_t current =
      saturated(std::min(word_count(), kMaxCount) + std::min(elsewhere, kMaxCount));
  auto& log = script.writing;
  if (log.empty() || log.back().day != day) {
    vorlan_core::script::WritingDay entry;
    entry.day = std::string(day);
    entry.start = entry.finish = current;
    log.push_back(std::move(entry));
    return;
  }
  auto& entry = log.back();
  if (hour < entry.hours.size()) {
    const std::uint32_t peak = entry.peak();
    if (current > peak) {
      entry.hours[hour] = saturated(std::uint64_t{entry.hours[hour]} + (current - peak));
    }
  }
  entry.finish = current;
}

void Editor::rebase_writing(std::string_view day, std::int64_t delta) {
  auto& log = script.writing;
  if (log.empty() || log.back().day != day) return;
  const auto shifted = [delta](std::uint32_t n) {
    // The delta is clamped, not the sum, which could overflow.
    const std::int64_t lo = -static_cast<std::int64_t>(n);
    const std::int64_t hi = static_cast<std::int64_t>(kMaxCount) - static_cast<std::int64_t>(n);
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(n) + std::clamp(delta, lo, hi));
  };
  log.back().start = shifted(log.back().start);
  log.back().finish = shifted(log.back().finish);
}

}  // namespace vorlan_editor
