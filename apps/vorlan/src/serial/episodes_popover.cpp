/*
 * Builds the list of a serial's episodes and the card that holds it. The open App supplies the
 * rows, language and theme; each row becomes a button with a numbered title above a line giving
 * the episode's opening place and length. Presses only send messages, so nothing here changes the
 * serial. Urdu mirrors the card, its labels and its text order.
 */
#include "serial/episodes_popover.hpp"

#include <vorlan_core/heading.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>

#include "interface/icons.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "serial/serial_switch.hpp"

namespace vorlan::view {

using toolkit::Align;
using toolkit::Fill;
using toolkit::Fixed;
using toolkit::Padding;

// Falls back in steps: no scenes gives an empty string, a heading that parses with a location
// gives that location alone, and any other heading is shown whole, trimmed. Callers take empty to
// mean there is no place to show.
std::string episode_opening(const serial::EpisodeInfo& info,
                            const vorlan_core::lang::Vocabulary& words) {
  if (info.scenes.empty()) return {};
  const std::string& heading = info.scenes.front();
  const auto parts = vorlan_core::heading::parts_in(heading, words);
  if (parts && !parts->location.empty()) return vorlan_core::text::to_upper(parts->location);
  return vorlan_core::text::to_upper(vorlan_core::text::trim(heading));
}

std::string episode_second_line(i18n::UiLang lang, const serial::EpisodeInfo& info,
                                const vorlan_core::lang::Vocabulary& words) {
  const auto& s = i18n::strings_for(lang);
  const std::string length = s.words_count(lang, info.words);
  // The mark U+200F makes the line's base direction right to left, and U+2068 with U+2069 fences
  // off the place, so the two must stay paired.
  const std::string opening = episode_opening(info, words);
  // Under Urdu the place, whatever its script, is isolated so that the line keeps Urdu order.
  if (!opening.empty())
    return lang == i18n::UiLang::Urdu
               ? "\u200F\u2068" + opening + "\u2069" + std::string(s.separator) + length
               : opening + std::string(s.separator) + length;
  // Reached only without an opening: an episode with a scene heading but 0 words still shows its
  // place and count.
  if (info.words == 0) return std::string(s.not_written_yet);
  return length;
}

std::vector<Element> episode_row_elements(const App& app, std::vector<serial::EpisodeRow> rows) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  const auto& s = i18n::strings_for(app.ui_language);
  const auto& words = app.editor.script.vocabulary;
  std::vector<Element> out;
  out.reserve(rows.size());
  for (auto& row : rows) {
    const serial::EpisodeInfo empty;
    // A row without info borrows the blank one, which must outlive this reference.
    const auto& info = row.info ? *row.info : empty;
    Element title = ui::aligned(urdu, ui::strong(s.episode(app.ui_language, row.position + 1),
                                                 row.open ? p.text : p.text_secondary, 13));
    Element second =
        ui::aligned(urdu, ui::any_script(episode_second_line(app.ui_language, info, words),
                                         p.text_tertiary, false, 11));
    // The open episode's row only closes the popover. The message carries the position counted
    // from 0, while the title shows it plus 1.
    Message press = row.open ? Message::close_overlays() : Message::go_to_episode(row.position);
    out.push_back(toolkit::button(
        toolkit::column({std::move(title), std::move(second)}, {.spacing = 2, .width = Fill}),
        {.on_press = std::any(std::move(press)),
         .padding = {6, 10, 6, 10},
         .width = Fill,
         .style = theme::segment(row.open)}));
  }
  return out;
}

}  // namespace vorlan::view

namespace vorlan {

Element App::episodes_view() const {
  using toolkit::Align;
  using toolkit::Fill;
  using toolkit::Fixed;
  using toolkit::Padding;
  const bool urdu = is_urdu();
  const auto& p = theme::p();
  const auto& s = i18n::strings_for(ui_language);

  // The list scrolls beyond this height: a viewport of 900 allows 700, and one of 300 still gets
  // 160.
  Element list = toolkit::container(
      toolkit::scrollable(
          toolkit::column(view::episode_row_elements(*this, serial::episode_rows(*this)),
                          {.spacing = 2, .width = Fill}),
          {.scrollbar = {6, 3, 6, true}, .width = Fill, .style = &theme::scrollbar}),
      {.width = Fill, .max_height = std::max(viewport_height - 200.0f, 160.0f)});

  std::vector<Element> label{ui::icon(view::icons::plus(), p.text_secondary, 14),
                             ui::label(s.new_episode, p.text_secondary, 12)};
  if (urdu) std::ranges::reverse(label);
  Element add = toolkit::button(
      ui::aligned(urdu, toolkit::row(std::move(label), {.spacing = 8, .align_y = Align::Center})),
      {.on_press = std::any(Message::new_episode()),
       .padding = {8, 10, 8, 10},
       .width = Fill,
       .style = &theme::ghost});

  Element card = toolkit::opaque(toolkit::container(
      toolkit::column({std::move(list), ui::rule_h(), std::move(add)},
                      {.spacing = 6, .padding = Padding(6), .width = Fixed(rail_width - 24.0f)}),
      {.style = &theme::raised}));
  // The 12 of side padding is half the 24 taken off the rail's width, leaving equal margins on
  // both sides.
  return toolkit::container(
      std::move(card),
      {.padding = {focus_mode ? 56.0f : 192.0f, urdu ? 12.0f : 0.0f, 0, urdu ? 0.0f : 12.0f},
       .width = Fill,
       .height = Fill,
       .align_x = urdu ? Align::End : Align::Start,
       .align_y = Align::Start});
}

}  // namespace vorlan
