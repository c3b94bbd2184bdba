#pragma once
// Changing the list of a serial's episodes: adding one after the open episode, cutting the open
// one (kept whole for a restore from the notice), restoring it, moving the open one a place
// earlier or later, and writing each episode's number into its title page.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <vorlan_core/script.hpp>

#include "app/app.hpp"

namespace vorlan::serial {

// The blocks a new episode starts with: the script's centred act lines, each followed by an
// empty scene heading where the script has one after it, and at least one scene heading.
std::vector<vorlan_core::script::Block> skeleton(const vorlan_core::script::Script& script);
// The title fields with `number` written into every episode line ("Episode 7" → "Episode 3"),
// in the digits the line already used.
std::vector<vorlan_core::script::TitleField> numbered(const vorlan_core::script::Script& script,
                                                      std::uint32_t number);

Task new_episode(App& app);
Task cut_episode(App& app);
Task restore_episode(App& app);
Task move_episode(App& app, std::ptrdiff_t delta);
// Every episode's title page carries its own number; stored images change only where it differs.
void renumber_title_pages(App& app);

}  // namespace vorlan::serial
