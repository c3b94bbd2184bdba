// The report's tables: the speaking parts with their share of the dialogue, the scenes that
// carry a note, and the breakdown of every scene; each row leaves the report for its place.
#include <vorlan_core/heading.hpp>
#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "i18n.hpp"
#include "kit/controls.hpp"
#include "report.hpp"
#include "strings.hpp"
#include "theme.hpp"
#include "theme_styles.hpp"
#include "ui.hpp"
#include "view/pieces.hpp"

namespace vorlan::report {

namespace text = vorlan_core::text;
using toolkit::Align;
using toolkit::Fill;
using toolkit::FillPortion;
using toolkit::Fixed;
using vorlan_core::element::ElementKind;

namespace {

// A column's width: fixed pixels or a portion of what the fixed columns leave.
using Width = std::variant<float, std::uint16_t>;

bool urdu(i18n::UiLang lang) {
  return lang == i18n::UiLang::Urdu;
}

// Pairs cells with widths by index and stops at the shorter list, so a surplus cell is dropped
// without notice. Keep the widths, the captions and the cells of a table equal in number and
// order. Contents wider than their column are clipped.
Element table_row(i18n::UiLang lang, std::span<const Width> widths, std::vector<Element> cells) {
  const bool rtl = urdu(lang);
  std::vector<Element> boxes;
  for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i) {
    const toolkit::Length w = std::holds_alternative<float>(widths[i])
                                  ? Fixed(std::get<float>(widths[i]))
                                  : FillPortion(std::get<std::uint16_t>(widths[i]));
    boxes.push_back(
        toolkit::container(std::move(cells[i]), {.width = w,
                                                 .align_x = rtl ? Align::End : Align::Start,
                                                 .align_y = Align::Center,
                                                 .clip = true}));
  }
  // Reversing comes after each cell has been boxed with its width, so the width travels with the
  // cell. Callers therefore list columns in left-to-right order for both languages.
  if (rtl) std::ranges::reverse(boxes);
  return toolkit::row(std::move(boxes), {.spacing = 12, .width = Fill, .align_y = Align::Center});
}

// Uses the same widths and the same second padding value, 10, as the row buttons of the cast and
// breakdown tables; changing one side alone would move the captions off their columns.
Element table_head(i18n::UiLang lang, std::span<const Width> widths,
                   std::span<const std::string_view> captions) {
  std::vector<Element> cells;
  for (auto caption : captions) cells.push_back(ui::label(caption, theme::p().text_tertiary, 11));
  return toolkit::container(table_row(lang, widths, std::move(cells)),
                            {.padding = {6, 10}, .width = Fill});
}

Element number_cell(i18n::UiLang lang, std::uint64_t n) {
  return ui::label(i18n::number(lang, n), theme::p().text_secondary, 13);
}

// Without a height the button shrinks to its content, which lets rows with wrapped text grow; the
// cast table passes a fixed one.
Element row_button(Element content, toolkit::Padding padding, Message message,
                   std::optional<float> height = std::nullopt) {
  return toolkit::button(std::move(content), {.on_press = std::any(std::move(message)),
                                              .padding = padding,
                                              .width = Fill,
                                              .height = height ? Fixed(*height) : toolkit::Shrink,
                                              .style = theme::row_item(false)});
}

// The heading's place when it parses with one, else the whole heading; trimmed.
std::string shown_heading(const vorlan_core::script::Script& script, std::string_view heading) {
  // The script's own vocabulary takes part in the parsing, so headings written with its
  // replacement keywords can be split too. A heading that parses but has a blank place falls
  // through to the whole text.
  if (auto parts = vorlan_core::heading::parts_in(heading, script.vocabulary);
      parts && !text::trim(parts->location).empty())
    return std::string(text::trim(parts->location));
  return std::string(text::trim(heading));
}

}  // namespace

// Shows the name in capitals and, when the script has a profile for it, the first line of the
// profile's note that is not blank. Without a profile, or with a blank note, the name stands
// alone.
Element who(i18n::UiLang lang, const vorlan_core::script::Script& script, std::string_view name) {
  const bool rtl = urdu(lang);
  std::vector<Element> lines{
      ui::aligned(rtl, ui::any_script(text::to_upper(name), theme::p().text, false, 13))};
  if (const auto* profile = script.profile(name)) {
    std::string_view rest = profile->note;
    // Walks the note line by line without copying it. For "\r\n tall, forty\r\nlawyer" the first
    // line is empty once its "\r" is removed and is skipped, the second is shown as "tall, forty",
    // and the loop stops there.
    while (!rest.empty()) {
      const auto end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      // The last line has no newline, so it needs its own case: npos + 1 wraps to 0, and substr(0)
      // would bring the same text back, looping forever on a blank last line.
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (text::trim(line).empty()) continue;
      lines.push_back(
          ui::aligned(rtl, ui::any_script(text::trim(line), theme::p().text_tertiary, false, 11)));
      break;
    }
  }
  return toolkit::column(std::move(lines), {.spacing = 2, .width = Fill});
}

// Adding half the divisor rounds to the nearest whole percent: 2 words of 3 give (200 + 1) / 3 =
// 67, and 1 of 3 gives 33. Each share is rounded by itself, so three equal parts add up to 99. A
// total of zero is treated as 1 to avoid dividing by zero.
std::uint64_t dialogue_percent(std::uint64_t words, std::uint64_t total) {
  total = std::max<std::uint64_t>(total, 1);
  return (words * 100 + total / 2) / total;
}

// Works in two passes, since each row needs figures from all the rows: the first finds the total
// and the highest word count, the second builds the rows.
Element cast_table(i18n::UiLang lang, const vorlan_core::script::Script& script,
                   std::span<const vorlan_core::report::CastRow> rows) {
  const auto& s = i18n::strings_for(lang);
  const bool rtl = urdu(lang);
  // The cast and the f suffix choose the kind of width. The fixed columns take 64 + 72 + 72 = 208
  // pixels and the four gaps 48; the two portions of 3 halve the rest.
  const Width widths[] = {std::uint16_t(3), 64.0f, 72.0f, 72.0f, std::uint16_t(3)};
  const std::string_view captions[] = {s.column_character, s.report_scenes, s.column_speeches,
                                       s.report_words, s.share_of_dialogue};
  std::uint64_t total = 0, most = 0;
  for (const auto& r : rows) {
    total += r.words;
    most = std::max(most, r.words);
  }
  total = std::max<std::uint64_t>(total, 1);
  // Keeps the meter's division defined when nobody speaks. It also means that no row is accented
  // then, as 0 words never equals 1.
  most = std::max<std::uint64_t>(most, 1);
  std::vector<Element> lines{table_head(lang, widths, captions)};
  for (const auto& r : rows) {
    // Rows that tie for the highest count are all accented.
    const bool top = r.words == most;
    // The meter and the percentage have different bases: the meter compares with the highest
    // count, the percentage with the total. With counts of 300, 100 and 100, the first row has a
    // full meter beside 60%, the others a third of a meter beside 20%.
    std::vector<Element> share{
        kit::meter(rtl, top ? theme::Fill::Accent : theme::Fill::Muted,
                   float(r.words) / float(most), 6),
        toolkit::container(ui::label(i18n::percent(lang, dialogue_percent(r.words, total)),
                                     theme::p().text_secondary, 12),
                           {.width = Fixed(40), .align_x = rtl ? Align::Start : Align::End})};
    // table_row mirrors only the order of the columns, so a cell made of two parts has to be
    // mirrored here.
    if (rtl) std::ranges::reverse(share);
    std::vector<Element> cells;
    cells.push_back(who(lang, script, r.name));
    cells.push_back(number_cell(lang, r.scenes));
    cells.push_back(number_cell(lang, r.speeches));
    cells.push_back(number_cell(lang, r.words));
    cells.push_back(
        toolkit::row(std::move(share), {.spacing = 10, .width = Fill, .align_y = Align::Center}));
    lines.push_back(row_button(table_row(lang, widths, std::move(cells)), {2, 10},
                               Message::report_next_cue(r.name), 36.0f));
  }
  return section(lang, s.cast, toolkit::column(std::move(lines), {.width = Fill}));
}

// Yields nothing when no scene heading carries a note, which lets the caller leave out the whole
// section, title included.
std::optional<Element> notes_table(i18n::UiLang lang, const vorlan_core::script::Script& script) {
  const bool rtl = urdu(lang);
  const auto labels = script.scene_labels();
  std::vector<Element> lines;
  std::size_t scene = 0;
  for (std::size_t i = 0; i < script.blocks.size(); ++i) {
    const auto& b = script.blocks[i];
    if (b.kind != ElementKind::SceneHeading) continue;
    // Counted before the check for a note, so the number is the scene's place among all headings,
    // as the labels need. If only the third scene has a note, its row still takes labels[2].
    const std::size_t number = scene++;
    if (text::trim(b.note).empty()) continue;
    const std::string label = number < labels.size() ? labels[number] : std::string();
    Element heading = ui::aligned(rtl, ui::any_script(text::to_upper(shown_heading(script, b.text)),
                                                      theme::p().text_secondary, true, 12));
    Element note = ui::aligned(rtl, ui::paragraph(text::trim(b.note), theme::p().text, 13, 860));
    std::vector<Element> parts{
        toolkit::container(view::capsule(rtl, label, false), {.padding = {2, 0, 0, 0}}),
        toolkit::column({std::move(heading), std::move(note)}, {.spacing = 4, .width = Fill})};
    if (rtl) std::ranges::reverse(parts);
    // The message carries the index of the block in the script, not the scene's number, unlike the
    // rows of the breakdown.
    lines.push_back(row_button(toolkit::row(std::move(parts), {.spacing = 12, .width = Fill}),
                               {8, 10}, Message::report_note(i)));
  }
  if (lines.empty()) return std::nullopt;
  return section(lang, i18n::strings_for(lang).scene_notes,
                 toolkit::column(std::move(lines), {.width = Fill}));
}

// The scenes decide the number of rows; lengths, pages and labels are matched to them by index.
// Where one of these lists is shorter, the row is still drawn, with a length of 0, page "1" or the
// scene's own label.
Element breakdown_table(i18n::UiLang lang, const vorlan_core::script::Script& script,
                        const Breakdown& data) {
  const auto& s = i18n::strings_for(lang);
  const bool rtl = urdu(lang);
  const auto& p = theme::p();
  const Width widths[] = {40.0f, 64.0f, std::uint16_t(4), 88.0f, 52.0f, 112.0f, std::uint16_t(3)};
  const auto captions = breakdown_captions(lang);
  // Starting just above zero keeps length / most defined when there are no lengths or all are
  // zero; such rows get an empty meter.
  float most = std::numeric_limits<float>::epsilon();
  // A length that is not a number takes no part in finding the longest.
  for (float l : data.lengths)
    if (!std::isnan(l)) most = std::max(most, l);
  const auto labels = script.scene_labels();
  std::vector<Element> lines{table_head(lang, widths, captions)};
  for (std::size_t i = 0; i < data.scenes.size(); ++i) {
    const auto& row = data.scenes[i];
    const float length = i < data.lengths.size() ? data.lengths[i] : 0.0f;
    const std::string page = i < data.pages.size() ? data.pages[i] : "1";
    std::string cast;
    for (const auto& name : row.cast) cast += (cast.empty() ? "" : ", ") + name;
    std::vector<Element> len{
        toolkit::container(ui::label(s.eighths(lang, length), p.text_secondary, 12),
                           {.width = Fixed(44)}),
        kit::meter(rtl, theme::Fill::Muted, length / most, 4)};
    if (rtl) std::ranges::reverse(len);
    std::vector<Element> cells;
    cells.push_back(view::capsule(rtl, i < labels.size() ? labels[i] : row.label, false));
    cells.push_back(ui::any_script(text::to_upper(row.prefix), p.text_secondary, false, 12));
    cells.push_back(ui::any_script(text::to_upper(row.location), p.text, false, 13));
    cells.push_back(ui::any_script(text::to_upper(row.time), p.text_secondary, false, 12));
    // A page is text here, not a number, so Urdu digits come from format_label, where the cast
    // table's counts go through i18n::number.
    cells.push_back(ui::label(
        rtl ? vorlan_core::lang::format_label(vorlan_core::lang::NumeralStyle::Urdu, page) : page,
        p.text_secondary, 12));
    cells.push_back(
        toolkit::row(std::move(len), {.spacing = 8, .width = Fill, .align_y = Align::Center}));
    cells.push_back(ui::any_script(cast, p.text_secondary, false, 12));
    lines.push_back(row_button(table_row(lang, widths, std::move(cells)), {6, 10},
                               Message::report_go_to_scene(i)));
  }
  return section(lang, s.scene_breakdown, toolkit::column(std::move(lines), {.width = Fill}));
}

// Joins runs of consecutive numbers: {1, 2, 3, 5, 7, 8} becomes "1–3, 5, 7–8". The numbers should
// come in ascending order without repeats, because only a step of exactly one extends a run: {2,
// 2, 3} gives "2, 2–3". An empty list gives an empty string.
std::string episode_ranges(i18n::UiLang lang, std::span<const std::uint64_t> numbers) {
  std::string out;
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (!out.empty()) out += urdu(lang) ? "\u060C " : ", ";
    out += i18n::digits(lang, numbers[i]);
    if (j > i) out += "\u2013" + i18n::digits(lang, numbers[j]);
    // j is the last member of the run just written, so the next run starts right after it.
    i = j + 1;
  }
  return out;
}

}  // namespace vorlan::report
