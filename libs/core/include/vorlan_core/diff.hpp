#pragma once
// Comparison of two versions of a script: which blocks changed (revision
// marking, the side-by-side compare view) and which words inside a changed
// block changed (the compare view's highlighting).
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorlan_core::script {
struct Block;
}

namespace vorlan_core::diff {

// Rows of an alignment; indices are positions in the full old and new lists.
struct Same {  // the two blocks print alike
  std::size_t old_index = 0;
  std::size_t new_index = 0;
  friend bool operator==(const Same&, const Same&) = default;
};
struct Changed {  // same kind, different print: shown side by side
  std::size_t old_index = 0;
  std::size_t new_index = 0;
  friend bool operator==(const Changed&, const Changed&) = default;
};
struct Removed {  // only in the old version
  std::size_t old_index = 0;
  friend bool operator==(const Removed&, const Removed&) = default;
};
struct Added {  // only in the new version
  std::size_t new_index = 0;
  friend bool operator==(const Added&, const Added&) = default;
};
// Alternative index = tag: 0 Same, 1 Changed, 2 Removed, 3 Added.
using Row = std::variant<Same, Changed, Removed, Added>;

struct BlockChanges {
  std::vector<bool> changed;  // per new block: changed or new
  std::uint64_t removed = 0;  // old blocks that found no partner
  friend bool operator==(const BlockChanges&, const BlockChanges&) = default;
};

enum class Word : std::uint8_t { Same = 0, Removed = 1, Added = 2 };

struct Piece {
  Word word = Word::Same;
  std::string text;
  friend bool operator==(const Piece&, const Piece&) = default;
};

// Each list joined in order gives back its text; neighbours differ in tag.
struct WordChanges {
  std::vector<Piece> old_pieces;  // Same and Removed
  std::vector<Piece> new_pieces;  // Same and Added
  friend bool operator==(const WordChanges&, const WordChanges&) = default;
};

// Blocks match when they print alike (`Block::prints_like`): notes, tags,
// comments and other annotations never count as a change.
BlockChanges diff(std::span<const script::Block> old_blocks,
                  std::span<const script::Block> new_blocks);
std::vector<Row> align(std::span<const script::Block> old_blocks,
                       std::span<const script::Block> new_blocks);
WordChanges words(std::string_view old_text, std::string_view new_text);

// Each token is a run of non-White_Space characters with all the white space
// after it; white space at the very start is a token of its own. The tokens
// borrow from `text` and joined give it back.
std::vector<std::string_view> tokens(std::string_view text);

std::ostream& operator<<(std::ostream& out, const Row& row);
std::ostream& operator<<(std::ostream& out, Word word);
std::ostream& operator<<(std::ostream& out, const Piece& piece);

}  // namespace vorlan_core::diff
