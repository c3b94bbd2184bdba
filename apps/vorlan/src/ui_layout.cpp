// Optical centring, icons, key caps, rules, edge-aligned boxes and the segmented control.
#include <algorithm>

#include "nudge.hpp"
#include "theme.hpp"
#include "theme_styles.hpp"
#include "ui.hpp"
#include "ui_detail.hpp"

namespace vorlan::ui {
namespace {

using toolkit::Align;
using toolkit::Fill;
using toolkit::Fixed;

// Returns a narrower view of the same characters, so the result lives no longer than the text
// passed in. A text of blanks alone comes back empty.
std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

// Shifts a label slightly to sit centred in its control, by an amount that depends on its script.
// The text is passed beside the element because the choice is made from its characters; other text
// gets its element back untouched.
Element centred_in_control(std::string_view text, Element element) {
  bool only_digits = true;
  detail::for_each_char(
      text, [&](char32_t c, std::size_t, std::size_t) { only_digits &= is_arabic_indic_digit(c); });
  const bool rtl = vorlan_core::lang::detect_direction(text) == Direction::RightToLeft;
  // Must come before the test for right-to-left text: digits alone that are not found to run right
  // to left would otherwise get no shift at all. They take -1.5, while right-to-left text takes
  // -1, digits or not.
  if (only_digits) return nudge::nudge(std::move(element), {0, rtl ? -1.0f : -1.5f});
  if (rtl) return nudge::nudge(std::move(element), {0, -1.0f});
  return element;
}

Element icon(const toolkit::SvgSource& svg, Color colour, float size) {
  return toolkit::svg(
      svg, {.width = Fixed(size), .height = Fixed(size), .style = theme::icon_tint(colour)});
}

Element keycap(std::string_view key) {
  Element text = label(key, theme::p().text_secondary, 11);
  // The weight is written into the finished text element, keeping the colour and size that label
  // gave it.
  text_data(text).props.font = figtree(toolkit::Weight::Medium);
  return toolkit::container(std::move(text),
                            {.padding = toolkit::Padding(1, 6), .style = theme::keycap});
}

// Splits the text at each pair of spaces and makes one cap of each piece: "Ctrl B  Ctrl I" gives
// two caps, and "Shift Ctrl U" stays one.
Element key_caps(std::string_view shortcut, bool reversed) {
  std::vector<Element> caps;
  std::size_t start = 0;
  // The end itself is allowed as a start, for a text that ends in two spaces. The piece there is
  // empty and is dropped below; an empty shortcut likewise ends after one pass with an empty row.
  while (start <= shortcut.size()) {
    const std::size_t at = shortcut.find("  ", start);
    // Trimming takes off an odd space left by the split: three spaces between labels leave one at
    // the front of the second.
    const std::string_view piece = trim(
        shortcut.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (!piece.empty()) {
      caps.push_back(toolkit::container(
          toolkit::text(std::string(piece), {.font = figtree(toolkit::Weight::Medium),
                                             .size = 12.0f,
                                             .line_height = 1.3f,
                                             .color = theme::p().text_secondary}),
          {.padding = toolkit::Padding(0, 7),
           .height = Fixed(22),
           .align_y = Align::Center,
           .style = theme::keycap}));
    }
    if (at == std::string_view::npos) break;
    // Steps over both spaces of the separator, so the loop moves forward on each pass.
    start = at + 2;
  }
  // Turns round the order of the caps alone; the words inside each cap keep theirs.
  if (reversed) std::reverse(caps.begin(), caps.end());
  return toolkit::row(std::move(caps), {.spacing = 4});
}

namespace {
// The row is empty, so the line is nothing but the container's background, and its size comes from
// the two lengths alone.
Element rule(toolkit::Length width, toolkit::Length height) {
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

// Takes its height from the space it is given, so it needs a parent with a height to fill, such as
// the main row of the tutorial sheet.
Element rule_v() {
  return rule(Fixed(1), Fill);
}

// True sets the content at the end edge, which is how the tutorial passes its Urdu flag. The box
// fills the width because in one that fits its content there would be no room to align in; content
// too large for it is cut off.
Element aligned(bool side, Element content) {
  return toolkit::container(std::move(content), {.width = Fill,
                                                 .align_x = side ? Align::End : Align::Start,
                                                 .align_y = Align::Start,
                                                 .clip = true});
}

Element segment_button(std::string_view text, bool chosen, std::any message) {
  const Color colour = chosen ? theme::p().text : theme::p().text_secondary;
  // The text goes in twice, once as the element to draw and once for centred_in_control to read
  // its script from.
  Element label_element = centred_in_control(text, steady_label(text, chosen, colour, 12));
  return toolkit::button(
      toolkit::container(std::move(label_element), {.height = Fill, .align_y = Align::Center}),
      {.on_press = std::move(message),
       .padding = toolkit::Padding(0, 10),
       .height = Fixed(26),
       .style = theme::segment(chosen)});
}

// Expects the buttons in reading order and turns them round itself when reverse is set, so a
// caller must not reverse them first.
Element segment_track(bool reverse, std::vector<Element> buttons) {
  if (reverse) std::reverse(buttons.begin(), buttons.end());
  return toolkit::container(toolkit::row(std::move(buttons), {.spacing = 2}),
                            {.padding = toolkit::Padding(2), .style = [](const toolkit::Theme&) {
                               toolkit::ContainerStyle s{};
                               // The tint is the text colour at 6 percent, read from the theme
                               // each time the style runs, so the track follows a change of theme.
                               s.background =
                                   toolkit::Background{theme::p().text.with_alpha(0.06f)};
                               s.border = toolkit::Border{Color::kTransparent, 0, 8};
                               return s;
                             }});
}

}  // namespace vorlan::ui
