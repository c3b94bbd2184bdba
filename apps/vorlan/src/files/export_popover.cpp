// The Export popover: the scope of a serial's export, the format list, the PDF watermark and the
// character whose lines are shaded; its footer button exports.
#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/app.hpp"
#include "app/window/window.hpp"
#include "interface/field/field.hpp"
#include "interface/field_align.hpp"
#include "interface/fit_text.hpp"
#include "interface/icons.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/forms.hpp"
#include "interface/kit/panel.hpp"
#include "interface/mirror.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan::view {
namespace {

using toolkit::Align;
using toolkit::Fill;

// The line box of a 13 px Urdu name; under Urdu every name row is as tall, so that a Latin name
// ("PDF") stands as high as "سادہ متن".
constexpr float kUrduNameHeight = 27;

// A row owns no text: both views point at characters kept elsewhere, so it must not outlive them.
struct FormatRow {
  std::string_view name;
  std::string_view note;
};

// The numbers are those of App::export_format. PDF is the default branch, so 0 and any number
// above 4 both give it; the tests for `export_format == 0` in export_view rest on PDF being 0.
FormatRow format_row(const i18n::Strings& s, std::uint8_t value) {
  switch (value) {
    case 1:
      return {s.format_word, s.format_word_note};
    case 2:
      return {s.format_final_draft, s.format_final_draft_note};
    case 3:
      return {s.format_fountain, s.format_fountain_note};
    case 4:
      return {s.format_plain_text, s.format_plain_text_note};
    default:
      return {s.format_pdf, s.format_pdf_note};
  }
}

// Pages that count toward the total, and the running time in whole minutes (0 for none).
std::string head_meta(const App& app) {
  const auto& s = i18n::strings_for(app.ui_language);
  // With every episode chosen only the number of episodes is told, since the page figures below
  // are those of the open document. A serial of one episode falls through to them.
  if (app.serial && app.serial->count() >= 2 && app.export_every_episode)
    return s.episodes_count(app.ui_language, app.serial->count());
  const auto counted = std::uint64_t(
      std::ranges::count_if(app.document.pages, [](const auto& page) { return page.numbered; }));
  const float length = app.document.length_in_pages();
  std::uint64_t minutes = 0;
  // A page counts as a minute, and never less than one is shown: 0.3 pages rounds to 0 and becomes
  // 1, while 12.5 becomes 13. Because of that lower bound the words are tested for first, or a
  // document with pages but no words would claim a minute.
  if (app.editor.word_count() > 0 && length > 0) {
    const double rounded = std::max(1.0, std::round(double(length)));
    // Compared as a double before the cast, since converting a double too large for the integer
    // type is undefined.
    minutes = rounded >= double(std::numeric_limits<std::uint32_t>::max())
                  ? std::numeric_limits<std::uint32_t>::max()
                  : std::uint64_t(rounded);
  }
  std::string text = s.pages_count(app.ui_language, counted);
  if (minutes > 0) text += std::string(s.wide_separator) + s.runtime(app.ui_language, minutes);
  return text;
}

Element format_button(const App& app, std::uint8_t value) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  const bool chosen = app.export_format == value;
  const auto row = format_row(i18n::strings_for(app.ui_language), value);
  Element dot = toolkit::container(
      toolkit::space(),
      {.width = toolkit::Fixed(14), .height = toolkit::Fixed(14), .style = theme::radio(chosen)});
  std::vector<Element> content{toolkit::container(
      ui::aligned(urdu, reading_row(urdu,
                                    {std::move(dot),
                                     ui::any_script(row.name, chosen ? p.text : p.text_secondary,
                                                    chosen, 13)},
                                    {.spacing = 12, .align_y = Align::Center})),
      {.width = Fill,
       .height = urdu ? toolkit::Length(toolkit::Fixed(kUrduNameHeight)) : toolkit::Shrink,
       .align_y = Align::Center})};
  // The note starts under the name, not under the dot: 26 px is the dot's 14 plus the row's
  // spacing of 12, and must follow if either changes. The inset is on the right under Urdu, where
  // the row starts, and on the left otherwise.
  if (chosen)
    content.push_back(toolkit::container(
        ui::aligned(urdu, ui::label(row.note, p.text_tertiary, 11)),
        {.padding = {0, urdu ? 26.0f : 0.0f, 0, urdu ? 0.0f : 26.0f}, .width = Fill}));
  return toolkit::button(toolkit::column(std::move(content), {.spacing = 2, .width = Fill}),
                         {.on_press = std::any(Message::set_export_format(value)),
                          .padding = {7, 10, 7, 10},
                          .width = Fill,
                          .style = theme::row_item(chosen)});
}

Element watermark_group(const App& app) {
  const bool urdu = app.is_urdu();
  const auto& s = i18n::strings_for(app.ui_language);
  std::string placeholder(s.watermark_placeholder);
  // The direction is taken from the placeholder itself, not from the interface language. The three
  // thin spaces come first in reading order, so they stand to the right of a right-to-left text.
  if (vorlan_core::lang::detect_direction(placeholder) == vorlan_core::lang::Direction::RightToLeft)
    placeholder = "\u2009\u2009\u2009" + placeholder;
  // The line height is relative to the text size: 13 × 2.2 gives 28.6 px, before the padding of 2
  // above and below. The alignment depends on the typed watermark as well as the language, so it
  // may change as the writer types.
  field::Field f(placeholder, app.watermark);
  f.id("watermark")
      .on_input([](std::string text) { return Message::watermark_input(std::move(text)); })
      .text_size(13)
      .line_height({field::LineHeight::Kind::Relative, 2.2f})
      .padding({2, 12, 2, 12})
      .style(&theme::form_input)
      .align_x(text_alignment(app.watermark, urdu));
  return toolkit::column(
      {kit::section(urdu, s.watermark), f.into_element(),
       ui::aligned(urdu, ui::label(s.watermark_note, theme::p().text_tertiary, 11))},
      {.spacing = 6, .width = Fill});
}

std::optional<Element> highlight_group(const App& app) {
  const bool urdu = app.is_urdu();
  const auto& s = i18n::strings_for(app.ui_language);
  const auto characters = app.editor.characters();
  if (!characters || characters->empty()) return std::nullopt;
  // Names are compared in upper case, so a highlight kept as "Sana" still lights the chip of
  // "SANA".
  const auto upper = [](std::string_view t) { return vorlan_core::text::to_upper(t); };
  std::vector<Element> chips{
      kit::chip(s.no_one, !app.highlight, std::any(Message::set_highlight(std::nullopt)))};
  // At most five characters get a chip, in the order the editor lists them; with the chip for no
  // one that fills two rows of three. Only the label is shortened: the message carries the full
  // name.
  for (std::size_t i = 0; i < std::min<std::size_t>(5, characters->size()); ++i) {
    const auto& name = (*characters)[i].name;
    const bool on = app.highlight && upper(*app.highlight) == upper(name);
    // A chip holds 96 px of its label: a long name ends with "…" there.
    chips.push_back(
        kit::chip(fit_line(name, on, 12, 96), on, std::any(Message::set_highlight(name))));
  }
  std::vector<Element> rows;
  for (std::size_t at = 0; at < chips.size(); at += 3) {
    std::vector<Element> row;
    for (std::size_t k = at; k < std::min(at + 3, chips.size()); ++k) row.push_back(chips[k]);
    rows.push_back(ui::aligned(urdu, reading_row(urdu, std::move(row), {.spacing = 6})));
  }
  return toolkit::column(
      {kit::section(urdu, s.highlight_lines_for),
       toolkit::column(std::move(rows), {.spacing = 6, .width = Fill}),
       ui::aligned(urdu, ui::label(s.highlight_note, theme::p().text_tertiary, 11))},
      {.spacing = 6, .width = Fill});
}

}  // namespace
}  // namespace vorlan::view

namespace vorlan {

Element App::export_view() const {
  const bool urdu = is_urdu();
  const auto& s = i18n::strings_for(ui_language);
  kit::Panel panel = kit::Panel::make(urdu).with_title(s.export_title);
  Element meta = ui::label(view::head_meta(*this), theme::p().text_tertiary, 12);
  const std::string meta_text = view::head_meta(*this);
  // The line is worked out again as plain text because its direction decides the font: text that
  // does not read right to left gets the Latin one.
  if (vorlan_core::lang::detect_direction(meta_text) != vorlan_core::lang::Direction::RightToLeft)
    kit::set_latin_font(meta, meta_text, toolkit::Weight::Normal);
  panel.meta = std::move(meta);

  // The same bound of two as in head_meta. The two must agree, or the head could count episodes
  // where there are no tabs to choose them.
  const bool many = serial && serial->count() >= 2;
  if (many) {
    const std::pair<bool, std::string_view> scopes[] = {{false, s.this_episode},
                                                        {true, s.every_episode}};
    panel.items.push_back(
        kit::tabs(urdu, scopes, export_every_episode, &Message::set_export_every_episode));
    // Joining the episodes into one file is offered only for PDF, and only while every episode is
    // chosen.
    if (export_every_episode && export_format == 0)
      panel.items.push_back(kit::setting(
          urdu, s.as_one_pdf, kit::switch_(export_one_pdf, &Message::set_export_one_pdf)));
  }
  std::vector<Element> formats;
  for (std::uint8_t value = 0; value < 5; ++value)
    formats.push_back(view::format_button(*this, value));
  panel.items.push_back(
      toolkit::column(std::move(formats), {.spacing = 2, .width = toolkit::Fill}));
  if (export_format == 0) panel.items.push_back(view::watermark_group(*this));
  // An empty element stands in for a missing group, so this step adds exactly one item either way.
  if (auto group = view::highlight_group(*this))
    panel.items.push_back(std::move(*group));
  else
    panel.items.push_back(toolkit::space(toolkit::Shrink, toolkit::Shrink));

  // The name comes from the same format_row as the list, so the button and the chosen row agree.
  const std::string name(view::format_row(s, export_format).name);
  kit::Btn go = kit::btn(urdu, kit::BtnKind::Primary,
                         std::string(s.export_as_prefix) + name + std::string(s.export_as_suffix));
  go.icon = view::icons::upload();
  go.wide = true;
  panel.footer = std::move(go).with_press(std::any(Message::export_now())).view();
  return view::popover(*this, std::move(panel));
}

}  // namespace vorlan
