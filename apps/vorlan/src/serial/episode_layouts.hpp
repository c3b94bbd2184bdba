#pragma once
// The layouts a serial keeps of the episodes that are not open: weighed against the budget, and
// made ahead of an episode's first visit a slice at a time while the window is idle, so that a
// first switch to an episode costs what a switch back does.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include <vorlan_layout/document.hpp>
#include <vorlan_layout/kept_layout.hpp>

#include "serial/serial.hpp"

namespace vorlan {
struct App;
}

namespace vorlan::serial {

// What a layout holds, estimated near enough to weigh layouts against each other.
std::size_t layout_bytes(const vorlan_layout::typeset::Document& document,
                         const vorlan_layout::typeset::KeptLayout& kept);
// Drops the layouts of the episodes left longest ago (those made ahead first) until the rest fit
// the budget.
void trim_layouts(Episodes& serial);

// Whether a stored episode waits to be laid out ahead: the idle ticks run while it does.
bool lays_out_ahead(const App& app);
// How often the idle tick comes: often once the window is quiet, and while the writer types or
// scrolls only to look whether it has gone quiet.
std::chrono::milliseconds ahead_tick_period(const App& app);
// One idle slice, a few milliseconds long: the layout under way goes on, or the next begins
// (the nearest episodes first, while the budget has room for one more).
void lay_out_ahead(App& app);
// The arm of the idle tick, for the document it was started for.
void lay_out_ahead_tick(App& app, std::uint64_t document);
// The layout made ahead of episode `id`, finished now if it was under way; none when there is
// none or it no longer fits the typesetter.
std::optional<KeptEpisodeLayout> take_ahead(App& app, std::int64_t id);

}  // namespace vorlan::serial
