#pragma once
// The Urdu television-drama form: which blocks take it, and each block as
// pieces of its own text and texts the form inserts.
#include <vorlan_core/text.hpp>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorlan_core::lang {
struct Vocabulary;
}
namespace vorlan_core::script {
struct Block;
struct Script;
}  // namespace vorlan_core::script

namespace vorlan_core::drama {

// A stretch of the block's own text; caret positions inside belong to the block.
struct Text {
  text::Range range;  // bytes, on character boundaries
  friend bool operator==(const Text&, const Text&) = default;
};
// A text added by the form; no position of the block lies in it.
struct Insert {
  std::string text;
  friend bool operator==(const Insert&, const Insert&) = default;
};
// Index 0 is Text, 1 is Insert.
using Piece = std::variant<Text, Insert>;
using Pieces = std::vector<Piece>;

std::ostream& operator<<(std::ostream& out, const Piece& piece);

// What the panel of a heading shows beside the heading's own text.
struct Heading {
  std::string label;  // in the script's numerals
  std::string cast;   // names joined by "، "; empty for a scene without cues
  friend bool operator==(const Heading&, const Heading&) = default;
};
std::ostream& operator<<(std::ostream& out, const Heading& heading);

// One right-to-left flag per block; in the drama form a cue takes the
// direction of the speech that follows it.
std::vector<bool> directions(const script::Script& script);
// One flag per block: laid out in the drama form. A flag missing from `rtl`
// or `dual` counts as false.
std::vector<bool> blocks(const script::Script& script, const std::vector<bool>& rtl,
                         const std::vector<bool>& dual);
// One entry per block, present for the heading blocks flagged in `drama`.
std::vector<std::optional<Heading>> headings(const script::Script& script,
                                             const std::vector<bool>& drama);

// The pieces of block `index`; empty when there is no such block.
Pieces pieces(const script::Script& script, std::size_t index,
              const std::optional<Heading>& heading);
Pieces cue_pieces(std::string_view text);
Pieces action_pieces(std::string_view text);
Pieces heading_pieces(std::string_view text, const lang::Vocabulary& words, std::string_view label,
                      std::string_view cast);

// The pieces' texts in order; a range beyond `text` or off its character
// boundaries shrinks to the whole characters inside it.
std::string shown(std::string_view text, const Pieces& pieces);

// A closing line such as "THE END." or "ختم شد", of any kind.
bool is_end(const script::Block& block);
// A centered break line such as "[COMMERCIAL BREAK]".
bool is_break(const script::Block& block);

}  // namespace vorlan_core::drama
