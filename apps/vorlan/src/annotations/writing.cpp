/*
 * Measures writing as the difference between two totals: the present count of the whole script,
 * less one kept earlier by today's log entry or by the running sprint. Cutting text therefore
 * lowers the figure. The clock and the App are the shared state, and a sprint lives in App until
 * it is stopped or its time is up.
 */
#include "annotations/writing.hpp"

#include <vorlan_core/script.hpp>

#include <algorithm>

#include "interface/strings/strings.hpp"
#include "platform/local_time.hpp"

namespace vorlan::writing {
namespace {

// The other episodes' words, from their kept summaries.
std::uint64_t elsewhere(const App& app) {
  return app.serial ? app.serial->stored_words() : 0;
}

}  // namespace

std::int64_t today_number(const App& app) {
  // A clock set before 1970 is read as second 0.
  return platform::local_day(std::max<std::int64_t>(app.clock.unix_seconds(), 0));
}

std::string today(const App& app) {
  return vorlan_core::script::day_string(today_number(app));
}

std::uint64_t serial_words(const App& app) {
  return app.editor.word_count() + elsewhere(app);
}

void log_writing(App& app) {
  const auto others = elsewhere(app);
  const auto local = platform::local_time(std::max<std::int64_t>(app.clock.unix_seconds(), 0));
  app.editor.log_writing(vorlan_core::script::day_string(local.day), local.hour, others);
}

Task start_sprint(App& app, std::uint32_t minutes) {
  const std::chrono::seconds length{std::int64_t(minutes) * 60};
  app.sprint =
      Sprint{.baseline = serial_words(app), .ends = app.clock.now() + length, .length = length};
  return Task::none();
}

Task stop_sprint(App& app) {
  app.sprint.reset();
  return Task::none();
}

std::int64_t sprint_words(const App& app) {
  if (!app.sprint) return 0;
  // Both are made signed first, so 90 words against a baseline of 100 give -10.
  return std::int64_t(serial_words(app)) - std::int64_t(app.sprint->baseline);
}

void sprint_tick(App& app) {
  if (!app.sprint || app.clock.now() < app.sprint->ends) return;
  // The figures are taken before the reset, which discards them; a loss is announced as 0.
  const auto now = serial_words(app);
  const std::uint64_t written = now > app.sprint->baseline ? now - app.sprint->baseline : 0;
  const auto minutes = std::uint64_t(app.sprint->length.count() / 60);
  app.sprint.reset();
  app.toast(i18n::strings_for(app.ui_language).sprint_done(app.ui_language, written, minutes),
            std::nullopt, true);
}

std::int64_t written_today(const App& app) {
  const auto day = today(app);
  const auto& log = app.editor.script.writing;
  // From the back, so the last entry for today is the one used.
  for (auto it = log.rbegin(); it != log.rend(); ++it)
    if (it->day == day) return std::int64_t(serial_words(app)) - std::int64_t(it->start);
  return 0;
}

}  // namespace vorlan::writing
