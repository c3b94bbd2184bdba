#pragma once
// A card's heading and body broken into the lines the card shows, and the line heights their
// faces set: what fits a card, ended with "…" where it is cut.
#include <cstddef>
#include <string>
#include <string_view>

namespace vorlan::board {

inline constexpr float kTextShare = 83;  // a card's heading and body together, in pixels

// Lines of at most `per_line` characters, broken at spaces (a word longer than a line is broken
// inside it), and at most `most` of them; when some of the text is left out, the last line ends
// in "…". Lines are parted by "\n".
struct CardLines {
  std::string text;
  std::size_t lines = 0;
  bool cut = false;
  friend bool operator==(const CardLines&, const CardLines&) = default;
};
CardLines card_lines(std::string_view text, std::size_t per_line, std::size_t most);

// How a card of width w shares its 83 px between heading and body.
struct CardFit {
  CardLines heading;  // at least one line
  float heading_line_height = 0;
  CardLines body;
  float body_line_height = 0;
};
// `heading` as the card shows it, `body` the note or the first action, each with its direction;
// `nastaliq`: the script's face for right-to-left text; `share`: the pixels the two share.
CardFit card_fit(float card_width, std::string_view heading, bool heading_rtl,
                 std::string_view body, bool body_rtl, bool nastaliq, float share = kTextShare);

}  // namespace vorlan::board
