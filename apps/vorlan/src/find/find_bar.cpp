// The find bar over the page canvas: the query field with its count, option toggles, stepping
// and closing; the scope of the search; in a serial the Every episode switch with the matches
// found elsewhere; and the replacement row while replacing.
#include <vorlan_core/lang.hpp>

#include <algorithm>

#include "editing/keys.hpp"
#include "find/find_commands.hpp"
#include "interface/icons.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "page/find_views.hpp"
#include "report/report.hpp"

namespace vorlan::view {
namespace {

using toolkit::Align;
using toolkit::Fill;
using toolkit::Fixed;

// Rows are written once in left-to-right order and mirrored here for Urdu. It has to run before
// the children are moved into their row.
void reverse_if(bool urdu, std::vector<Element>& children) {
  if (urdu) std::ranges::reverse(children);
}

const toolkit::SvgSource& close_icon() {
  static const auto icon =
      icons::stroked(R"(<path d="m5.75 5.75 8.5 8.5"/><path d="m14.25 5.75-8.5 8.5"/>)");
  return icon;
}

const toolkit::SvgSource& pencil_icon() {
  static const auto icon = icons::stroked(
      R"(<path d="M12.6 4.4a1.6 1.6 0 0 1 2.3 0l.7.7a1.6 1.6 0 0 1 0 2.3L7.9 15.1l-3.4.9.9-3.4Z"/><path d="m11.5 5.5 3 3"/>)");
  return icon;
}

// The message already holds the complete options with this one flipped, so the button keeps no
// state; `on` only picks the colours.
Element option_toggle(bool urdu, std::string_view glyph, std::string_view label, bool on,
                      Message message) {
  Element text = ui::label_plain(glyph, 12);
  // label_plain takes no colour, so it is set on the finished text.
  ui::text_data(text).props.color = on ? theme::p().accent_text : theme::p().text_tertiary;
  Element button = toolkit::button(
      toolkit::container(std::move(text), {.height = Fill, .align_y = Align::Center}),
      {.on_press = std::any(std::move(message)),
       .padding = {0, 6},
       .height = Fixed(25),
       .style = theme::format_toggle(on)});
  return kit::tip_at(urdu, std::move(button), label, std::nullopt,
                     toolkit::TooltipPosition::Bottom);
}

// A press into either field hands the bar the keyboard again (after a press on the page took
// it): the replacement sent back unchanged does only that.
Element bar_field(std::string_view placeholder, const std::string& value, const char* id,
                  Message (*input)(std::string), const App& app, bool urdu,
                  std::optional<Message> submit = std::nullopt) {
  // Dereferenced unchecked: find_bar returns before building any field when no bar is open.
  const find::FindBar& bar = *app.find;
  field::Field f(placeholder_text(placeholder), value);
  // Only the replacement field passes a submit message, so Enter there replaces one match.
  if (submit) f.on_submit(std::move(*submit));
  // The query field sends replace_input on focus too. Sending find_input instead would search
  // again and select a match, moving the selection the user has just made on the page.
  f.id(id)
      .phonetic(editing::phonetic_layout(app))
      .on_input(input)
      .on_focus(Message::replace_input(bar.replacement))
      .text_size(14)
      .line_height({field::LineHeight::Kind::Relative, 2.2f})
      .padding({1, 8, 1, 8})
      .style(&theme::search_input)
      .align_x(text_alignment(value, urdu));
  return f.into_element();
}

Element small_label(std::string_view text, toolkit::Color colour) {
  Element label = ui::label_plain(text, 12);
  ui::text_data(label).props.color = colour;
  return label;
}

}  // namespace

// The text's own direction decides, not the interface language: right-to-left text gets three thin
// spaces in front, other text is returned as it is.
std::string placeholder_text(std::string_view text) {
  if (vorlan_core::lang::detect_direction(text) == vorlan_core::lang::Direction::RightToLeft)
    return "\u2009\u2009\u2009" + std::string(text);
  return std::string(text);
}

// `current` counts from zero and the display from one: index 2 among 5 matches reads as 3 of 5. An
// empty query gives an empty string, so "no matches" appears only once something has been searched
// for.
std::string match_count(const App& app) {
  if (!app.find) return {};
  const auto& bar = *app.find;
  const auto& s = i18n::strings_for(app.ui_language);
  const std::size_t n = bar.matches.size();
  if (n > 0 && bar.current) return s.nth_of(app.ui_language, *bar.current + 1, n);
  if (n > 0) return i18n::number(app.ui_language, n);
  if (!bar.query.empty()) return std::string(s.no_matches);
  return {};
}

// Builds the bar anew from app.find, or nothing while that is empty. The find and scope rows are
// always there; the episode row needs a serial and the replacement row needs show_replace.
// Controls only send messages, and the find commands change the state that the next build reads.
std::optional<Element> find_bar(const App& app) {
  if (!app.find) return std::nullopt;
  const auto& bar = *app.find;
  const bool urdu = app.is_urdu();
  const auto& s = i18n::strings_for(app.ui_language);
  const auto& p = theme::p();
  // A snapshot that each option control copies with one value changed, because find_option
  // overwrites all three together. Match case comes first here, while options_of fills the
  // editor's options with whole words first.
  const FindOptions now{bar.match_case, bar.whole_words, bar.scope};

  // The two chevrons send -1 and 1, the signs step_match reads as backward and forward.
  std::vector<Element> find_row{
      ui::icon(icons::magnifier(), p.text_tertiary, 15),
      bar_field(s.find, bar.query, "find-input", &Message::find_input, app, urdu),
      small_label(match_count(app), p.text_tertiary),
      option_toggle(urdu, "Aa", s.match_case, bar.match_case,
                    Message::find_option({!now.match_case, now.whole_words, now.scope})),
      option_toggle(urdu, "ab|", s.whole_words, bar.whole_words,
                    Message::find_option({now.match_case, !now.whole_words, now.scope})),
      kit::tip_at(
          urdu,
          kit::icon_btn(icons::chevron_up(), kit::IconBtnSize::Small, Message::step_match(-1)),
          s.previous_match, "⇧G", toolkit::TooltipPosition::Bottom),
      kit::tip_at(
          urdu,
          kit::icon_btn(icons::chevron_down(), kit::IconBtnSize::Small, Message::step_match(1)),
          s.next_match, "G", toolkit::TooltipPosition::Bottom),
      kit::icon_btn(close_icon(), kit::IconBtnSize::Small, Message::close_find())};
  reverse_if(urdu, find_row);

  // The codes are what bar.scope stores and scope_from_code reads, so each label must stay beside
  // its own number.
  const std::pair<std::uint8_t, std::string_view> scopes[] = {{0, s.filter_all},
                                                              {1, s.filter_dialogue},
                                                              {2, s.filter_action},
                                                              {3, s.filter_headings},
                                                              {4, s.filter_names}};
  // As wide as the magnifier above, and with the same row spacing, so the segments start level
  // with the query field.
  std::vector<Element> scope_row{
      toolkit::space(Fixed(15), toolkit::Shrink),
      ui::segmented(urdu, std::span<const std::pair<std::uint8_t, std::string_view>>(scopes),
                    bar.scope, [now](std::uint8_t scope) {
                      // `now` is captured by value, as the callback runs after this function has
                      // returned.
                      return Message::find_option({now.match_case, now.whole_words, scope});
                    })};
  reverse_if(urdu, scope_row);

  std::vector<Element> rows;
  rows.push_back(
      toolkit::row(std::move(find_row), {.spacing = 6, .width = Fill, .align_y = Align::Center}));
  rows.push_back(toolkit::row(std::move(scope_row), {.spacing = 6, .width = Fill}));

  // With fewer than two episodes there is nowhere else to search, the same bound
  // every_episode_applies sets.
  if (app.serial && app.serial->count() >= 2) {
    std::size_t total = 0;
    std::vector<std::uint64_t> numbers;
    for (const auto& [position, count] : bar.elsewhere) {
      total += count;
      // Positions count from zero and shown numbers from one: 0, 1 and 3 become 1, 2 and 4. They
      // ascend because `elsewhere` is in serial order.
      numbers.push_back(position + 1);
    }
    // The filling space pushes the summary to the far end. The total is 0 while the switch is off,
    // since refresh_matches then clears `elsewhere`, and a space of no width takes the summary's
    // place. The last argument tells the wording whether several episodes are listed.
    std::vector<Element> every{
        toolkit::space(Fixed(15), toolkit::Shrink),
        kit::switch_(bar.every_episode,
                     [](bool on) { return std::any(Message::set_find_scope(on)); }),
        small_label(s.every_episode, p.text_secondary), toolkit::space(Fill, toolkit::Shrink),
        total > 0 ? small_label(s.found_elsewhere(app.ui_language, total,
                                                  report::episode_ranges(app.ui_language, numbers),
                                                  bar.elsewhere.size() >= 2),
                                p.text_tertiary)
                  : toolkit::space(Fixed(0), toolkit::Shrink)};
    reverse_if(urdu, every);
    rows.push_back(
        toolkit::row(std::move(every), {.spacing = 8, .width = Fill, .align_y = Align::Center}));
  }

  if (bar.show_replace) {
    // Enter in the field and the Replace button send the same message, so both act on one match.
    std::vector<Element> replace_row{
        ui::icon(pencil_icon(), p.text_tertiary, 15),
        bar_field(s.replace_with, bar.replacement, "replace-input", &Message::replace_input, app,
                  urdu, Message::replace_one()),
        kit::btn(urdu, kit::BtnKind::Secondary, s.replace).with_press(Message::replace_one()),
        kit::btn(urdu, kit::BtnKind::Primary, s.replace_all).with_press(Message::replace_all())};
    reverse_if(urdu, replace_row);
    rows.push_back(toolkit::row(std::move(replace_row),
                                {.spacing = 6, .width = Fill, .align_y = Align::Center}));
  }

  Element panel = toolkit::opaque(
      toolkit::container(toolkit::column(std::move(rows), {.spacing = 6, .width = Fill}),
                         {.padding = {8, 12, 8, 12}, .width = Fixed(420), .style = theme::raised}));
  // Spans the whole area only to place the 420-wide card at the top: at the start edge in Urdu, at
  // the end edge otherwise, 16 in from the borders.
  return toolkit::container(std::move(panel), {.padding = {16},
                                               .width = Fill,
                                               .height = Fill,
                                               .align_x = urdu ? Align::Start : Align::End,
                                               .align_y = Align::Start});
}

}  // namespace vorlan::view
