#pragma once
// A layout-free picture of typeset pages: placed paragraphs with their lines
// and emphasis, from which page-faithful file writers reproduce the pages
// without depending on the layout library. Built whole, read, and dropped.
#include <vorlan_core/element.hpp>
#include <vorlan_core/emphasis.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vorlan_core::print {

// Values of `Item::align`: the side the lines are aligned to on the page,
// already resolved from the paragraph's direction.
inline constexpr std::uint8_t kAlignLeft = 0;
inline constexpr std::uint8_t kAlignRight = 1;
inline constexpr std::uint8_t kAlignCentre = 2;

// Values of `Item::kind` past the element kinds (0 to 8 are `ElementKind`).
inline constexpr std::uint8_t kTitleField = 9;
// Page number, scene numbers, continued markers, repeated cues, revision
// marks and label, episode header, end mark.
inline constexpr std::uint8_t kPageText = 10;

constexpr std::uint8_t kind_code(element::ElementKind kind) {
  return static_cast<std::uint8_t>(kind);
}

struct Line {
  // As shown (upper-cased where the layout upper-cases), without the
  // direction mark and without trailing White_Space.
  std::string text;
  // The paragraph's marks cut to this line, as byte ranges of `text`; they
  // keep the paragraph's order and may overlap.
  emphasis::Marks runs;
  friend bool operator==(const Line&, const Line&) = default;
};

// One placed paragraph (one page row). Lengths in points, page coordinates
// with the origin at the top-left corner and y growing downwards.
struct Item {
  std::vector<Line> lines;  // the paragraph's lines on this page, top to bottom
  float x = 0;              // left edge of the paragraph box
  float y = 0;              // top of the first line's box
  float width = 0;          // the set width, or the measured one for unlimited paragraphs
  float size = 0;           // font size of the Latin text
  float urdu_size = 0;      // font size of the Arabic-script runs
  float urdu_space = 0;     // extra width after each space between two Urdu words
  float height = 0;         // one line box (the first line's): the pitch to reproduce
  bool rtl = false;
  std::uint8_t align = kAlignLeft;
  std::uint8_t kind = kind_code(element::ElementKind::Action);
  friend bool operator==(const Item&, const Item&) = default;
};

struct Page {
  std::vector<Item> items;  // in draw order, not sorted by position
  friend bool operator==(const Page&, const Page&) = default;
};

struct Print {
  std::vector<Page> pages;  // the title page first when there is one
  float page_width = 612;   // 612 US Letter, 595 A4
  float page_height = 792;  // 792 US Letter, 842 A4
  friend bool operator==(const Print&, const Print&) = default;
};

}  // namespace vorlan_core::print
