#pragma once
// The find bar's state while it is open: the query and replacement, the options, the matches in
// the open script and, in a serial, the match counts of the other episodes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <vorlan_core/script.hpp>
#include <vorlan_editor/find.hpp>

namespace vorlan::find {

using vorlan_editor::find::Match;

// An episode by its position in the serial (0 for the first) and what it holds.
using EpisodeScripts = std::vector<std::pair<std::size_t, vorlan_core::script::Script>>;

struct FindBar {
  std::optional<std::size_t> current;  // index into matches
  std::string query;
  std::string replacement;
  std::vector<Match> matches;  // in the open script, in document order
  // What `matches` were found in and for: a key typed since is followed from them.
  struct Found {
    std::uint64_t document = 0;
    std::uint64_t revision = 0;
    std::string query;
    std::array<std::uint8_t, 3> options{};
  };
  std::optional<Found> found;
  // The other episodes with at least one match: (position, count), in serial order.
  std::vector<std::pair<std::size_t, std::size_t>> elsewhere;
  std::optional<EpisodeScripts> episode_scripts;  // decoded once, kept until the serial changes
  std::optional<std::string> counted_query;       // what `elsewhere` was counted for
  std::array<std::uint8_t, 3> counted_options{};  // whole words, match case, scope
  bool show_replace = false;
  bool whole_words = false;
  bool match_case = false;
  std::uint8_t scope = 0;     // all, dialogue, action, headings, names
  bool has_keyboard = false;  // the bar's input holds the keyboard; stops the caret blinking
  bool every_episode = false;
};

// The options as find_all takes them; an unknown scope searches everything.
vorlan_editor::find::FindOptions options_of(const FindBar& bar);
std::array<std::uint8_t, 3> option_bytes(const FindBar& bar);

// The episode position that stepping past the open episode's matches goes to: the first after
// (forward) or before (backward) the open one, round the serial, that `elsewhere` lists.
std::optional<std::size_t> crossing_target(
    std::size_t count, std::size_t open,
    const std::vector<std::pair<std::size_t, std::size_t>>& elsewhere, bool forward);

}  // namespace vorlan::find
