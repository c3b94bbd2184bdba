// Optical centring, icons, key caps, rules, edge-aligned boxes and the segmented control.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "interface/kit/shortcuts.hpp"
#include "interface/nudge.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "interface/ui_detail.hpp"

namespace vorlan::ui {
namespace {

using toolkit::Align;
using toolkit::Fill;
using toolkit::Fixed;

// Returns a view into the caller's text, valid only as long as that text. A text of nothing but
// white space comes back empty.
std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// The arrow keys drawn as lines: the interface faces have no arrows of their own (or only some),
// and a fallback face would draw them in another weight or not at all.
const toolkit::SvgSource* arrow_drawing(std::string_view key) {
  struct Arrow {
    std::string_view glyph;
    toolkit::SvgSource drawing;
  };
  const auto drawn = [](std::string_view path) {
    return toolkit::SvgSource::from_memory(
        std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20" width="20" )"
                    R"(height="20" fill="none" stroke="#000" stroke-width="1.8" )"
                    R"(stroke-linecap="round" stroke-linejoin="round"><path d=")") +
        std::string(path) + "\"/></svg>");
  };
  // Built on the first call and kept for the rest of the program, so the pointer returned below
  // stays valid.
  static const Arrow kArrows[] = {
      {"←", drawn("M15 10H5M9 6l-4 4 4 4")},
      {"→", drawn("M5 10h10M11 6l4 4-4 4")},
      {"↑", drawn("M10 15V5M6 9l4-4 4 4")},
      {"↓", drawn("M10 5v10M6 11l4 4 4-4")},
      {"↩", drawn("M15 5v4a2 2 0 0 1-2 2H5M8 8l-3 3 3 3")},
      {"⇥", drawn("M4 10h10M10 6l4 4-4 4M16 5v10")},
  };
  for (const auto& arrow : kArrows)
    if (key == arrow.glyph) return &arrow.drawing;
  return nullptr;
}

// The words of one key combination on one line, arrows drawn; `size` in pixels. A cap's words
// are set as a label (`as_label`, with its face for Urdu letters) or as plain Figtree text. Without
// an arrow the text element stands alone.
Element key_words(std::string_view keys, float size, bool as_label) {
  const Color colour = theme::p().text_secondary;
  std::vector<Element> parts;
  std::string words;
  // Turns the words gathered so far into one text element. With none gathered it adds nothing, so
  // an arrow at the start, or two in a row, leaves no empty text between the parts.
  const auto flush = [&] {
    if (words.empty()) return;
    Element text = toolkit::text(words, {.font = figtree(toolkit::Weight::Medium),
                                         .size = size,
                                         .line_height = 1.3f,
                                         .color = colour,
                                         .wrapping = toolkit::Wrapping::None});
    if (as_label) {
      text = label(words, colour, size);
      text_data(text).props.font = figtree(toolkit::Weight::Medium);
      text_data(text).props.wrapping = toolkit::Wrapping::None;
    }
    parts.push_back(std::move(text));
    words.clear();
  };
  std::size_t start = 0;
  // The start may equal the length, after a trailing space or for an empty text. The token is then
  // empty, the search finds no further space and the loop breaks.
  while (start <= keys.size()) {
    const std::size_t at = keys.find(' ', start);
    const std::string_view token =
        keys.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    if (const auto* drawing = arrow_drawing(token)) {
      // The words before the arrow have to become a part first, or the arrow would be drawn ahead
      // of them.
      flush();
      parts.push_back(icon(*drawing, colour, size));
    } else if (!token.empty()) {
      // Empty tokens never get here, so several spaces between words shrink to one.
      if (!words.empty()) words += ' ';
      words += token;
    }
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  flush();
  // Also covers a lone arrow. "Ctrl → K" makes three parts, set 3.3 px apart at size 11, and a
  // text with no tokens gives an empty row.
  if (parts.size() == 1) return std::move(parts.front());
  return toolkit::row(std::move(parts), {.spacing = size * 0.3f, .align_y = Align::Center});
}

}  // namespace

// Shifts an element by what its text holds. The text is passed separately because the element
// itself is not inspected, so callers must hand over the same text they built it from.
Element centred_in_control(std::string_view text, Element element) {
  // Starting from true makes an empty text count as digits. The test is stricter than the one in
  // label_plain: the colon in "۱۲:۳۰" fails it, though label_plain still sets that text as digits.
  bool only_digits = true;
  detail::for_each_char(
      text, [&](char32_t c, std::size_t, std::size_t) { only_digits &= is_arabic_indic_digit(c); });
  const bool rtl = vorlan_core::lang::detect_direction(text) == Direction::RightToLeft;
  if (only_digits) return nudge::nudge(std::move(element), {0, rtl ? -1.0f : -1.5f});
  if (rtl) return nudge::nudge(std::move(element), {0, -1.0f});
  return element;
}

Element icon(const toolkit::SvgSource& svg, Color colour, float size) {
  return toolkit::svg(
      svg, {.width = Fixed(size), .height = Fixed(size), .style = theme::icon_tint(colour)});
}

Element keycap(std::string_view key) {
  // One cap for the whole text: unlike key_caps, it does not split at double spaces, and key_words
  // shrinks them to one.
  return toolkit::container(key_words(shortcuts::keys(key), 11, true),
                            {.padding = toolkit::Padding(1, 6), .style = theme::keycap});
}

Element key_caps(std::string_view shortcut, bool reversed) {
  std::vector<Element> caps;
  std::size_t start = 0;
  while (start <= shortcut.size()) {
    // Two spaces end a cap and a single one stays inside it, so "Ctrl K  Ctrl S" gives the caps
    // "Ctrl K" and "Ctrl S".
    const std::size_t at = shortcut.find("  ", start);
    // A third space would stay at the front of the next piece, so each piece is trimmed. Four
    // spaces leave an empty piece, which is skipped below.
    const std::string_view piece = trim(
        shortcut.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (!piece.empty()) {
      caps.push_back(toolkit::container(key_words(shortcuts::keys(piece), 12, false),
                                        {.padding = toolkit::Padding(0, 7),
                                         .height = Fixed(22),
                                         .align_y = Align::Center,
                                         .style = theme::keycap}));
    }
    if (at == std::string_view::npos) break;
    start = at + 2;
  }
  // Only the order of the caps turns round; the words and arrows inside each cap keep theirs.
  if (reversed) std::reverse(caps.begin(), caps.end());
  return toolkit::row(std::move(caps), {.spacing = 4});
}

namespace {
Element rule(toolkit::Length width, toolkit::Length height) {
  // The row is empty, so the line seen is just the container's background. Its colour is read from
  // the palette when the style is called, not when the rule is built.
  return toolkit::container(toolkit::row({}),
                            {.width = width, .height = height, .style = [](const toolkit::Theme&) {
                               return toolkit::ContainerStyle{
                                   std::nullopt, toolkit::Background{theme::p().border}, {}, {}};
                             }});
}
}  // namespace

Element rule_h() {
  return rule(Fill, Fixed(1));
}

Element rule_v() {
  return rule(Fixed(1), Fill);
}

Element aligned(bool side, Element content) {
  // Clipping keeps content wider than the box from drawing over its neighbours. start_line uses
  // this box for a text that fits and builds its own clipped one for a text that does not.
  return toolkit::container(std::move(content), {.width = Fill,
                                                 .align_x = side ? Align::End : Align::Start,
                                                 .align_y = Align::Start,
                                                 .clip = true});
}

Element segment_button(std::string_view text, bool chosen, std::any message) {
  const Color colour = chosen ? theme::p().text : theme::p().text_secondary;
  // steady_label reserves the bold width, so choosing another segment does not shift the buttons
  // beside it. The centring shift goes around the finished label and is picked from the same text.
  Element label_element = centred_in_control(text, steady_label(text, chosen, colour, 12));
  return toolkit::button(
      toolkit::container(std::move(label_element), {.height = Fill, .align_y = Align::Center}),
      {.on_press = std::move(message),
       .padding = toolkit::Padding(0, 10),
       .height = Fixed(26),
       .style = theme::segment(chosen)});
}

Element segment_track(bool reverse, std::vector<Element> buttons) {
  // Each button carries its own message, so reversing changes where a button stands and not what
  // it selects. segmented can therefore build the buttons in option order for both directions.
  if (reverse) std::reverse(buttons.begin(), buttons.end());
  return toolkit::container(toolkit::row(std::move(buttons), {.spacing = 2}),
                            {.padding = toolkit::Padding(2), .style = [](const toolkit::Theme&) {
                               toolkit::ContainerStyle s{};
                               // A faint tint of the text colour rather than a colour of its own,
                               // so the track follows the palette in use.
                               s.background =
                                   toolkit::Background{theme::p().text.with_alpha(0.06f)};
                               s.border = toolkit::Border{Color::kTransparent, 0, 8};
                               return s;
                             }});
}

}  // namespace vorlan::ui
