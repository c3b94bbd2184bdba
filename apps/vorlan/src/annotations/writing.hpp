#pragma once
// The writing log and sprints. Every count is of the whole document: for a serial, the open
// episode's words plus those of the other episodes.
#include <cstdint>
#include <string>

#include "app/app.hpp"

namespace vorlan::writing {

// Today's local day: its number of days since the epoch, and as year-month-day.
std::int64_t today_number(const App& app);
std::string today(const App& app);
// The words of the open script plus those of a serial's other episodes.
std::uint64_t serial_words(const App& app);
// Records the count for now in the writing log: the local day and hour.
void log_writing(App& app);
// Starts a sprint of that many minutes from the present count, replacing one that runs.
Task start_sprint(App& app, std::uint32_t minutes);
Task stop_sprint(App& app);
// The words the running sprint has added so far, below 0 when more went than came; 0 without one.
std::int64_t sprint_words(const App& app);
// Once the sprint's time is up: ends it and announces the words written.
void sprint_tick(App& app);
// The words written today: the count now less today's starting count; 0 without an entry.
std::int64_t written_today(const App& app);

}  // namespace vorlan::writing
