// The Characters and Places tabs: a row per speaking character with its speeches, its share of
// the words and its profile note's first line; a row per place with the number of its scenes.
#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>

#include "interface/kit/controls.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "rail/rail_icons.hpp"
#include "rail/rail_parts.hpp"

namespace vorlan::view {

using toolkit::Fill;
using toolkit::Fixed;
using vorlan_core::stats::CharacterStats;

// Rounds to the nearest whole percent by adding half the divisor first: 2 words of 3 give (200 +
// 1) / 3 = 67, and 1 of 3 gives 33. Each share is rounded alone, so a list's shares need not add
// up to 100. A total of zero counts as 1, which avoids dividing by zero.
std::uint64_t speech_percent(std::uint64_t words, std::uint64_t total) {
  total = std::max<std::uint64_t>(total, 1);
  return (words * 100 + total / 2) / total;
}

namespace {

// Tests whole blocks rather than letters alone, so Arabic digits and punctuation such as U+060C
// count too.
bool arabic_letter(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool holds_arabic(std::string_view text) {
  // Decoding just enough UTF-8 to see the code points of the Arabic blocks (all 2 or 3 bytes).
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // A byte below 0xC0 stands for itself, and its value is too small to fall in an Arabic block.
    char32_t c = b;
    std::size_t n = 1;
    if (b >= 0xF0)
      n = 4, c = b & 0x07;
    else if (b >= 0xE0)
      n = 3, c = b & 0x0F;
    else if (b >= 0xC0)
      n = 2, c = b & 0x1F;
    // Each further byte adds six bits: D8 A7 gives 0x18, then 0x600 | 0x27 = U+0627. The size
    // check keeps a sequence cut off at the end of the text from being read past it.
    for (std::size_t k = 1; k < n && i + k < text.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (arabic_letter(c)) return true;
    i += n;
  }
  return false;
}

// At most `limit` characters; a longer text is cut back to its last space and ends in "…".
std::string clip_chars(std::string_view text, std::size_t limit) {
  std::size_t count = 0;
  std::size_t cut = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes are skipped, so characters are counted rather than bytes and the cut
    // never falls inside one.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // True at the start of the character after the last allowed one, so a text of exactly `limit`
    // characters is returned whole.
    if (count++ == limit) {
      cut = i;
      break;
    }
  }
  if (cut == text.size()) return std::string(text);
  std::string_view kept = text.substr(0, cut);
  // With a limit of 9, "one two three" is first cut to "one two t" and then to "one two…". Without
  // a space after the first character the cut stays inside the word, so something is left to show.
  if (const auto space = kept.rfind(' '); space != std::string_view::npos && space > 0)
    kept = kept.substr(0, space);
  return std::string(vorlan_core::text::trim_end(kept)) + "…";
}

Element action(bool rtl, const toolkit::SvgSource& icon, std::string_view tip, Message message) {
  Element button = toolkit::button(
      ui::icon(icon, theme::p().text_secondary, 15),
      {.on_press = std::any(std::move(message)), .padding = {4}, .style = theme::icon_ghost});
  return kit::tip_at(rtl, std::move(button), tip, std::nullopt, toolkit::TooltipPosition::Bottom);
}

}  // namespace

// One tall name or alias raises the line of every row, so the list keeps a single line height
// whatever the mix of scripts.
float name_line_height(const std::vector<CharacterStats>& characters) {
  const bool arabic = std::ranges::any_of(characters, [](const CharacterStats& c) {
    return holds_arabic(c.name) || std::ranges::any_of(c.aliases, holds_arabic);
  });
  return arabic ? 30.0f : 18.0f;
}

// Blank lines are passed over: "\n  Shy \nTall" gives "Shy". A note of nothing but blank lines
// gives an empty string.
std::string first_note_line(std::string_view note) {
  while (!note.empty()) {
    const auto end = note.find('\n');
    std::string_view line = note.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = vorlan_core::text::trim(line);
    if (!line.empty()) return std::string(line);
    // Needed before the step below: npos + 1 wraps to 0, which would remove nothing and loop
    // forever.
    if (end == std::string_view::npos) break;
    note.remove_prefix(end + 1);
  }
  return {};
}

// A first pass sums the words and finds the largest count, since each row's figures depend on the
// whole list. The rows then follow the order of the frame's characters.
std::vector<Element> character_rows(const App& app, const RailFrame& f) {
  const auto& p = theme::p();
  const auto& s = *f.strings;
  const auto& list = *f.characters;
  const float line_height = name_line_height(list);
  std::uint64_t total = 0;
  // Starts at 1 so that a list in which nobody has words doesn't divide by zero below.
  std::uint64_t busiest = 1;
  for (const auto& c : list) {
    total += c.words;
    busiest = std::max(busiest, c.words);
  }
  const std::string dot(vorlan_core::text::trim(s.wide_separator));
  std::vector<Element> rows;
  rows.reserve(list.size());
  for (const auto& c : list) {
    const bool hovered = app.hovered_character == c.name;
    std::string names = vorlan_core::text::to_upper(c.name);
    for (const auto& alias : c.aliases) names += " · " + vorlan_core::text::to_upper(alias);
    // The hovered row shows its profile and rename buttons in place of the speech count and share.
    Element figures =
        hovered ? [&] {
          std::vector<Element> actions{
              action(f.rtl, rail_icons::person(), s.profile, Message::open_profile(c.name)),
              action(f.rtl, rail_icons::pencil(), s.rename, Message::start_rename(c.name))};
          // Reversed here and again with the line below, so that a right-to-left row is mirrored
          // as a whole: pencil, person, then names.
          if (f.rtl) std::ranges::reverse(actions);
          return toolkit::row(std::move(actions), {.spacing = 2});
        }()
                : ui::label(s.speeches(app.ui_language, c.speeches) + "  " + dot + "  " +
                                s.share(app.ui_language, speech_percent(c.words, total)),
                            p.text_tertiary, 11);
    std::vector<Element> line{ui::aligned(f.rtl, ui::any_script(names, p.text, false, 13)),
                              std::move(figures)};
    if (f.rtl) std::ranges::reverse(line);
    std::vector<Element> column;
    // The fixed height keeps the row from changing size when hovering swaps the figures for
    // buttons.
    column.push_back(toolkit::container(
        toolkit::row(std::move(line),
                     {.spacing = 8, .width = Fill, .align_y = toolkit::Align::Center}),
        {.width = Fill, .height = Fixed(line_height), .align_y = toolkit::Align::Center}));
    if (const auto* profile = app.editor.script.profile(c.name)) {
      const std::string first = first_note_line(profile->note);
      if (!first.empty()) {
        // The note's own direction sets its limits, while its alignment follows the interface, so
        // an Urdu note in an English interface still gets the taller box.
        const bool rtl_line =
            vorlan_core::lang::detect_direction(first) == vorlan_core::lang::Direction::RightToLeft;
        column.push_back(ui::aligned(
            f.rtl, toolkit::container(ui::any_script(clip_chars(first, rtl_line ? 48 : 40),
                                                     p.text_tertiary, false, 11),
                                      {.max_height = rtl_line ? 31.0f : 16.0f, .clip = true})));
      }
    }
    // The bar is measured against the busiest character, the printed percent against the total:
    // with 300 and 100 words the percents are 75 and 25, the bars full and a third. The floor
    // keeps the share above zero for a character without words.
    const float share = std::max(float(c.words) / float(busiest), 0.001f);
    column.push_back(kit::meter(f.rtl, hovered ? theme::Fill::Soft : theme::Fill::Muted, share, 4));
    Element button =
        toolkit::button(toolkit::column(std::move(column), {.spacing = 6, .width = Fill}),
                        {.on_press = std::any(Message::next_cue(c.name)),
                         .padding = {8, 10, 8, 10},
                         .width = Fill,
                         .style = theme::row_item(false)});
    // The area wraps the whole row, action buttons included, so the pointer can reach them without
    // leaving the row that shows them.
    rows.push_back(toolkit::mouse_area(
        std::move(button), {.on_enter = std::any(Message::character_hover({true, c.name})),
                            .on_exit = std::any(Message::character_hover({false, c.name}))}));
  }
  return rows;
}

// Without the app at hand, the language for the scene counts is taken from the frame's direction.
std::vector<Element> place_rows(const RailFrame& f) {
  const auto& p = theme::p();
  const auto lang = f.rtl ? i18n::UiLang::Urdu : i18n::UiLang::English;
  std::vector<Element> rows;
  rows.reserve(f.places->size());
  for (const auto& place : *f.places) {
    std::vector<Element> line{
        ui::aligned(f.rtl, ui::any_script(place.location, p.text, false, 13)),
        ui::label(f.strings->scenes_count(lang, place.scenes.size()), p.text_tertiary, 11)};
    if (f.rtl) std::ranges::reverse(line);
    // There is no vertical padding, so the container's fixed height alone sets the height of the
    // row.
    rows.push_back(toolkit::button(
        toolkit::container(
            toolkit::row(std::move(line),
                         {.spacing = 8, .width = Fill, .align_y = toolkit::Align::Center}),
            {.width = Fill, .height = Fixed(50), .align_y = toolkit::Align::Center}),
        {.on_press = std::any(Message::go_to_place(place.location)),
         .padding = {0, 10, 0, 10},
         .width = Fill,
         .style = theme::row_item(false)}));
  }
  return rows;
}

}  // namespace vorlan::view
