#pragma once
// The index-card board: its grid geometry, the drop place under the pointer, the board's reading
// of keys, and the fitting of a card's text by estimated character widths.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <toolkit/event.hpp>

namespace vorlan::board {

inline constexpr float kCardHeight = 192;
inline constexpr float kRowPitch = 208;  // a card and the gap below it
inline constexpr float kTopInset = 8;

// How the board's cards lie for a width, copied into every drag message.
struct Grid {
  std::size_t columns = 1;
  float card_width = 120;
  bool rtl = false;  // rows run right to left

  // For the available width: 232 per column after 36 of margins; the card between 120 and 288.
  static Grid for_width(float width, bool rtl);
  // The content's width: the cards, their drop markers and the last marker.
  float content_width() const { return float(columns) * (card_width + 16) + 16; }
  // The drop place under a point of the content (0 to count: before that card, count: the end).
  std::size_t slot(std::size_t count, float x, float y) const;
  friend bool operator==(const Grid&, const Grid&) = default;
};

// Columns the board would have at a window width, before its first layout.
std::size_t columns_for(float width);

// The board's reading of a key.
struct BoardKey {
  enum class Kind : std::uint8_t { Step, Row, Edge, Open, Close, Nothing };
  Kind kind = Kind::Nothing;
  std::int32_t step = 0;  // Step and Row: -1 or +1
  bool last = false;      // Edge: the last card
  friend bool operator==(const BoardKey&, const BoardKey&) = default;
};
// None: the key is left to the ordinary handling (every key with Ctrl held).
std::optional<BoardKey> key(const toolkit::Key& key, toolkit::Modifiers modifiers, bool rtl);

// The first n characters, cut back to a word and ended with "…"; the whole text when it fits.
std::string clip_chars(std::string_view text, std::size_t n);
// Unicode scalar values.
std::size_t char_count(std::string_view text);

// How a card of width w shares its 83 px between heading and body.
struct Fit {
  std::size_t heading_lines = 1;
  float heading_line_height = 0;
  std::size_t body_lines = 0;
  float body_line_height = 0;
  std::size_t body_chars = 0;  // the body's cut
};
// `heading_rtl` and `body_rtl`: the directions of the two texts; `nastaliq`: the script's face.
Fit fit(float card_width, std::string_view heading, bool heading_rtl, bool body_rtl, bool nastaliq);
// The heading as a card shows it: trimmed, upper case, and a no-break space after " - " and
// " – " so that the time of day never starts a line alone.
std::string card_heading(std::string_view heading);

}  // namespace vorlan::board
