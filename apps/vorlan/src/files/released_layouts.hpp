#pragma once
// What a long document leaves behind that only this thread may free: the Pango layouts of its
// paragraphs. The worker that frees the rest of it (App::update) hands them back to the window's
// typesetter (<vorlan_layout/released.hpp>), whose every shaping then frees a few; the idle ticks
// free the rest a share at a time, so that no frame waits for them all.
#include <chrono>
#include <cstddef>

namespace vorlan {
struct App;
}

namespace vorlan::files {

// One tick's share at most, and the time it may take: about a microsecond each, so a few
// milliseconds' worth, and the 160,000 of a 20 MB script in some eighty ticks.
inline constexpr std::size_t kFreedPerTick = 2048;
inline constexpr auto kFreeingSlice = std::chrono::milliseconds(4);

// Whether layouts wait to be freed: the idle tick is wanted.
bool frees_released(const App& app);
// Frees one tick's share of them and gives the number freed.
std::size_t free_released_share(App& app);

}  // namespace vorlan::files
