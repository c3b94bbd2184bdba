#pragma once
// The read-through's messages: preparing, starting, steering and stopping a reading run, the
// voice test and voice previews, the player's events (run.cpp); the speech key, the voice lists,
// the chooser and the reading settings (settings.cpp). Interface thread only; the playback
// thread hears from here only through `Player::send`.
#include <cstddef>
#include <optional>
#include <span>

#include <toolkit/task.hpp>

#include "app/message.hpp"
#include "readthrough/lines.hpp"

namespace vorlan {
struct App;
}
namespace vorlan_core::script {
struct Block;
}

namespace vorlan::readthrough {

using Task = toolkit::Task<Message>;

// The speech key's field in the keys popover, focused when a reading needs a key.
inline constexpr std::string_view kKeyField = "speech-key";

// Every message of the read-through's range.
Task handle(App& app, Message message);

// Ends the run; the player stays, a playing preview goes on. The editing commands call it after
// every change of the script unless the run is the voice test (`is_voice_test`).
void stop(App& app);
bool is_voice_test(const App& app);

// Reads the key on first use and, with a key and no voices asked for yet, asks for the lists.
Task wake(App& app);
// The account voices, credits and library voices, asked for at once with the key.
Task refresh(App& app);
// Restarts a playing or failed run so that a changed voice is heard from the line in progress.
Task voice_changed(App& app);

// Scrolls the page view so that the block stands in view; none when it already does.
Task show_block(App& app, std::size_t block);

// The number of consecutive lines from line `i` that lie in the scene of line `i`.
std::size_t scene_from(std::span<const vorlan_core::script::Block> blocks,
                       std::span<const lines::Line> lines, std::size_t i);
// The scene (counted from 0) the run starts in; none before the first heading.
std::optional<std::size_t> scene_index(const App& app);

}  // namespace vorlan::readthrough
