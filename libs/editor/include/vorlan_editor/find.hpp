#pragma once
// Finding text in a script's blocks, English and Urdu alike: matches are
// byte ranges of a block's text, compared after full Unicode case folding
// unless case must match, with a whole-word test that knows the
// Arabic-script combining marks. Pure functions of a script, so that they
// run over a serial's other episodes too.
#include <vorlan_core/script.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan_editor::find {

// Which blocks are searched; stored in the packed options, so the numbers
// are fixed.
enum class FindScope : std::uint8_t {
  All = 0,
  Dialogue = 1,  // parentheticals, dialogue and lyrics
  Action = 2,    // action, shots and centred lines
  Headings = 3,
  Names = 4,  // character cues
};

// The find bar's label: "All", "Dialogue", "Action", "Headings", "Names".
std::string_view label(FindScope scope);
std::optional<FindScope> scope_from_code(std::uint8_t code);
bool in_scope(FindScope scope, vorlan_core::element::ElementKind kind);

struct FindOptions {
  bool whole_words = false;  // a match touches no word character on either side
  bool match_case = false;
  FindScope scope = FindScope::All;

  // whole_words in bits 0-7, match_case in bits 8-15, scope in bits 16-23.
  std::uint32_t packed() const;
  // Nothing for a scope number that names no scope.
  static std::optional<FindOptions> unpack(std::uint32_t bits);
  friend bool operator==(const FindOptions&, const FindOptions&) = default;
};

// Bytes start..end of block `block`'s text, end exclusive.
struct Match {
  std::size_t block = 0;
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const Match&, const Match&) = default;
};

// Alphabetic or numeric, or an Arabic-script combining mark (the vowel
// signs and Quranic marks): what a whole word may not touch.
bool is_word_character(char32_t c);

// In block order, and within a block in text order; never overlapping. An
// empty query finds nothing.
std::vector<Match> find_all(const vorlan_core::script::Script& script, std::string_view query,
                            FindOptions options);

// Block `block`'s bytes [at, at + removed) gave way to `inserted` bytes, its kind the same; every
// other block is as it was.
struct BlockEdit {
  std::size_t block = 0;
  std::size_t at = 0;
  std::size_t removed = 0;
  std::size_t inserted = 0;
  friend bool operator==(const BlockEdit&, const BlockEdit&) = default;
};

// find_all's answer after `edit`, given `before`, its answer for the script as it was: the text is
// searched again only from a little before the edit to where the search falls in step with the
// matches before it again, so that a key in a long block costs the stretch around the key.
std::vector<Match> find_after(const vorlan_core::script::Script& script, std::string_view query,
                              FindOptions options, std::span<const Match> before,
                              const BlockEdit& edit);

// `replacement` in the letter case of `matched`: all capitals, a capital
// first letter, or small letters; unchanged when `matched` has no cased
// letter (Urdu, digits).
std::string follow_case(std::string_view matched, std::string_view replacement);

std::ostream& operator<<(std::ostream& out, FindScope scope);
std::ostream& operator<<(std::ostream& out, const Match& match);

}  // namespace vorlan_editor::find
