#pragma once
// The caret and selection of a single-line field, in grapheme indices. Stored
// positions are not kept within the value (an end marker, a value that shrank):
// every reading clamps them to the value's length.
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>
#include <variant>

#include "interface/field/value.hpp"

namespace vorlan::field::cursor {

// The largest position: the end of whatever the value holds.
inline constexpr std::size_t kEnd = std::numeric_limits<std::size_t>::max();

struct Index {
  std::size_t position = 0;
  friend bool operator==(const Index&, const Index&) = default;
};
// `start` is the fixed end (the anchor), `end` the moving end where the caret is.
struct Selection {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const Selection&, const Selection&) = default;
};
using State = std::variant<Index, Selection>;

class Cursor {
 public:
  using Value = value::Value;

  // Clamped; a selection whose ends meet reads as an index.
  State state(const Value& v) const;
  std::optional<std::pair<std::size_t, std::size_t>> selection(const Value& v) const;
  std::size_t start(const Value& v) const;
  std::size_t end(const Value& v) const;
  std::size_t left(const Value& v) const;
  std::size_t right(const Value& v) const;

  void move_to(std::size_t position) { state_ = Index{position}; }
  void move_left(const Value& v);
  void move_right(const Value& v) { move_right_by_amount(v, 1); }
  void move_right_by_amount(const Value& v, std::size_t n);
  void move_left_by_words(const Value& v);
  void move_right_by_words(const Value& v);
  void select_range(std::size_t a, std::size_t b);
  void select_left(const Value& v);
  void select_right(const Value& v);
  void select_left_by_words(const Value& v);
  void select_right_by_words(const Value& v);
  void select_all(const Value& v);

  const State& raw() const { return state_; }
  friend bool operator==(const Cursor&, const Cursor&) = default;

 private:
  State state_ = Index{0};
};

}  // namespace vorlan::field::cursor
