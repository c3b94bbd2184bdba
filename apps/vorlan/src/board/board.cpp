// The board's geometry, keys and text fitting: pure functions of their arguments.
#include "board/board.hpp"

#include <vorlan_core/text.hpp>

#include <algorithm>
#include <cmath>

#include "interface/text_cut.hpp"

namespace vorlan::board {

// Turns a width into columns and a card width, a pointer position into a drop place, a key into a
// board action, and card text into line and character budgets. The column count is at least 1,
// even for a NaN width, so later divisions by it hold. Layout and drop places share one pitch, the
// card width plus 16, and must change together. Text is budgeted from estimated character widths,
// not measured.
std::size_t columns_for(float width) {
  const float c = std::floor((width - 36) / 232);
  return !(c >= 1) ? 1 : std::size_t(c);
}

Grid Grid::for_width(float width, bool rtl) {
  const std::size_t columns = columns_for(width);
  // A width of 1000 gives 4 columns and cards of 964 / 4 - 16 = 225. A NaN passes through clamp,
  // hence the check on the next line.
  const float card = std::clamp((width - 36) / float(columns) - 16, 120.0f, 288.0f);
  return {columns, std::isnan(card) ? 120.0f : card, rtl};
}

std::size_t Grid::slot(std::size_t count, float x, float y) const {
  const float pitch = card_width + 16;
  // Mirrors x within content_width(), so the rest can count columns from the reading side.
  if (rtl) x = pitch * float(columns) + 16 - x;
  const float row = std::max(std::floor((y - kTopInset) / kRowPitch), 0.0f);
  // The column may equal the column count: the marker after a row's last card is the same place as
  // the one before the next row's first.
  const float column = std::clamp(std::round((x - 8) / pitch), 0.0f, float(columns));
  const double place = double(row) * double(columns) + double(column);
  // Compared as a double first, because converting a value too large for size_t is undefined.
  return place >= double(count) ? count : std::size_t(place);
}

// Keys without a board action give Kind::Nothing, not nullopt, so they are not left to the
// ordinary handling.
std::optional<BoardKey> key(const toolkit::Key& key, toolkit::Modifiers modifiers, bool rtl) {
  using toolkit::NamedKey;
  using K = BoardKey::Kind;
  if (modifiers.control) return std::nullopt;
  switch (key.named) {
    case NamedKey::None:
      return BoardKey{};
    case NamedKey::Enter:
      return BoardKey{K::Open};
    case NamedKey::ArrowDown:
      return BoardKey{K::Row, 1};
    case NamedKey::ArrowUp:
      return BoardKey{K::Row, -1};
    case NamedKey::ArrowLeft:
      return BoardKey{K::Step, rtl ? 1 : -1};
    case NamedKey::ArrowRight:
      return BoardKey{K::Step, rtl ? -1 : 1};
    case NamedKey::Home:
      return BoardKey{K::Edge, 0, false};
    case NamedKey::End:
      return BoardKey{K::Edge, 0, true};
    case NamedKey::Escape:
      return BoardKey{K::Close};
    default:
      return BoardKey{};
  }
}

std::size_t char_count(std::string_view text) {
  return text_cut::char_count(text);
}

std::string clip_chars(std::string_view text, std::size_t n) {
  if (char_count(text) <= n) return std::string(text);
  const auto head = text_cut::before_last_space(text_cut::first_chars(text, n));
  std::string out(vorlan_core::text::trim_end(head));
  // The ellipsis is not counted in n.
  out += "…";
  return out;
}

// For a left-to-right card of 225 the text is 178 wide: 22 heading characters a line, so a heading
// of 30 takes 2 lines. That leaves 83 - 32.5 = 50.5, room for 3 body lines of 24 characters, a cut
// at 72.
Fit fit(float card_width, std::string_view heading, bool heading_rtl, bool body_rtl,
        bool nastaliq) {
  const float text_width = card_width - 47;
  struct Metrics {
    float heading_height, heading_char;
    std::size_t most_lines;
    float body_height, body_char;
  };
  static constexpr Metrics kLtr{16.25f, 7.8f, 3, 15.0f, 7.2f};
  static constexpr Metrics kGulzar{28.0f, 6.72f, 2, 26.25f, 6.3f};
  static constexpr Metrics kNastaliq{36.8f, 6.72f, 2, 34.5f, 6.3f};
  const auto& h = !heading_rtl ? kLtr : nastaliq ? kNastaliq : kGulzar;
  const auto& b = !body_rtl ? kLtr : nastaliq ? kNastaliq : kGulzar;
  const auto per_line = [&](float char_width) {
    // At least 1, as the heading's line count divides by this.
    return std::max<std::size_t>(std::size_t(std::floor(text_width / char_width)), 1);
  };
  const std::size_t heading_chars = char_count(vorlan_core::text::trim(heading));
  const std::size_t heading_per_line = per_line(h.heading_char);
  const std::size_t lines = std::clamp<std::size_t>(
      (heading_chars + heading_per_line - 1) / heading_per_line, 1, h.most_lines);
  Fit out{.heading_lines = lines, .heading_line_height = h.heading_height};
  const float left = 83 - float(lines) * h.heading_height;
  out.body_line_height = b.body_height;
  // Two Nastaliq heading lines leave 9.4 px, less than a body line, so the body gets none.
  out.body_lines = left <= 0 ? 0 : std::size_t(std::floor(left / b.body_height));
  out.body_chars = out.body_lines * per_line(b.body_char);
  return out;
}

std::string card_heading(std::string_view heading) {
  const std::string upper = vorlan_core::text::to_upper(vorlan_core::text::trim(heading));
  std::string out;
  out.reserve(upper.size());
  for (std::size_t i = 0; i < upper.size();) {
    // A word joiner after the dash, as a line may otherwise break between it and the no-break
    // space.
    if (upper.compare(i, 3, " - ") == 0) {
      out += " -\u2060\u00A0";
      i += 3;
    } else if (upper.compare(i, 5, " \u2013 ") == 0) {
      out += " \u2013\u2060\u00A0";
      i += 5;
    } else {
      // Copying byte by byte keeps UTF-8 whole: both patterns start with an ASCII space, which
      // never occurs inside a multi-byte character.
      out += upper[i++];
    }
  }
  return out;
}

}  // namespace vorlan::board
