/*
 * Builds the colour tag elements, from a single dot or stripe up to the tray, which sets the dots
 * as buttons and ends in a name. The tray keeps no state: its buttons and pointer areas carry
 * messages made by the caller's functions, and the caller passes the resulting `current` and
 * `hovered` back in when the tray is built again.
 */
#include "interface/kit/tags.hpp"

#include <algorithm>

#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/ui.hpp"

namespace vorlan::tags {
namespace {

using toolkit::Align;
using toolkit::Fill;
using toolkit::Fixed;

// The palette is looked up when the style runs, not when the dot is built. A colour tag is a
// filled disc, while no tag, or a number above it, is an empty ring. Both borders are 1.25 wide.
toolkit::ContainerStyleFn dot_style(std::uint8_t tag) {
  return [tag](const toolkit::Theme&) {
    const theme::Palette& c = theme::p();
    toolkit::ContainerStyle s{};
    if (tag < kNoTag) {
      s.background = toolkit::Background{theme::tag_colour(c, tag)};
      s.border = toolkit::Border{toolkit::Color::kTransparent, 1.25f, 999};
    } else {
      s.border = toolkit::Border{c.text_tertiary, 1.25f, 999};
    }
    return s;
  };
}

}  // namespace

std::string_view name(bool urdu, std::uint8_t tag) {
  const i18n::Strings& s = urdu ? i18n::UR : i18n::EN;
  // Indexed by tag, so the order must follow the tag numbers, with "no colour" last at 5.
  const std::string_view names[] = {s.colour_rose, s.colour_orange, s.colour_green,
                                    s.colour_blue, s.colour_violet, s.no_colour};
  // Larger values are clamped to stay inside the array: 6 reads entry 5, "no colour".
  return names[std::min<std::uint8_t>(tag, kNoTag)];
}

Element dot(std::uint8_t tag, float size) {
  return toolkit::container(toolkit::space(Fixed(size), Fixed(size)),
                            {.width = Fixed(size), .height = Fixed(size), .style = dot_style(tag)});
}

Element stripe(std::uint8_t tag, float height) {
  // The empty space keeps the 4 pixels, so what stands beside it stays in line with tagged rows.
  if (tag >= kNoTag) return toolkit::space(Fixed(4), Fixed(height));
  return toolkit::container(
      toolkit::space(Fixed(4), Fixed(height)),
      {.width = Fixed(4), .height = Fixed(height), .style = [tag](const toolkit::Theme&) {
         toolkit::ContainerStyle s{};
         s.background = toolkit::Background{theme::tag_colour(theme::p(), tag)};
         s.border = toolkit::Border{toolkit::Color::kTransparent, 0, 2};
         return s;
       }});
}

Element tray(bool urdu, std::uint8_t current, std::uint8_t hovered, std::uint64_t scene,
             const TrayMessages& messages) {
  const theme::Palette& c = theme::p();
  std::vector<Element> parts;
  // Runs up to and including `kNoTag`, so the last of the six dots is the empty ring that takes
  // the colour away.
  for (std::uint8_t tag = 0; tag <= kNoTag; ++tag) {
    const bool chosen = tag == current;
    Element button = toolkit::button(
        toolkit::container(
            dot(tag, 14),
            {.width = Fill, .height = Fill, .align_x = Align::Center, .align_y = Align::Center}),
        {.on_press = messages.set_colour(tag, scene),
         .padding = 0,
         .width = Fixed(24),
         .height = Fixed(24),
         .style = [chosen](const toolkit::Theme&, toolkit::ButtonStatus s) {
           const theme::Palette& p = theme::p();
           const bool lit =
               s == toolkit::ButtonStatus::Hovered || s == toolkit::ButtonStatus::Pressed;
           // The fill follows the pointer and the ring marks the current tag. An unchosen dot has
           // a transparent border of the same width.
           return toolkit::ButtonStyle{
               lit ? std::optional<toolkit::Background>(p.hover) : std::nullopt,
               p.text,
               toolkit::Border{chosen ? p.text_secondary : toolkit::Color::kTransparent, 1.5f, 999},
               {}};
         }});
    // Leaving a dot reports `kNoHover`, which brings the name of the current tag back.
    parts.push_back(toolkit::mouse_area(
        std::move(button), {.on_enter = messages.hover(tag), .on_exit = messages.hover(kNoHover)}));
  }
  parts.push_back(toolkit::space(Fixed(6)));
  const bool any_hovered = hovered != kNoHover;
  // With `current` 3 and `hovered` 1 the label reads Orange in the full text colour; with
  // `hovered` 6 it reads Blue, dimmer.
  parts.push_back(ui::label(name(urdu, any_hovered ? hovered : current),
                            any_hovered ? c.text : c.text_tertiary, 11));
  // Reversed only once the gap and the name are in, so the whole tray is mirrored, not just the
  // dots.
  if (urdu) std::reverse(parts.begin(), parts.end());
  return toolkit::row(std::move(parts),
                      {.spacing = 4, .height = Fixed(32), .align_y = Align::Center});
}

}  // namespace vorlan::tags
