#pragma once
// Edits that reach past the open episode of a serial: a rename or a replace-all also rewrites
// stored episodes. Each is recorded as a serial step: the images the other episodes had before
// the edit are kept under a step number, and the newest change of the editor's history carries
// that number as its tag; undo and redo over a tagged change swap the images back and forth.
// Also the writing-log rule that keeps words that only moved between episodes from counting as
// written, and the other episodes decoded for the board.
#include <atomic>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <vorlan_core/script.hpp>
#include <vorlan_store/image.hpp>

namespace vorlan {
struct App;
}

namespace vorlan::serial {

// Numbers every serial step of the process, from 1; 0 names no step. Each step takes the value
// and raises it in one fetch-and-add; it orders no other data.
extern std::atomic<std::uint64_t> NEXT_STEP;

// Records a step: `counter` is the editor's revision noted before the edit, `replaced` the
// stored episodes as they were before it. Without a serial the images are dropped.
void serial_step(App& app, std::uint64_t counter, std::vector<vorlan_store::StoredEpisode> replaced);
// Right after the editor undid or redid a change tagged `tag`: exchanges the kept images with
// the serial's. Episodes cut since the step are skipped.
void swap_serial_step(App& app, std::uint64_t tag);
// Shifts today's writing-log entry by the change of the serial's word total since
// `previous_total` that was not written.
void rebase_log(App& app, std::uint64_t previous_total);
// The open episode's words plus every stored episode's.
std::uint64_t total_words(const App& app);
// Renames the character in every stored episode and records the step; the number of places
// renamed there (0 without a serial). `counter`: the editor revision noted before the open
// episode's rename.
std::uint64_t rename_in_other_episodes(App& app, std::string_view old_name,
                                       std::string_view new_name, std::uint64_t counter);
// The stored episodes decoded with their positions, `before` first, each with a copy of the open
// script's vocabulary; an episode that does not decode is left out. Empty without a serial.
std::vector<std::pair<std::size_t, vorlan_core::script::Script>> other_episode_scripts(
    const App& app);
// After the episodes changed: the find bar searches the new arrangement.
void find_episodes_again(App& app);

}  // namespace vorlan::serial
