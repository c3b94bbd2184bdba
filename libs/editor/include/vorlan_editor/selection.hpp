#pragma once
// Caret positions and the selection between an anchor and a focus.
#include <compare>
#include <cstddef>
#include <ostream>

namespace vorlan_editor {

// A place in the script: a block index and a byte offset into that block's
// UTF-8 text, always on a character boundary once inside the editor.
struct Position {
  std::size_t block = 0;
  std::size_t offset = 0;
  friend bool operator==(const Position&, const Position&) = default;
  // Script order: by block, then by offset.
  friend auto operator<=>(const Position&, const Position&) = default;
};

// The focus is the caret, the end that moves; the anchor stays when a
// selection is extended.
struct Selection {
  Position anchor;
  Position focus;

  static constexpr Selection caret(Position at) { return {at, at}; }
  bool is_collapsed() const { return anchor == focus; }
  // The earlier end; the anchor when both are equal.
  Position start() const { return focus < anchor ? focus : anchor; }
  Position end() const { return focus < anchor ? anchor : focus; }
  friend bool operator==(const Selection&, const Selection&) = default;
};

// The side of a bidirectional boundary on which the caret was last placed.
struct Affinity {
  std::size_t block = 0;
  std::size_t offset = 0;
  bool upstream = false;
  friend bool operator==(const Affinity&, const Affinity&) = default;
};

std::ostream& operator<<(std::ostream& out, const Position& position);
std::ostream& operator<<(std::ostream& out, const Selection& selection);

}  // namespace vorlan_editor
