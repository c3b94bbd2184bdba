#pragma once
// The results of the position queries on a typeset Document: caret boxes,
// placed lines, page rectangles and text positions. The queries themselves
// are members of vorlan_layout::typeset::Document (<vorlan_layout/document.hpp>)
// and live in src/locate.cpp.
//
// Geometry is in points in page coordinates (origin at the page's top-left
// corner, y downwards). Text positions are source offsets: UTF-8 byte offsets
// into a block's stored text or a title field's value.
#include <vorlan_core/text.hpp>

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace vorlan_layout::locate {

// Width of a caret box, points.
inline constexpr float kCaretWidth = 1.25f;
// Width of the box that shows a selected paragraph break, points.
inline constexpr float kBreakWidth = 6.0f;
// Highlight rectangles reach this far past the glyphs on each side, points.
inline constexpr float kHighlightPad = 2.0f;
// Two lines whose distances to a point differ by less than this are equally
// near vertically, and the horizontal distance decides, points.
inline constexpr float kTieWindow = 0.5f;
// How much more a vertical distance weighs than a horizontal one when a point
// is matched to a title-page line.
inline constexpr float kTitleVerticalWeight = 4.0f;

// A caret box, kCaretWidth wide and centred on the boundary it shows: the
// position's own x is `x + kCaretWidth / 2`, and a press at the middle of
// the box gives the position back.
struct Caret {
  std::uint64_t page = 0;
  float x = 0;  // left edge of the box
  float top = 0;
  float bottom = 0;
  friend bool operator==(const Caret&, const Caret&) = default;
};

// One placed line of a block on a page.
struct PageLine {
  std::uint64_t page = 0;
  std::uint64_t block = 0;
  std::uint64_t line = 0;  // line index in the block's paragraph
  float x = 0;             // the row's origin
  float y = 0;
  float top = 0;  // the line box on the page
  float bottom = 0;
  friend bool operator==(const PageLine&, const PageLine&) = default;
};

struct Rect {
  float x0 = 0;
  float y0 = 0;
  float x1 = 0;
  float y1 = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct PageRect {
  std::uint64_t page = 0;
  Rect rect;
  friend bool operator==(const PageRect&, const PageRect&) = default;
};

struct TextPosition {
  std::uint64_t block = 0;
  std::size_t offset = 0;
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

struct TitlePosition {
  std::uint64_t field = 0;
  std::size_t offset = 0;
  friend bool operator==(const TitlePosition&, const TitlePosition&) = default;
};

struct WordSpan {
  std::uint64_t block = 0;
  vorlan_core::text::Range range;  // source offsets
  friend bool operator==(const WordSpan&, const WordSpan&) = default;
};

std::ostream& operator<<(std::ostream& out, const Caret& caret);
std::ostream& operator<<(std::ostream& out, const PageLine& line);
std::ostream& operator<<(std::ostream& out, const Rect& rect);
std::ostream& operator<<(std::ostream& out, const PageRect& rect);
std::ostream& operator<<(std::ostream& out, const TextPosition& position);
std::ostream& operator<<(std::ostream& out, const TitlePosition& position);
std::ostream& operator<<(std::ostream& out, const WordSpan& span);

}  // namespace vorlan_layout::locate
