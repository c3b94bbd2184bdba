/*
 * Builds the interface's buttons from toolkit elements and the current theme palette. A `Btn` is a
 * plain description: `btn` starts it, the `with_` steps fill it in, and `view` turns it into an
 * element, while `width_of` works out its width without building one. Both take their measures
 * from `metrics`, so a change to the layout in `view` has to be made in `width_of` as well. The
 * free functions after them make more specialised buttons directly, with `rtl` reversing the order
 * of parts or the side they are aligned to where it is passed.
 */
#include "interface/kit/btn.hpp"

#include <algorithm>
#include <cmath>

#include "interface/fit_text.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/icons.hpp"
#include "interface/kit/shortcuts.hpp"
#include "interface/strings/strings.hpp"
#include "interface/text_cut.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan::kit {
namespace {

using toolkit::Align;
using toolkit::Color;
using toolkit::Fill;
using toolkit::Fixed;
using toolkit::Padding;
using toolkit::Weight;

}  // namespace

Btn btn(bool rtl, BtnKind kind, std::string_view label) {
  return Btn{.label = std::string(label), .rtl = rtl, .kind = kind};
}

// The `with_` steps work on an rvalue and move the description on, so they chain on a temporary; a
// named `Btn` needs `std::move`, as in `back`.
Btn Btn::with_press(std::any message) && {
  on_press = std::move(message);
  return std::move(*this);
}

// An empty optional also clears a message set earlier.
Btn Btn::with_press_maybe(std::optional<std::any> message) && {
  on_press = std::move(message);
  return std::move(*this);
}

Btn Btn::with_key(std::string_view hint) && {
  key = std::string(hint);
  return std::move(*this);
}

BtnMetrics metrics(const Btn& b) {
  // `wide` is tested before the size, so a wide button keeps these measures even when it is
  // `Small`.
  if (b.wide) return {13, 16, 36, 16};
  if (b.size == BtnSize::Small) return {12, 14, 28, 10};
  return {13, 16, 32, 12};
}

// A cheap estimate that spares measuring, counting `size + 2` pixels for each character. At size
// 12 and width 96, 6 characters pass with 84 and 7 do not with 98. False means only that the text
// has to be measured.
bool surely_fits(std::string_view text, float size, float width) {
  return float(text_cut::char_count(text)) * (size + 2) <= width;
}

// Adds the padding on both sides, the parts present and the gaps between them. With padding 12, an
// icon of 16 and a label of 40.3, that is 24 + 16 + 40.3 + 6 = 86.3, rounded up to 87. It gives
// the content's width even for a `wide` button, which `view` sets to fill.
float width_of(const Btn& b) {
  const BtnMetrics m = metrics(b);
  float width = 2 * m.padding;
  int parts = 0;
  if (b.icon) width += m.icon, ++parts;
  if (!b.label.empty()) width += ui::line_width(b.label, true, m.text), ++parts;
  // The hint is measured in the form `shortcuts::keys` gives it and at size 11, as `view` draws
  // it.
  if (b.key) width += ui::line_width(shortcuts::keys(*b.key), true, 11), ++parts;
  // The 6 has to match the row spacing in `view`. A single part has no gap, and the test keeps
  // `parts - 1` from going negative when there is none.
  if (parts > 1) width += 6.0f * float(parts - 1);
  return std::ceil(width);
}

Element Btn::view() const {
  const theme::Palette& c = theme::p();
  const BtnMetrics m = metrics(*this);
  Color content{};
  toolkit::ButtonStyleFn style;
  Weight weight = Weight::Medium;
  switch (kind) {
    case BtnKind::Primary:
      content = theme::on_accent_text(c);
      style = theme::primary;
      weight = Weight::Semibold;
      break;
    case BtnKind::Secondary:
      content = c.text;
      style = theme::secondary;
      break;
    case BtnKind::Ghost:
      content = c.text_secondary;
      style = theme::ghost;
      break;
    case BtnKind::Link:
      content = c.accent_text;
      style = theme::link;
      break;
  }
  // Parts are gathered in reading order (icon, label, key hint), and the ones not set are left
  // out, so they take no spacing.
  std::vector<Element> parts;
  if (icon) parts.push_back(ui::icon(*icon, content, m.icon));
  if (!label.empty()) {
    Element text = [&] {
      if (ui::is_mixed(label))
        return ui::mixed_text(label, content, ui::figtree(weight), toolkit::Wrapping::None, m.text);
      // No colour of its own: drawn in the text colour of the button's style.
      Element plain = ui::label_plain(label, m.text);
      set_latin_font(plain, label, weight);
      // One line, like the mixed form: a fixed-height button has no room for two.
      ui::text_data(plain).props.wrapping = toolkit::Wrapping::None;
      return plain;
    }();
    parts.push_back(ui::centred_in_control(label, std::move(text)));
  }
  if (key) {
    Element hint = ui::label_plain(shortcuts::keys(*key), 11);
    auto& props = ui::text_data(hint).props;
    props.font = ui::figtree(Weight::Medium);
    // On the accent the hint takes the label's colour whole: a fainter one would not read.
    props.color = kind == BtnKind::Primary ? theme::on_accent_text(c) : c.text_tertiary;
    parts.push_back(std::move(hint));
  }
  // Turning the list round puts the icon at the right end and the hint at the left, with no second
  // layout for right-to-left.
  if (rtl) std::reverse(parts.begin(), parts.end());
  Element row = toolkit::row(std::move(parts), {.spacing = 6, .align_y = Align::Center});
  // The container fills the button's fixed height, so that the row has room to be centred in.
  Element inner = toolkit::container(std::move(row), {.width = wide ? Fill : toolkit::Shrink,
                                                      .height = Fill,
                                                      .align_x = Align::Center,
                                                      .align_y = Align::Center});
  toolkit::ButtonProps props{.padding = Padding(0, m.padding),
                             .width = wide ? Fill : toolkit::Shrink,
                             .height = Fixed(m.height),
                             .style = std::move(style)};
  // Copied, not moved: `view` is const, and the description can be viewed again.
  props.on_press = on_press;
  return toolkit::button(std::move(inner), std::move(props));
}

Element back(bool urdu, std::any message) {
  Btn b = btn(urdu, BtnKind::Secondary, (urdu ? i18n::UR : i18n::EN).back_to_pages);
  b.size = BtnSize::Small;
  return std::move(b).with_key("Esc").with_press(std::move(message)).view();
}

// The icon and its padding make a square: 18 + 2 × 7 = 32 for `Large`, 16 + 2 × 6 = 28 for
// `Medium`, and 15 + 2 × 5 = 25 otherwise.
Element icon_btn(const toolkit::SvgSource& icon, IconBtnSize size, std::any message) {
  const float padding = size == IconBtnSize::Large ? 7 : size == IconBtnSize::Medium ? 6 : 5;
  const float px = size == IconBtnSize::Large ? 18 : size == IconBtnSize::Medium ? 16 : 15;
  return toolkit::button(
      ui::icon(icon, theme::p().text_secondary, px),
      {.on_press = std::move(message), .padding = Padding(padding), .style = theme::icon_ghost});
}

// The label is shown only as a tooltip below, so it is the one text that says what the icon does.
// The measures are those of the smallest `icon_btn`.
Element tool(bool rtl, const toolkit::SvgSource& icon, std::string_view label, bool danger,
             std::any message) {
  Element button = toolkit::button(
      ui::icon(icon, theme::p().text_secondary, 15),
      {.on_press = std::move(message),
       .padding = Padding(5),
       .style = danger ? toolkit::ButtonStyleFn(theme::icon_danger) : theme::icon_ghost});
  return tip_at(rtl, std::move(button), label, std::nullopt, toolkit::TooltipPosition::Bottom);
}

Element chip(std::string_view label, bool selected, std::any message) {
  const theme::Palette& c = theme::p();
  // A name longer than the chip is ended with "…" where it is cut, never cut through a letter;
  // the chip keeps its full width.
  const std::string shown =
      surely_fits(label, 12, 96) ? std::string(label) : view::fit_line(label, selected, 12, 96);
  // `fit_line` returns a fitting text unchanged, so a difference means a cut. The width is then
  // fixed, as the shortened text may be narrower than 96. Since `selected` also sets the measured
  // weight, a label can be cut in one state and whole in the other.
  const bool cut = shown != label;
  Element text = ui::centred_in_control(
      shown, ui::any_script(shown, selected ? c.text : c.text_secondary, selected, 12));
  // The 96 is the room for the text alone; with 12 of padding on each side, a chip is at most 120
  // wide.
  return toolkit::button(
      toolkit::container(std::move(text), {.width = cut ? Fixed(96) : toolkit::Shrink,
                                           .height = Fixed(26),
                                           .max_width = 96,
                                           .align_x = Align::Center,
                                           .align_y = Align::Center,
                                           .clip = true}),
      {.on_press = std::move(message),
       .padding = Padding(0, 12),
       .style = theme::choice(selected)});
}

Element link_setting(bool rtl, std::string_view label, std::optional<std::string_view> note,
                     std::any message) {
  const theme::Palette& c = theme::p();
  Element text = ui::label(label, c.text_secondary, 13);
  set_latin_font(text, label, Weight::Normal);
  std::vector<Element> parts;
  parts.push_back(std::move(text));
  // The stretching space takes up the free width and pushes the note and the chevron to the far
  // end.
  parts.push_back(toolkit::space(Fill));
  if (note) {
    Element n = ui::label(*note, c.text_tertiary, 12);
    set_latin_font(n, *note, Weight::Normal);
    ui::text_data(n).props.wrapping = toolkit::Wrapping::None;
    parts.push_back(std::move(n));
  }
  parts.push_back(ui::icon(icons::chevron_to_end(rtl), c.text_tertiary, 14));
  // Reversing moves the chevron to the other end; which way it points was already chosen from
  // `rtl` above.
  if (rtl) std::reverse(parts.begin(), parts.end());
  Element row =
      toolkit::row(std::move(parts), {.spacing = 8, .width = Fill, .align_y = Align::Center});
  return toolkit::button(
      toolkit::container(std::move(row),
                         {.width = Fill, .height = Fixed(rtl ? 44 : 40), .align_y = Align::Center}),
      {.on_press = std::move(message),
       .padding = Padding(0),
       .width = Fill,
       .style = [](const toolkit::Theme&, toolkit::ButtonStatus s) {
         // The palette is asked for when the style runs, not captured when the row is built, so
         // the lambda holds no reference to `c`.
         const theme::Palette& p = theme::p();
         const bool lit =
             s == toolkit::ButtonStatus::Hovered || s == toolkit::ButtonStatus::Pressed;
         return toolkit::ButtonStyle{std::nullopt, lit ? p.text : p.text_secondary, {}, {}};
       }});
}

Element nav_row(bool rtl, const toolkit::SvgSource& icon, std::string_view label,
                std::string_view hint, bool selected, std::any message) {
  const theme::Palette& c = theme::p();
  Element row = ui::mirrored(rtl, {ui::icon(icon, c.text_secondary, 15),
                                   ui::centred_in_control(label, ui::label_plain(label, 13))});
  // `std::get` throws unless the element holds row props, so `ui::mirrored` has to keep returning
  // a row.
  auto& row_props = std::get<toolkit::RowProps>(row.props);
  row_props.spacing = 10;
  row_props.align_y = Align::Center;
  Element button = toolkit::button(
      toolkit::container(std::move(row), {.width = Fill,
                                          .height = Fill,
                                          .align_x = rtl ? Align::End : Align::Start,
                                          .align_y = Align::Center}),
      {.on_press = std::move(message),
       .padding = Padding(0, 10),
       .width = Fill,
       .height = Fixed(30),
       .style = theme::row_item(selected)});
  // The hint has the button's height and side padding but the opposite alignment, so it lines up
  // with the row and stands at the end away from the label.
  Element tip = toolkit::container(ui::label(shortcuts::keys(hint), c.text_tertiary, 11),
                                   {.padding = Padding(0, 10),
                                    .width = Fill,
                                    .height = Fixed(30),
                                    .align_x = rtl ? Align::Start : Align::End,
                                    .align_y = Align::Center});
  return toolkit::hover(std::move(button), std::move(tip));
}

}  // namespace vorlan::kit
