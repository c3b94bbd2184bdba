#pragma once
// Find and replace over the open script and, with Every episode, over the serial's other
// episodes: the find bar's operations and the handlers of its messages.
#include <cstdint>
#include <string>

#include "app/app.hpp"
#include "app/message_payloads.hpp"
#include "find/find.hpp"

namespace vorlan::find {

// A serial of at least two episodes, with the bar open and Every episode set.
bool every_episode_applies(const App& app);

Task open_find(App& app, bool with_replace);
// Matches, current match and the other episodes' counts for the present query and options;
// with `select` the current match is selected and scrolled into view.
Task refresh_matches(App& app, bool select);
Task step_match(App& app, std::int32_t direction);
Task show_current_match(App& app);
Task replace_current(App& app);
Task replace_all(App& app);

// The handlers of the bar's inputs; each does nothing while the bar is closed.
Task find_input(App& app, std::string text);
Task find_option(App& app, FindOptions options);
Task set_find_scope(App& app, bool every_episode);
void replace_input(App& app, std::string text);
Task close_find(App& app);

}  // namespace vorlan::find

namespace vorlan::serial {

// Every stored episode that decodes, those before the open one first, each with the open
// script's vocabulary (the serial shares one set of own words).
find::EpisodeScripts decode_other_episodes(const App& app);

}  // namespace vorlan::serial
