// The New script sheet: the six templates as cards, each with a small drawn page, and a way
// into the tutorial.
#include <vorlan_formats/templates.hpp>

#include <algorithm>

#include "app/app.hpp"
#include "files/new_script_sheet.hpp"
#include "interface/icons.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/panel.hpp"
#include "interface/mirror.hpp"
#include "interface/pieces.hpp"
#include "interface/row_heights.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan::view {
namespace {

using toolkit::Align;
using toolkit::Color;
using toolkit::Fill;
using toolkit::Fixed;
namespace templates = vorlan_formats::templates;

// Goes by the numeric value of the template, so the order of the enumerators matters: values 0 to
// 2 are drawn as Letter and 3 upwards as A4. A template inserted among them shifts the page shape
// of those after it.
bool is_a4(templates::Template t) {
  return std::uint8_t(t) >= 3;
}

// The whole card is the button, and pressing it sends the template's number. `position` is the
// card's index in kAllTemplates and is used only to tell whether the keyboard focus held in
// app.template_focus is on this card.
Element card(const App& app, templates::Template which, std::size_t position, float sketch_width,
             float box_height) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  // The height is fixed by the caller rather than taken from the page, so Letter and A4 cards line
  // up. It has to exceed the taller page: an A4 sketch 78 wide is about 110 high in a box of 142,
  // and one 62 wide is about 88 in a box of 112.
  Element box = toolkit::container(template_sketch(which, sketch_width),
                                   {.width = Fill,
                                    .height = Fixed(box_height),
                                    .align_x = Align::Center,
                                    .align_y = Align::Center,
                                    .style = [](const toolkit::Theme&) {
                                      toolkit::ContainerStyle s;
                                      s.background = theme::p().sunken;
                                      s.border.radius = toolkit::Radius(8);
                                      return s;
                                    }});
  // A fixed height keeps the cards of a row equal however long a description runs; the Urdu text
  // gets 104 instead of 62.
  Element texts = toolkit::column(
      {ui::aligned(urdu, ui::strong(templates::name(which, urdu), p.text, 13)),
       ui::paragraph(templates::description(which, urdu), p.text_tertiary, 11, 150)},
      {.spacing = 3,
       .padding = {0, 4, 0, 4},
       .width = Fill,
       .height = Fixed(urdu ? 104.0f : 62.0f),
       .align_x = urdu ? Align::End : Align::Start});
  return toolkit::button(
      toolkit::column({std::move(box), std::move(texts)}, {.spacing = 10, .width = Fill}),
      {.on_press = std::any(Message::new_from_template(std::uint8_t(which))),
       .padding = toolkit::Padding(8),
       .width = toolkit::FillPortion(1),
       .style = theme::template_card(position == app.template_focus)});
}

// Once the tutorial has been seen the hint becomes an empty label instead of leaving the row, so
// the row keeps its two children; the button stays either way.
Element footer(const App& app) {
  const bool urdu = app.is_urdu();
  Element hint = ui::aligned(
      urdu, ui::label(app.tutorial_seen ? "" : i18n::view_strings_for(urdu).files.new_to_vorlan,
                      theme::p().text_tertiary, 12));
  kit::Btn learn =
      kit::btn(urdu, kit::BtnKind::Secondary, (urdu ? i18n::UR : i18n::EN).learn_vorlan);
  learn.icon = icons::info();
  Element row = reading_row(
      urdu, {std::move(hint), std::move(learn).with_press(std::any(Message::open_tutorial()))},
      {.spacing = 12, .width = Fill, .align_y = Align::Center});
  // The 14 on the right matches the inset of the head and of the cards in App::new_script_view, so
  // the three end on the same edge.
  return toolkit::container(
      toolkit::column({ui::rule_h(), std::move(row)}, {.spacing = 16, .width = Fill}),
      {.padding = {0, 14, 0, 0}, .width = Fill});
}

}  // namespace

// Nearly every measure is a fraction of `w`, or is scaled by `s` from a page 78 wide, so one
// sketch serves both card sizes. The thickness of the bars is the exception: it stays 2.5 or 2 at
// any width.
Element template_sketch(vorlan_formats::templates::Template which, float w) {
  const float s = w / 78.0f;
  const float body = 0.71f * w;
  const bool narrow_margin =
      which == templates::Template::UrduScript || which == templates::Template::UrduDramaSerial;
  // The text takes 0.71 of the width, which leaves 0.29 for both margins. With 0.18 on the left,
  // 0.11 remains on the right; the two Urdu templates swap them, so the wide margin falls on the
  // right, where their lines begin.
  const float margin = (narrow_margin ? 0.11f : 0.18f) * w;
  const float height = (is_a4(which) ? 1.4142857f : 1.2941176f) * w;
  const bool sepia = theme::MODE == 2;
  const Color ink = sepia ? Color::rgb8(46, 35, 23) : Color::rgb8(27, 31, 39);
  const Color paper = sepia ? Color::rgb8(248, 240, 222) : Color::rgb8(255, 255, 255);
  std::vector<Element> lines;
  for (const auto& line : templates::sketch(which)) {
    // A right-to-left line counts its start from the right edge of the text. With start 0.1 and
    // length 0.6, x is 1 - 0.1 - 0.6 = 0.3, so the bar ends 0.1 short of that edge.
    const float x = line.rtl ? 1.0f - line.start - line.length : line.start;
    const float alpha = line.style == 0 ? 0.72f : line.style == 1 ? 0.26f : 0.16f;
    Color colour = ink;
    colour.a = alpha;
    // At least 1 wide, so a very short line still shows. The style captures `colour` by value
    // because it runs after this turn of the loop has ended.
    Element bar =
        toolkit::container(toolkit::space(), {.width = Fixed(std::max(1.0f, line.length * body)),
                                              .height = Fixed(line.style == 0 ? 2.5f : 2.0f),
                                              .style = [colour](const toolkit::Theme&) {
                                                toolkit::ContainerStyle st;
                                                st.background = colour;
                                                st.border.radius = toolkit::Radius(1);
                                                return st;
                                              }});
    // The spacer is a child of the column too, so the column's own spacing falls on both sides of
    // it. At width 78, an `above` of 4 between two lines gives 2.5 + 4 + 2.5 = 9, not 4.
    if (line.above > 0) lines.push_back(toolkit::space(Fixed(1), Fixed(line.above * s)));
    lines.push_back(toolkit::container(std::move(bar), {.padding = {0, 0, 0, x * body + margin}}));
  }
  return toolkit::container(toolkit::column(std::move(lines), {.spacing = 2.5f * s}),
                            {.padding = {0.1f * w, 0, 0, 0},
                             .width = Fixed(w),
                             .height = Fixed(height),
                             .style = [paper](const toolkit::Theme&) {
                               toolkit::ContainerStyle st;
                               st.background = paper;
                               st.border.radius = toolkit::Radius(2);
                               st.shadow = toolkit::Shadow{Color{0, 0, 0, 0.18f}, {0, 1}, 4};
                               return st;
                             }});
}

}  // namespace vorlan::view

namespace vorlan {

// Builds two rows of three cards, then measures the head and the footer to find the height left
// over for the cards to scroll in.
Element App::new_script_view() const {
  const bool urdu = is_urdu();
  const bool compact = viewport_height < 900;
  const float sketch_width = compact ? 62 : 78;
  const float box_height = compact ? 112 : 142;
  std::vector<Element> rows;
  // The 6 is written out, so kAllTemplates must hold at least that many, and a further template
  // needs this bound raised to appear. `k` runs 0 to 2, then 3 to 5, the same numbering
  // template_focus uses.
  for (std::size_t at = 0; at < 6; at += 3) {
    std::vector<Element> cards;
    for (std::size_t k = at; k < at + 3; ++k)
      cards.push_back(view::card(*this, vorlan_formats::templates::kAllTemplates[k], k,
                                 sketch_width, box_height));
    rows.push_back(
        view::reading_row(urdu, std::move(cards), {.spacing = 12, .width = toolkit::Fill}));
  }
  // The column lays its children out in order, each taking what it asks of the room left: the
  // cards scroll within what the head and the footer leave of the sheet, so that a short window
  // squeezes the cards and never the footer. The head and the footer are measured as they are
  // laid out, at the column's width: a larger interface font or Urdu's taller lines take the
  // room they need.
  const float sheet_height = std::max(240.0f, viewport_height - 80);
  // These repeat the padding and spacing of `content` below and must change with them: 10 and 24
  // at the sides, 24 above and below, and two gaps of 24 between three children. The head and
  // footer are thus measured at 640 - 34 = 606.
  constexpr float kWidth = 640, kSides = 10 + 24, kPaddings = 2 * 24, kSpacings = 2 * 24;
  Element head =
      toolkit::container(kit::sheet_head(urdu, (urdu ? i18n::UR : i18n::EN).new_script,
                                         i18n::view_strings_for(urdu).files.choose_a_start,
                                         std::any(Message::close_overlays())),
                         {.padding = {0, 14, 0, 0}, .width = toolkit::Fill});
  Element footer = view::footer(*this);
  // Both are measured before they are moved into `content`; afterwards there would be nothing left
  // to measure.
  const float head_height = ui::laid_out_height(head, kWidth - kSides);
  const float footer_height = ui::laid_out_height(footer, kWidth - kSides);
  // With a viewport of 900 the sheet is 820 high; less 96 for paddings and gaps, and say 110 for
  // head and footer, the cards get 614. The floor of 60 keeps a strip of cards in a very short
  // window, even if the sum then exceeds the sheet.
  const float grid_height =
      std::max(60.0f, sheet_height - kPaddings - kSpacings - head_height - footer_height);
  // A maximum rather than a fixed height: cards that fit take only their own height, and scrolling
  // begins once they need more.
  Element grid = toolkit::container(
      toolkit::scrollable(
          toolkit::container(
              toolkit::column(std::move(rows), {.spacing = 12, .width = toolkit::Fill}),
              {.padding = {0, 14, 0, 0}, .width = toolkit::Fill}),
          {.width = toolkit::Fill, .height = toolkit::Shrink, .style = &theme::scrollbar}),
      {.width = toolkit::Fill, .max_height = grid_height});
  Element content = toolkit::column(
      {std::move(head), std::move(grid), std::move(footer)},
      {.spacing = 24, .padding = {24, 10, 24, 24}, .width = toolkit::Fixed(kWidth)});
  return kit::sheet(std::move(content), 72, sheet_height, std::any(Message::close_overlays()));
}

}  // namespace vorlan
