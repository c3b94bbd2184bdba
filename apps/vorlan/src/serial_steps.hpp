#pragma once
// Serial-wide undo steps: a change that rewrote other episodes besides the open one, tied to a
// point of the open episode's history, and the writing log kept steady across such a change.
#include <atomic>
#include <cstdint>
#include <vector>

#include <vorlan_store/image.hpp>

#include "app.hpp"

namespace vorlan::serial {

// The next serial step's tag; tags start at 1 (0 marks an untagged change).
extern std::atomic<std::uint64_t> NEXT_STEP;

// Records the stored images that a change replaced as one serial step, tied to the open
// episode's history at `counter` (the revision noted before the change).
void serial_step(App& app, std::uint64_t counter,
                 std::vector<vorlan_store::StoredEpisode> replaced);
// Shifts today's writing count so that a serial-wide change does not count as writing.
void rebase_log(App& app, std::uint64_t previous_total);
// The words of the whole serial.
std::uint64_t total_words(const App& app);

}  // namespace vorlan::serial
