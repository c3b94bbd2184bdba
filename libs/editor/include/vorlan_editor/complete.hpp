#pragma once
// Offers that finish the block being typed: a scene-heading prefix, a place
// or time of day from the script's other headings, a character name from its
// other cues, or a transition. Reads the script; keeps no state.
#include <vorlan_core/script.hpp>
#include <vorlan_core/text.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan_editor::complete {

inline constexpr std::size_t kMaxSuggestions = 6;

struct Completion {
  std::vector<std::string> suggestions;  // 1 to 6, in the order offered
  std::size_t block = 0;
  // What a chosen suggestion replaces in the block's text, in bytes; it ends
  // at the caret, which is the end of the text.
  vorlan_core::text::Range range;
  // What was typed is already a whole entry (a time, a place, a name): no
  // suggestion is the only way to finish it.
  bool exact = false;
  friend bool operator==(const Completion&, const Completion&) = default;
};

// Nothing unless the caret is at the end of a non-blank heading, cue or
// transition.
std::optional<Completion> complete(const vorlan_core::script::Script& script, std::size_t block,
                                   std::size_t caret);

// The bytes of the heading prefix at the start of `text` (the writer's own
// words first, then the built-in ones) with the spaces and full stops after
// it; nothing when the text starts with no prefix.
std::optional<std::size_t> prefix_len(const vorlan_core::script::Script& script,
                                      std::string_view text);

// Where the first " - " or " – " at or after `from` ends.
std::optional<std::size_t> time_separator(std::string_view text, std::size_t from);

}  // namespace vorlan_editor::complete
