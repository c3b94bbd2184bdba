// The keyboard shortcuts sheet: a fixed table in four titled sections, in two columns below a
// window width of 1120 and three from there, with a pointer to the command bar at the bottom.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "app/app.hpp"
#include "commands/shortcuts_sheet.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/panel.hpp"
#include "interface/kit/shortcuts.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan::view {

using toolkit::Align;
using toolkit::Fill;
using toolkit::Padding;

namespace {

struct Row {
  std::string_view keys;  // glyphs; alternatives two spaces apart, a second binding on a line below
  std::string_view en;
  std::string_view ur;
};

struct Section {
  std::string_view en;
  std::string_view ur;
  std::vector<Row> rows;
};

using S = i18n::ViewStrings::Shortcuts;

Row row(std::string_view keys, std::string_view S::*name) {
  return {keys, i18n::VIEW_EN.shortcuts.*name, i18n::VIEW_UR.shortcuts.*name};
}

const std::vector<Section>& table() {
  static const std::vector<Section> sections = {
      {i18n::EN.writing,
       i18n::UR.writing,
       {row("↩", &S::next_element),
        row("⇥", &S::change_element),
        row("⇧⇥", &S::previous_element),
        row("⌘1–9", &S::set_element),
        row("⇧↩", &S::line_break),
        row("⌘B  ⌘I  ⌘U", &S::styles),
        {"⌘D", i18n::EN.dual_dialogue, i18n::UR.dual_dialogue},
        {"⇧⌘U", i18n::EN.urdu_phonetic_keyboard, i18n::UR.urdu_phonetic_keyboard}}},
      {i18n::VIEW_EN.shortcuts.moving_around,
       i18n::VIEW_UR.shortcuts.moving_around,
       {row("⌘K", &S::commands_scenes_pages),
        row("⌘F", &S::find),
        {"⌥⌘F", i18n::EN.find_and_replace, i18n::UR.find_and_replace},
        row("⌘G  ⇧⌘G", &S::next_previous_match),
        row("PgUp  PgDn", &S::screen_up_down),
        row("⌥⌘↑  ⌥⌘↓\n⌥↑  ⌥↓", &S::move_scene),
        row("⌥⌘B", &S::bookmark_scene),
        row("⌥⌘J  ⌥⇧⌘J", &S::next_previous_bookmark)}},
      {i18n::VIEW_EN.shortcuts.script,
       i18n::VIEW_UR.shortcuts.script,
       {{"⇧⌘H", i18n::EN.home, i18n::UR.home},
        {"⌘N", i18n::EN.new_script_command, i18n::UR.new_script_command},
        row("⌘O", &S::open),
        row("⌘S  ⇧⌘S", &S::save_save_as),
        {"⌘E", i18n::EN.export_title, i18n::UR.export_title},
        row("⌘P", &S::print),
        row("⌥⌘S", &S::save_a_version),
        {"⌥⇧⌘S", i18n::EN.versions, i18n::UR.versions},
        row("⌥⌘N", &S::scene_note),
        row("⌥⌘M", &S::comment_on_a_line),
        row("⌥⌘L", &S::alternate_for_a_line),
        row("⌥⌘←  ⌥⌘→\n⌥←  ⌥→", &S::switch_alternates),
        row("⌘Z  ⇧⌘Z", &S::undo_redo)}},
      {i18n::VIEW_EN.shortcuts.view,
       i18n::VIEW_UR.shortcuts.view,
       {{"⌘\\", i18n::VIEW_EN.common.show_or_hide_scenes, i18n::VIEW_UR.common.show_or_hide_scenes},
        {"⇧⌘B", i18n::EN.index_cards, i18n::UR.index_cards},
        {"⇧⌘R", i18n::EN.report, i18n::UR.report},
        {"⌥⌘R", i18n::VIEW_EN.common.read_aloud, i18n::VIEW_UR.common.read_aloud},
        {"⇧⌘F", i18n::EN.focus_mode, i18n::UR.focus_mode},
        {"⌘+  ⌘−  ⌘0", i18n::EN.zoom, i18n::UR.zoom},
        {"⌘,", i18n::EN.settings_general, i18n::UR.settings_general},
        row("⌘/", &S::this_sheet)}},
  };
  return sections;
}

// Each line of a row's caps, one under the other at the row's end.
std::vector<std::string_view> cap_lines(std::string_view keys) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t at = keys.find('\n', start);
    lines.push_back(keys.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return lines;
    start = at + 1;
  }
}

Element caps_lines(std::string_view keys, bool urdu) {
  const auto lines = cap_lines(keys);
  if (lines.size() == 1) return ui::key_caps(shortcuts::keys(keys), urdu);
  std::vector<Element> rows;
  for (const std::string_view line : lines)
    rows.push_back(ui::key_caps(shortcuts::keys(line), urdu));
  return toolkit::column(std::move(rows),
                         {.spacing = 4, .align_x = urdu ? Align::Start : Align::End});
}

Element shortcut_row(bool urdu, const Row& row) {
  // The caps keep their width; the name takes what is left and wraps there.
  std::vector<Element> children{
      toolkit::container(ui::label(urdu ? row.ur : row.en, theme::p().text_secondary, 13),
                         {.width = Fill, .align_x = urdu ? Align::End : Align::Start}),
      caps_lines(row.keys, urdu)};
  if (urdu) std::ranges::reverse(children);
  const float pad = urdu ? 4.0f : 5.0f;
  return toolkit::container(
      toolkit::row(std::move(children), {.spacing = 12, .width = Fill, .align_y = Align::Center}),
      {.padding = Padding(pad, 0), .width = Fill, .align_y = Align::Center});
}

Element section(bool urdu, const Section& s) {
  std::vector<Element> rows;
  for (const Row& r : s.rows) rows.push_back(shortcut_row(urdu, r));
  Element head = toolkit::column({kit::section(urdu, urdu ? s.ur : s.en), ui::rule_h()},
                                 {.spacing = 8, .width = Fill});
  return toolkit::column(
      {std::move(head), toolkit::column(std::move(rows), {.spacing = 2, .width = Fill})},
      {.spacing = 8, .width = Fill});
}

}  // namespace

std::string_view shortcut_glyphs(std::string_view action_en) {
  for (const Section& s : table())
    for (const Row& r : s.rows)
      if (r.en == action_en) return r.keys;
  return {};
}

namespace {

// The width a row asks for on one line: the action, the gap and its key caps.
float row_width(bool urdu, const Row& row) {
  // Key caps are set in Figtree Medium, a little wider than the regular face measured here, and
  // an arrow is drawn as an icon a little wider than its glyph.
  constexpr float kMedium = 1.06f;
  constexpr float kCapSlack = 6;
  float widest = 0;
  for (const std::string_view line : cap_lines(row.keys)) {
    const std::string keys = shortcuts::keys(line);
    float caps = 0;
    int count = 0;
    for (std::size_t start = 0; start <= keys.size();) {
      const std::size_t at = keys.find("  ", start);
      const std::string piece =
          keys.substr(start, at == std::string::npos ? std::string::npos : at - start);
      if (!piece.empty()) {
        caps += 2 * 7 + ui::line_width(shortcuts::keys(piece), false, 12) * kMedium + kCapSlack;
        ++count;
      }
      if (at == std::string::npos) break;
      start = at + 2;
    }
    widest = std::max(widest, caps + 4.0f * float(std::max(count - 1, 0)));
  }
  return ui::line_width(urdu ? row.ur : row.en, false, 13) + 12 + widest + 2;
}

float column_width(bool urdu, std::span<const std::size_t> sections) {
  float widest = 0;
  for (const std::size_t i : sections)
    for (const Row& r : table().at(i).rows) widest = std::max(widest, row_width(urdu, r));
  return widest;
}

Element padded(Element e) {
  return toolkit::container(std::move(e), {.padding = Padding(0, 14, 0, 0), .width = Fill});
}

// How tall the fades at the list's scroll edges stand; the rows at rest keep clear of them.
constexpr float kEdgeFade = 14;

// The sheet's own colour fading out from an edge of the list into it.
Element edge_fade(bool top) {
  return toolkit::container(
      toolkit::space(Fill, toolkit::Fixed(kEdgeFade)),
      {.width = Fill, .height = toolkit::Fixed(kEdgeFade), .style = [top](const toolkit::Theme&) {
         const toolkit::Color fill = theme::p().surface;
         const float up = std::numbers::pi_v<float> / 2;  // from the bottom to the top
         toolkit::Gradient g{up,
                             {toolkit::GradientStop{0, fill.with_alpha(top ? 0.0f : 1.0f)},
                              toolkit::GradientStop{1, fill.with_alpha(top ? 1.0f : 0.0f)}}};
         return toolkit::ContainerStyle{std::nullopt, toolkit::Background{g}, toolkit::Border{},
                                        toolkit::Shadow{}};
       }});
}

}  // namespace

Element shortcuts_column(i18n::UiLang lang, std::span<const std::size_t> sections) {
  const bool urdu = lang == i18n::UiLang::Urdu;
  std::vector<Element> column;
  for (const std::size_t i : sections) column.push_back(section(urdu, table().at(i)));
  return toolkit::column(std::move(column), {.spacing = 26, .width = Fill});
}

ShortcutColumns shortcut_columns(std::optional<toolkit::Size> window) {
  if (window && window->width < 1120) return {{{0, 1}, {2, 3}}, 40, 780};
  return {{{0, 3}, {2}, {1}}, 36, 1000};
}

ShortcutColumns fitted_columns(i18n::UiLang lang, std::optional<toolkit::Size> window) {
  const bool urdu = lang == i18n::UiLang::Urdu;
  // The card's sides (32 and 18) and the scroll bar's gutter of 14; 24 from each window edge.
  constexpr float kSides = 32 + 18 + 14;
  const float room = window ? window->width - 2 * 24 : 1e9f;
  const auto fit = [&](ShortcutColumns c) {
    c.widths.clear();
    float need = c.spacing * float(c.columns.size() - 1);
    for (const auto& sections : c.columns) {
      c.widths.push_back(column_width(urdu, sections));
      need += c.widths.back();
    }
    c.width = std::max(c.width, std::min(need + kSides, room));
    return std::pair{c, need + kSides <= c.width};
  };
  const auto [chosen, fits] = fit(shortcut_columns(window));
  if (fits || chosen.columns.size() == 2) return chosen;
  // Three columns that do not fit the window with every action on one line: two do.
  return fit({{{0, 1}, {2, 3}}, 40, 780}).first;
}

}  // namespace vorlan::view

namespace vorlan {

using toolkit::Align;
using toolkit::Fill;
using toolkit::Padding;

Element App::shortcuts_sheet() const {
  const bool urdu = is_urdu();
  const view::ShortcutColumns arrangement = view::fitted_columns(ui_language, window_size);
  std::vector<Element> columns;
  // Each column takes a share of the width as large as its widest row asks for.
  for (std::size_t i = 0; i < arrangement.columns.size(); ++i) {
    Element column = view::shortcuts_column(ui_language, arrangement.columns[i]);
    std::get<toolkit::ColumnProps>(column.props).width =
        toolkit::FillPortion(std::uint16_t(std::max(1.0f, std::round(arrangement.widths[i]))));
    columns.push_back(std::move(column));
  }
  if (urdu) std::swap(columns.front(), columns.back());
  Element grid = toolkit::row(std::move(columns), {.spacing = arrangement.spacing, .width = Fill});

  const theme::Palette& c = theme::p();
  std::vector<Element> footer{
      ui::label(i18n::view_strings_for(urdu).shortcuts.one_search_away, c.text_tertiary, 12),
      ui::key_caps("Ctrl K", urdu)};
  if (urdu) std::ranges::reverse(footer);

  Element content = toolkit::column(
      {view::padded(kit::sheet_head(urdu, i18n::strings_for(ui_language).keyboard_shortcuts,
                                    i18n::strings_for(ui_language).shortcuts_intro,
                                    std::any(Message::toggle_shortcuts()))),
       // The scroll bar runs in the right-hand gutter the other three keep free.
       // Rows cut at the scroll edges fade out under the sheet's colour.
       toolkit::stack(
           toolkit::elements(
               toolkit::scrollable(
                   toolkit::container(
                       view::padded(std::move(grid)),
                       {.padding = Padding(view::kEdgeFade, 0, view::kEdgeFade, 0), .width = Fill}),
                   {.id = "shortcuts", .width = Fill, .height = Fill, .style = &theme::scrollbar}),
               toolkit::column(toolkit::elements(view::edge_fade(true), toolkit::space(Fill, Fill),
                                                 view::edge_fade(false)),
                               {.width = Fill, .height = Fill})),
           {.width = Fill, .height = Fill}),
       view::padded(ui::rule_h()),
       view::padded(ui::aligned(
           urdu, toolkit::row(std::move(footer), {.spacing = 8, .align_y = Align::Center})))},
      {.spacing = 24,
       .padding = Padding(24, 18, 24, 32),
       .width = toolkit::Fixed(arrangement.width)});
  // The page viewport's height less 80, at least 240, and never past the window's bottom: the
  // viewport may still be that of a larger window, or not reported yet.
  float most = std::max(240.0f, viewport_height - 80.0f);
  if (window_size) most = std::min(most, std::max(window_size->height - 72.0f - 12.0f, 0.0f));
  return kit::sheet(std::move(content), 72, most, std::any(Message::close_overlays()));
}

}  // namespace vorlan
