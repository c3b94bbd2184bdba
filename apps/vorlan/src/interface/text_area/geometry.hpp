#pragma once
// Where a text area draws its caret and selection, from the buffer's laid-out
// clusters: one rectangle per visually contiguous piece of a selection on each
// line, and a caret placed by grapheme inside a ligature.
#include <variant>
#include <vector>

#include <toolkit/geometry.hpp>
#include <toolkit/text_editor.hpp>

namespace vorlan::area::geometry {

struct Caret {
  float x = 0;
  float top = 0;
  friend bool operator==(const Caret&, const Caret&) = default;
};
using Geometry = std::variant<Caret, std::vector<toolkit::Rect>>;

// In buffer coordinates (the text origin); `width` is the buffer's width.
Geometry selection_in(const toolkit::TextEditor& buffer, float width, bool rtl);

}  // namespace vorlan::area::geometry
