// Caret and selection moves over a grapheme sequence.
#include "interface/field/cursor.hpp"

#include <algorithm>

namespace vorlan::field::cursor {

// Clamps the stored caret or selection to the value's present length, and reads a selection whose
// ends then meet as an index. The relative moves start from these clamped readings and store a new
// state, leaving the value itself alone. With five graphemes, a stored selection 3 to 9 reads as 3
// to 5, and 7 to 9 as index 5.
State Cursor::state(const Value& v) const {
  const std::size_t n = v.len();
  if (const auto* i = std::get_if<Index>(&state_)) return Index{std::min(i->position, n)};
  const auto& s = std::get<Selection>(state_);
  const std::size_t a = std::min(s.start, n), b = std::min(s.end, n);
  if (a == b) return Index{a};
  return Selection{a, b};
}

std::optional<std::pair<std::size_t, std::size_t>> Cursor::selection(const Value& v) const {
  const State s = state(v);
  if (const auto* sel = std::get_if<Selection>(&s)) return std::minmax(sel->start, sel->end);
  return std::nullopt;
}

std::size_t Cursor::start(const Value& v) const {
  const State s = state(v);
  if (const auto* i = std::get_if<Index>(&s)) return i->position;
  return std::get<Selection>(s).start;
}

std::size_t Cursor::end(const Value& v) const {
  const State s = state(v);
  if (const auto* i = std::get_if<Index>(&s)) return i->position;
  return std::get<Selection>(s).end;
}

std::size_t Cursor::left(const Value& v) const {
  if (auto sel = selection(v)) return sel->first;
  return start(v);
}

std::size_t Cursor::right(const Value& v) const {
  if (auto sel = selection(v)) return sel->second;
  return start(v);
}

void Cursor::move_left(const Value& v) {
  if (auto sel = selection(v)) {
    // A selection collapses to its lower edge with no further step: 2 to 5 leaves the caret at 2,
    // whichever end was the anchor.
    move_to(sel->first);
    return;
  }
  const std::size_t i = start(v);
  move_to(i > 0 ? i - 1 : 0);
}

void Cursor::move_right_by_amount(const Value& v, std::size_t n) {
  if (auto sel = selection(v)) {
    move_to(sel->second);
    return;
  }
  const std::size_t i = start(v);
  // i + n could wrap around, so the sum stops at kEnd before it is cut to the value's length.
  const std::size_t to = n > kEnd - i ? kEnd : i + n;
  move_to(std::min(to, v.len()));
}

void Cursor::move_left_by_words(const Value& v) {
  move_to(v.previous_start_of_word(left(v)));
}

void Cursor::move_right_by_words(const Value& v) {
  move_to(v.next_end_of_word(right(v)));
}

// The ends are not sorted: a stays the anchor, so a is the larger when selecting backwards.
void Cursor::select_range(std::size_t a, std::size_t b) {
  if (a == b)
    state_ = Index{a};
  else
    state_ = Selection{a, b};
}

void Cursor::select_left(const Value& v) {
  const State s = state(v);
  if (const auto* i = std::get_if<Index>(&s)) {
    if (i->position > 0) select_range(i->position, i->position - 1);
    return;
  }
  const auto& sel = std::get<Selection>(s);
  // Only the moving end steps, so it can cross the anchor: 3 to 4 becomes index 3, then 3 to 2.
  if (sel.end > 0) select_range(sel.start, sel.end - 1);
}

void Cursor::select_right(const Value& v) {
  const State s = state(v);
  if (const auto* i = std::get_if<Index>(&s)) {
    if (i->position < v.len()) select_range(i->position, i->position + 1);
    return;
  }
  const auto& sel = std::get<Selection>(s);
  if (sel.end < v.len()) select_range(sel.start, sel.end + 1);
}

void Cursor::select_left_by_words(const Value& v) {
  select_range(start(v), v.previous_start_of_word(end(v)));
}

void Cursor::select_right_by_words(const Value& v) {
  // The word is sought from the moving end, not from the upper edge as in move_right_by_words.
  select_range(start(v), v.next_end_of_word(end(v)));
}

void Cursor::select_all(const Value& v) {
  select_range(0, v.len());
}

}  // namespace vorlan::field::cursor
