/*
 * Builds the frames that hold other content: the panel card, popovers, modal sheets, the heads of
 * sheets and views, and a tool bar laid over an element. A Panel is filled through chained calls
 * and used up by `card`, which moves its elements into the finished tree. `card` cuts the title to
 * the room its neighbours leave, and asks scroll_height how much of a limited height remains for
 * the items that scroll. The remaining functions are independent and only arrange what they are
 * given.
 */
#include "interface/kit/panel.hpp"

#include <algorithm>

#include "interface/fit_text.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/icons.hpp"
#include "interface/text_cut.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan::kit {
namespace {

using toolkit::Align;
using toolkit::Fill;
using toolkit::Fixed;
using toolkit::Padding;
using toolkit::Weight;

// The width a one-line text element takes, measured run by run, or when `at_most` at most as
// wide as `surely_fits` counts it, without measuring; 0 for any other element.
float text_width(const Element& e, bool at_most) {
  const auto* data = std::get_if<toolkit::TextData>(&e.props);
  if (!data) return 0;
  float width = 0;
  for (const auto& span : data->spans) {
    // A span's own font and size come before those of the element, and 13 stands in where neither
    // gives a size. Counted without measuring, ten characters at size 15 take 10 * (15 + 2) = 170.
    const auto& font = span.font ? *span.font : data->props.font;
    const float size = span.size.value_or(data->props.size.value_or(13));
    width += at_most ? float(text_cut::char_count(span.text)) * (size + 2)
                     : ui::line_width(span.text, font.weight >= Weight::Semibold, size);
  }
  return width;
}

}  // namespace

// The chained calls work only on a temporary or a moved panel and hand the same contents on by
// move, so a named panel has to be assigned again from the result.
Panel Panel::with_title(std::string_view text) && {
  title = std::string(text);
  return std::move(*this);
}

Panel Panel::with_back(std::any message, std::string_view label) && {
  back = std::pair{std::move(message), std::string(label)};
  return std::move(*this);
}

// Items appear in the order they are pushed. They are the part that scrolls when the panel has a
// `max_height`; the elements in `fixed` stay above them.
Panel Panel::push(Element element) && {
  items.push_back(std::move(element));
  return std::move(*this);
}

Panel Panel::with_meta(Element element) && {
  meta = std::move(element);
  return std::move(*this);
}

Panel Panel::with_footer(Element element) && {
  footer = std::move(element);
  return std::move(*this);
}

// Works from assumed row heights and measures nothing, so it has to be kept in step with what
// `card` stacks. With a title, one fixed row, a footer, spacing 12, padding 16 and a `max_height`
// of 600, `above` is 44 + 48 = 92 and `below` is 24 + 41 = 65, which leaves 600 - 32 - 92 - 65 =
// 411. The result is never under 120, even where that makes the card taller than `max_height`.
float scroll_height(const Panel& panel, float max_height) {
  const bool head = panel.title || panel.meta;
  const bool rows_before = head || !panel.fixed.empty();
  const float above =
      (rows_before ? 32 + panel.spacing : 0) + (panel.spacing + 36) * float(panel.fixed.size());
  // The footer counts two gaps because `card` adds it as two children, a rule and the footer
  // itself.
  const float below = panel.footer ? 2 * panel.spacing + 41 : 0;
  return std::max(120.0f, max_height - 2 * panel.padding - above - below);
}

Element Panel::card() && {
  const theme::Palette& c = theme::p();
  std::vector<Element> body;
  // A panel with only a back button or an icon has no head.
  if (title || meta) {
    std::vector<Element> head;
    if (back) {
      Element button = icon_btn(icons::chevron_to_start(rtl), IconBtnSize::Medium, back->first);
      head.push_back(tip_at(rtl, std::move(button), back->second, std::nullopt,
                            toolkit::TooltipPosition::Bottom));
    }
    if (icon) head.push_back(ui::icon(*icon, c.text_secondary, 16));
    if (title) {
      // One line, which a title holding a writer's name may overrun: it is cut with "…" to what
      // the card leaves beside the back button, the icon and the trailing element.
      float room = width - 2 * padding - 8;
      if (back) room -= 16 + 2 * 6 + 8;
      if (icon) room -= 16 + 8;
      // With `at_most` the trailing element is counted at its widest, so the room comes out too
      // small rather than too large and the quick test below can't pass a title that would
      // overrun.
      const auto beside_meta = [&](bool at_most) {
        return meta ? room - text_width(*meta, at_most) - 8 : room;
      };
      // Measuring is left for titles that fail the quick test. The lower bound of 0 is for a
      // trailing element wider than the room, which would otherwise give a negative width.
      const std::string shown =
          surely_fits(*title, 15, beside_meta(true))
              ? *title
              : view::fit_line(*title, true, 15, std::max(beside_meta(false), 0.0f));
      // The text as cut is tested, not the whole title, since the cut may have removed the part in
      // the other script.
      if (ui::is_mixed(shown)) {
        head.push_back(ui::mixed_text(shown, c.text, ui::figtree(Weight::Semibold),
                                      toolkit::Wrapping::None, 15));
      } else {
        Element t = ui::label(shown, c.text, 15);
        set_latin_font(t, shown, Weight::Semibold);
        ui::text_data(t).props.wrapping = toolkit::Wrapping::None;
        head.push_back(std::move(t));
      }
    }
    head.push_back(toolkit::space(Fill));
    if (meta) head.push_back(std::move(*meta));
    Element row = ui::mirrored(rtl, std::move(head));
    auto& props = std::get<toolkit::RowProps>(row.props);
    props.spacing = 8;
    props.width = Fill;
    props.align_y = Align::Center;
    body.push_back(std::move(row));
  }
  // `meta` may already have been moved into the head, but moving its value out leaves the optional
  // engaged, so scroll_height still counts the head.
  const float limit = max_height ? scroll_height(*this, *max_height) : 0;
  for (Element& e : fixed) body.push_back(std::move(e));
  if (max_height) {
    body.push_back(toolkit::container(
        // The bar keeps a strip of its own once the body scrolls, so that it lies over neither
        // the start of an Urdu row nor the end of an English field.
        toolkit::scrollable(
            toolkit::column(std::move(items), {.spacing = spacing, .width = Fill}),
            {.scrollbar = {10, 0, 10, true}, .width = Fill, .style = theme::scrollbar}),
        {.width = Fill, .max_height = limit}));
  } else {
    for (Element& e : items) body.push_back(std::move(e));
  }
  if (footer) {
    body.push_back(ui::rule_h());
    body.push_back(std::move(*footer));
  }
  return toolkit::container(toolkit::column(std::move(body), {.spacing = spacing, .width = Fill}),
                            {.padding = Padding(padding),
                             .width = Fixed(width),
                             .height = fill ? Fill : toolkit::Shrink,
                             .style = theme::raised});
}

// `start` means the reading start, so the physical side depends on both flags: left for the start
// in a left-to-right interface and for the end in a right-to-left one. `offset` is the distance
// from that side and counts only at the start; at the end the distance is 12. The padding runs
// top, right, bottom, left, and only the side the popover stands on gets any.
Element popover(bool rtl, bool start, Element content, float offset, float top) {
  const bool left = rtl != start;
  const float side = start ? offset : 12;
  return toolkit::container(toolkit::opaque(std::move(content)),
                            {.padding = Padding(top, left ? 0 : side, 12, left ? side : 0),
                             .width = Fill,
                             .height = Fill,
                             .align_x = left ? Align::Start : Align::End,
                             .align_y = Align::Start});
}

// Two layers that both fill the window: the backdrop first, so that it lies underneath, then the
// card centred `top` below the upper edge. Only the card is opaque, so that a press on it is not
// taken for one on the backdrop, which would send `close`.
Element sheet(Element content, float top, float max_height, std::any close) {
  Element backdrop = toolkit::mouse_area(
      toolkit::container(toolkit::row({}), {.width = Fill,
                                            .height = Fill,
                                            .style =
                                                [](const toolkit::Theme&) {
                                                  toolkit::ContainerStyle s{};
                                                  // The palette is read when the style is asked for,
                                                  // not when the sheet is built.
                                                  s.background =
                                                      toolkit::Background{theme::p().scrim};
                                                  return s;
                                                }}),
      {.on_press = std::move(close)});
  Element card = toolkit::opaque(
      toolkit::container(std::move(content), {.max_height = max_height, .style = theme::sheet}));
  Element placed = toolkit::container(std::move(card), {.padding = Padding(top, 0, 0, 0),
                                                        .width = Fill,
                                                        .height = Fill,
                                                        .align_x = Align::Center,
                                                        .align_y = Align::Start});
  return toolkit::stack({std::move(backdrop), std::move(placed)}, {.width = Fill, .height = Fill});
}

Element sheet_head(bool rtl, std::string_view title, std::string_view subtitle, std::any close) {
  const theme::Palette& c = theme::p();
  Element t = ui::label(title, c.text, 18);
  set_latin_font(t, title, Weight::Semibold);
  Element sub = ui::label(subtitle, c.text_tertiary, 12);
  set_latin_font(sub, subtitle, Weight::Normal);
  Element column =
      toolkit::column({ui::aligned(rtl, std::move(t)), ui::aligned(rtl, std::move(sub))},
                      {.spacing = 4, .width = Fill});
  Element button = icon_btn(icons::cross(), IconBtnSize::Medium, std::move(close));
  std::vector<Element> parts;
  // The text column fills the width, so the order of the two parts alone puts the close button at
  // the reading end.
  if (rtl) {
    parts.push_back(std::move(button));
    parts.push_back(std::move(column));
  } else {
    parts.push_back(std::move(column));
    parts.push_back(std::move(button));
  }
  return toolkit::row(std::move(parts), {.width = Fill, .align_y = Align::Start});
}

// The actions are mirrored among themselves first, then their row as a whole is placed opposite
// the text column; both steps are needed for the first action to stay nearest the title in either
// direction.
Element view_head(bool rtl, std::string_view title, Element subtitle,
                  std::vector<Element> actions) {
  Element t = ui::label(title, theme::p().text, 18);
  set_latin_font(t, title, Weight::Semibold);
  Element column =
      toolkit::column({ui::aligned(rtl, std::move(t)), ui::aligned(rtl, std::move(subtitle))},
                      {.spacing = 2, .width = Fill});
  Element row = ui::mirrored(rtl, std::move(actions));
  std::get<toolkit::RowProps>(row.props).spacing = 8;
  std::vector<Element> parts;
  if (rtl) {
    parts.push_back(std::move(row));
    parts.push_back(std::move(column));
  } else {
    parts.push_back(std::move(column));
    parts.push_back(std::move(row));
  }
  return toolkit::row(std::move(parts), {.spacing = 16, .width = Fill, .align_y = Align::Center});
}

// The tools lie in a layer over `base` and so take no room from it, but may cover its reading end.
// With `always` the layer is stacked permanently; otherwise toolkit::hover is given both.
Element with_tools(bool rtl, Element base, std::vector<Element> tools, bool always) {
  Element bar = ui::mirrored(rtl, std::move(tools));
  auto& props = std::get<toolkit::RowProps>(bar.props);
  props.spacing = 2;
  props.align_y = Align::Center;
  Element layer = toolkit::container(
      toolkit::container(std::move(bar), {.padding = Padding(2), .style = theme::pill}),
      {.padding = Padding(0, 6),
       .width = Fill,
       .height = Fill,
       .align_x = rtl ? Align::Start : Align::End,
       .align_y = Align::Center});
  if (always) return toolkit::stack({std::move(base), std::move(layer)});
  return toolkit::hover(std::move(base), std::move(layer));
}

}  // namespace vorlan::kit
