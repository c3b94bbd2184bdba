// The report's tables: the speaking parts with their share of the dialogue, the scenes that
// carry a note, the breakdown of every scene, and for a serial its episodes and its cast across
// the episodes; each row but the serial cast's leaves the report for its place.
#include <vorlan_core/heading.hpp>
#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>

#include <toolkit/virtual_list.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>
#include <variant>

#include "interface/fit_text.hpp"
#include "interface/kit/controls.hpp"
#include "interface/pieces.hpp"
#include "interface/row_heights.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "report/report.hpp"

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

// Below this many pixels for a portion column a table takes its narrow form.
constexpr float kNarrowPortion = 90;

bool urdu(i18n::UiLang lang) {
  return lang == i18n::UiLang::Urdu;
}

// What a row has for its cells: the card's sides of 6 and the row's of 10.
float row_room(float width) {
  // At the default width of 1040 this leaves 1008; a width under 32 gives 0 and not a negative
  // room.
  return std::max(width - 2 * 6 - 2 * 10, 0.0f);
}

// Each column's width in pixels for a row `room` wide: a fixed column at least as wide as its
// caption, the portions sharing what the fixed ones and the 12 px gaps leave.
std::vector<float> resolve(std::span<const Width> widths,
                           std::span<const std::string_view> captions, float room) {
  // Works in two passes, because a portion can only be computed once every fixed column and gap is
  // known. There must be at least one column, as the gaps are counted as one less than the
  // columns.
  std::vector<float> px(widths.size(), 0);
  float fixed = 12.0f * float(widths.size() - 1), portions = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (const auto* f = std::get_if<float>(&widths[i])) {
      // The caption is measured at size 11, the size table_head draws it in. A fixed width of 0
      // therefore means as wide as the caption, which the narrow cast table uses; a column past
      // the last caption has only its own width.
      const float caption =
          i < captions.size() ? std::ceil(ui::line_width(captions[i], false, 11)) + 2 : 0;
      px[i] = std::max(*f, caption);
      fixed += px[i];
    } else {
      portions += float(std::get<std::uint16_t>(widths[i]));
    }
  }
  // For the wide cast table in a room of 1008, the gaps take 48 and the fixed columns 208 when
  // their captions fit, leaving 752, so each of the two portions of 3 gets 376. Rounding down
  // keeps the sum within the room, and a room too small for the fixed columns leaves the portions
  // 0.
  const float left = std::max(room - fixed, 0.0f);
  for (std::size_t i = 0; i < widths.size(); ++i)
    if (const auto* n = std::get_if<std::uint16_t>(&widths[i]))
      px[i] = portions > 0 ? std::floor(left * float(*n) / portions) : 0;
  return px;
}

// The room a portion column would get at this width, to choose a table's narrow form.
float portion_room(std::span<const Width> widths, std::span<const std::string_view> captions,
                   float room) {
  // The narrowest portion column decides. Without a portion column the result stays infinite, so
  // such a table would never count as narrow.
  const auto px = resolve(widths, captions, room);
  float least = toolkit::kInfinity;
  for (std::size_t i = 0; i < widths.size(); ++i)
    if (std::holds_alternative<std::uint16_t>(widths[i])) least = std::min(least, px[i]);
  return least;
}

// Cells and widths are paired in reading order, and a cell without a width is dropped. Each box
// clips its content, so an overlong cell can't run into its neighbour.
Element table_row(i18n::UiLang lang, std::span<const float> widths, std::vector<Element> cells) {
  const bool rtl = urdu(lang);
  std::vector<Element> boxes;
  for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i)
    boxes.push_back(
        toolkit::container(std::move(cells[i]), {.width = Fixed(widths[i]),
                                                 .align_x = rtl ? Align::End : Align::Start,
                                                 .align_y = Align::Center,
                                                 .clip = true}));
  // Reversed only after each cell has its width, so callers list columns in one order for both
  // languages and the first column stands at the right in Urdu.
  if (rtl) std::ranges::reverse(boxes);
  return toolkit::row(std::move(boxes), {.spacing = 12, .width = Fill, .align_y = Align::Center});
}

// The side padding of 10 matches that of the rows below, which keeps the captions above their
// columns.
Element table_head(i18n::UiLang lang, std::span<const float> widths,
                   std::span<const std::string_view> captions) {
  std::vector<Element> cells;
  for (auto caption : captions) cells.push_back(ui::label(caption, theme::p().text_tertiary, 11));
  return toolkit::container(table_row(lang, widths, std::move(cells)),
                            {.padding = {6, 10}, .width = Fill});
}

// A writer's text on one line in a cell `width` wide, ended with "…" when it must be cut.
Element text_cell(std::string_view text, toolkit::Color colour, bool strong, float size,
                  float width) {
  // The text is cut for the same weight and size it is drawn in; if the two differed, the line
  // could overrun the cell or be cut too early.
  return ui::any_script(view::fit_line(text, strong, size, width), colour, strong, size);
}

Element number_cell(i18n::UiLang lang, std::uint64_t n) {
  return ui::label(i18n::number(lang, n), theme::p().text_secondary, 13);
}

Element row_button(Element content, toolkit::Padding padding, Message message,
                   std::optional<float> height = std::nullopt) {
  return toolkit::button(std::move(content), {.on_press = std::any(std::move(message)),
                                              .padding = padding,
                                              .width = Fill,
                                              .height = height ? Fixed(*height) : toolkit::Shrink,
                                              .style = theme::row_item(false)});
}

// The heading's place when it parses with one, else the whole heading; trimmed.
std::string shown_heading(const std::optional<vorlan_core::heading::Parts>& parts,
                          std::string_view heading) {
  // A heading that parses but has a blank place would leave the cell empty, so it falls back to
  // the whole heading.
  if (parts && !text::trim(parts->location).empty())
    return std::string(text::trim(parts->location));
  return std::string(text::trim(heading));
}

std::string shown_heading(const vorlan_core::script::Script& script, std::string_view heading) {
  // Parses with the script's own vocabulary. episodes_table calls the other overload, with parts
  // it parsed from the heading alone.
  return shown_heading(vorlan_core::heading::parts_in(heading, script.vocabulary), heading);
}

// Whether a scene's heading reads left to right, which chooses its meta line's separator.
bool latin_heading(const vorlan_core::report::SceneRow& row) {
  // The prefix and the place are judged together, and whatever is not found to be right to left
  // counts as left to right.
  return vorlan_core::lang::detect_direction(row.prefix + row.location) !=
         vorlan_core::lang::Direction::RightToLeft;
}

// A long table's section of which only the rows meeting `view` are built: each row's height is
// measured for what it shows (`key(i)`, which names the table too) when it first comes into
// sight, and the rows out of sight stand as spaces of theirs, or of an estimate until then. The
// head is always built. With `kept`, the heights are kept there between frames (`stamp` names
// what the rows show), else every row is measured now. With a slice, rows are measured until
// its end and none is built.
template <class Key, class Build>
Table long_table(i18n::UiLang lang, std::string_view title, std::string head_key,
                 const std::function<Element()>& head, std::size_t n, float width, InView view,
                 const Key& key, const Build& build, KeptRows* rows, ui::RowPitches* kept) {
  // The separator keeps neighbouring pieces of a key apart, so that "ab" with "c" and "a" with
  // "bc" do not make the same key. The language is part of it because the same title can be laid
  // out differently in each.
  std::string chrome_key = "report section\x1f";
  ((chrome_key += title) += '\x1f') += char(lang);
  // Measured around an empty body, this is the height of everything the section adds: its title
  // and its padding above and below.
  const float chrome = ui::fitted_row_height(std::move(chrome_key), width, [&] {
    return section(lang, title, toolkit::space(Fill, Fixed(0)));
  });
  // The section's sides of 6.
  const float inner = std::max(width - 2 * 6, 0.0f);
  (head_key += '\x1f') += char(lang);
  const float head_height = ui::fitted_row_height(std::move(head_key), inner, head);
  // The key has to name whatever can change a row's height, since the height is filed under it; a
  // detail left out of the key could leave a row with a stale height.
  const ui::MeasureRow measure = [&](std::size_t i) {
    return ui::fitted_row_height(key(i), inner, [&] { return build(i); });
  };
  ui::RowPitches measured;
  ui::RowPitches& pitches = kept ? *kept : measured;
  // Without heights kept between calls there is nothing to estimate the rows out of sight from, so
  // the view is ignored and the whole table is built.
  const bool whole = !kept || !rows;
  // When the heights are not kept, they start empty in each call, so any constant stamp will do.
  // Otherwise the stamp, the row count and the width tell whether the kept heights still belong to
  // these rows.
  ui::follow(pitches, whole ? 1 : rows->stamp, n, width, measure);
  // The chrome holds the padding at both ends but the rows start above the lower one, so that is
  // taken off again. With a chrome of 50 and a head of 24 the rows begin at 60, and a view from
  // 500 becomes 440 in the rows' own measure.
  const float rows_top = chrome - kSectionPadding + head_height;
  // In a slice the element is only an empty space, but the height still counts every row, and the
  // growth is added to the shift so that several tables can sum theirs in one KeptRows.
  if (rows && rows->slice) {
    rows->shift += ui::measure_more(pitches, *rows->slice, measure);
    return {toolkit::space(Fill, Fixed(0)), chrome + head_height + ui::extent(pitches)};
  }
  // Infinite bounds on both sides make every row meet the view.
  const auto w = whole ? ui::rows_in_view(pitches, -toolkit::kInfinity, -toolkit::kInfinity,
                                          toolkit::kInfinity, measure)
                       : ui::rows_in_view(pitches, view.from - rows_top, view.top - rows_top,
                                          view.to - rows_top, measure);
  std::vector<Element> lines{head()};
  for (Element& line : toolkit::virtual_rows(
           w, [&](std::size_t i, std::vector<Element>&out) { out.push_back(build(i)); }))
    lines.push_back(std::move(line));
  return {section(lang, title, toolkit::column(std::move(lines), {.width = Fill})),
          chrome + head_height + ui::extent(pitches)};
}

// The reference points into the KeptRows, so that object must outlive its use and its labels must
// not be reset meanwhile. Labels already there are returned unchecked; whoever keeps them has to
// clear them when the script changes.
const std::vector<std::string>& kept_labels(KeptRows& kept,
                                            const vorlan_core::script::Script& script) {
  if (!kept.labels) kept.labels = script.scene_labels();
  return *kept.labels;
}

// Each caption is closed by a separator, so the key changes with the captions themselves and with
// where one ends and the next begins.
std::string joined(std::span<const std::string_view> captions) {
  std::string out;
  for (const auto caption : captions) (out += caption) += '\x1f';
  return out;
}

}  // namespace

Element who(i18n::UiLang lang, const vorlan_core::script::Script& script, std::string_view name,
            float width) {
  const bool rtl = urdu(lang);
  std::vector<Element> lines{
      ui::aligned(rtl, text_cell(text::to_upper(name), theme::p().text, false, 13, width))};
  // Looks for the first line of the note that isn't blank. For "\r\nTall\r\nQuiet" the first line
  // is empty once its "\r" is removed and is skipped, then "Tall" is shown and the loop ends. A
  // name without a profile, or with a blank note, gets one line only.
  if (const auto* profile = script.profile(name)) {
    std::string_view rest = profile->note;
    while (!rest.empty()) {
      const auto end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      // The case without a newline has to be handled apart: adding 1 to npos wraps to 0, so a last
      // blank line would be read again and again.
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (text::trim(line).empty()) continue;
      lines.push_back(ui::aligned(
          rtl, text_cell(text::trim(line), theme::p().text_tertiary, false, 11, width)));
      break;
    }
  }
  return toolkit::column(std::move(lines), {.spacing = 2, .width = Fill});
}

std::uint64_t dialogue_percent(std::uint64_t words, std::uint64_t total) {
  // A total of 0 becomes 1, so a script without dialogue gives 0 percent instead of dividing by
  // zero.
  total = std::max<std::uint64_t>(total, 1);
  // Adding half the total before dividing rounds to the nearest: 1 of 8 words is (100 + 4) / 8 =
  // 13, and 1 of 3 is (100 + 1) / 3 = 33.
  return (words * 100 + total / 2) / total;
}

// The figures and the bars use two scales. The percentage is of all dialogue words, while the bar
// is measured against the character who speaks most: with 300 and 100 words the shares read 75 and
// 25 percent, but the bars are full and one third.
Table cast_table(i18n::UiLang lang, const vorlan_core::script::Script& script,
                 std::span<const vorlan_core::report::CastRow> rows, float width, InView view,
                 KeptRows* kept) {
  const auto& s = i18n::strings_for(lang);
  const bool rtl = urdu(lang);
  const Width wide[] = {std::uint16_t(3), 64.0f, 72.0f, 72.0f, std::uint16_t(3)};
  // Narrow, the count columns are as wide as their captions, so the names keep some room.
  const Width narrow[] = {std::uint16_t(3), 0.0f, 0.0f, 0.0f, std::uint16_t(3)};
  const std::string_view captions[] = {s.column_character, s.report_scenes, s.column_speeches,
                                       s.report_words, s.share_of_dialogue};
  const float room = row_room(width);
  // While the captions fit their fixed columns, the names get less than 90 px once the table is
  // under 468 px wide: 32 for the sides, 48 for gaps, 208 for the fixed columns and 180 for the
  // two portions.
  const auto widths =
      resolve(portion_room(wide, captions, room) < kNarrowPortion ? std::span<const Width>(narrow)
                                                                  : std::span<const Width>(wide),
              captions, room);
  std::uint64_t total = 0, most = 0;
  for (const auto& r : rows) {
    total += r.words;
    most = std::max(most, r.words);
  }
  // Both are raised to 1 after the loop because they divide below, and a cast that never speaks
  // would leave them 0.
  total = std::max<std::uint64_t>(total, 1);
  most = std::max<std::uint64_t>(most, 1);
  // The percentage is included beside the row's own counts because it also depends on the other
  // characters' words.
  const auto key = [&](std::size_t i) {
    const auto& r = rows[i];
    std::string k = "report cast\x1f";
    (k += r.name) += '\x1f';
    if (const auto* profile = script.profile(r.name)) k += profile->note;
    for (const std::uint64_t n : {r.scenes, r.speeches, r.words, dialogue_percent(r.words, total)})
      (k += '\x1f') += std::to_string(n);
    return k;
  };
  const auto build = [&](std::size_t i) {
    const auto& r = rows[i];
    // Characters tied for the most words all get the accent. When nobody speaks, the most has been
    // raised to 1 and no row matches it.
    const bool top = r.words == most;
    std::vector<Element> share{
        kit::meter(rtl, top ? theme::Fill::Accent : theme::Fill::Muted,
                   float(r.words) / float(most), 6),
        toolkit::container(ui::label(s.share(lang, dialogue_percent(r.words, total)),
                                     theme::p().text_secondary, 12),
                           {.width = Fixed(40), .align_x = rtl ? Align::Start : Align::End})};
    // The bar and its percentage swap sides in Urdu, as the columns themselves do in table_row.
    if (rtl) std::ranges::reverse(share);
    std::vector<Element> cells;
    cells.push_back(who(lang, script, r.name, widths[0]));
    cells.push_back(number_cell(lang, r.scenes));
    cells.push_back(number_cell(lang, r.speeches));
    cells.push_back(number_cell(lang, r.words));
    cells.push_back(
        toolkit::row(std::move(share), {.spacing = 10, .width = Fill, .align_y = Align::Center}));
    // At least 36 px tall, taller when the name and its profile line need it.
    Element at_least = toolkit::row(
        {toolkit::space(Fixed(0), Fixed(32)), table_row(lang, widths, std::move(cells))},
        {.width = Fill, .align_y = Align::Center});
    // The button's padding of 2 above and below adds to the 32 px spacer to make the least height
    // of 36.
    return row_button(std::move(at_least), {2, 10}, Message::report_next_cue(r.name));
  };
  return long_table(
      lang, s.cast, "report cast head\x1f" + joined(captions),
      [&] { return table_head(lang, widths, captions); }, rows.size(), width, view, key, build,
      kept, kept ? kept->cast : nullptr);
}

// Finding the noted headings walks every block of the script, so with KeptRows that is done once
// and the result reused by later frames.
std::optional<Table> notes_table(i18n::UiLang lang, const vorlan_core::script::Script& script,
                                 float width, InView view, KeptRows* kept) {
  // Beside the capsule (some 40 px) and its gap of 12.
  const float room = std::max(row_room(width) - 52, 0.0f);
  const bool rtl = urdu(lang);
  // Stands in when the caller keeps nothing. The long table is still given the caller's own
  // pointer, because a null there is what tells it to build every row.
  KeptRows local;
  KeptRows& k = kept ? *kept : local;
  const auto& labels = kept_labels(k, script);
  // The blocks of the headings that carry a note, with their scene's number.
  if (!k.noted) {
    auto& noted = k.noted.emplace();
    std::size_t scene = 0;
    for (std::size_t i = 0; i < script.blocks.size(); ++i) {
      const auto& b = script.blocks[i];
      if (b.kind != ElementKind::SceneHeading) continue;
      // The number advances for each heading, with or without a note, so it stays the scene's
      // ordinal. Headings at blocks 0, 5 and 9 with notes on the first and last give the pairs (0,
      // 0) and (9, 2).
      const std::size_t number = scene++;
      if (!text::trim(b.note).empty()) noted.emplace_back(i, number);
    }
  }
  const auto& noted = *k.noted;
  // The empty list stays kept, which differs from an absent one: the next frame returns here
  // without searching the script again.
  if (noted.empty()) return std::nullopt;
  const auto label = [&](std::size_t number) {
    return number < labels.size() ? labels[number] : std::string();
  };
  const auto key = [&](std::size_t n) {
    const auto& b = script.blocks[noted[n].first];
    std::string k = "report note\x1f";
    (((k += label(noted[n].second)) += '\x1f') += shown_heading(script, b.text)) += '\x1f';
    k += text::trim(b.note);
    return k;
  };
  const auto build = [&](std::size_t n) {
    // The two numbers are not interchangeable: the block index finds the text and goes into the
    // message, while the scene number only picks the label.
    const auto [i, number] = noted[n];
    const auto& b = script.blocks[i];
    Element heading = ui::aligned(rtl, text_cell(text::to_upper(shown_heading(script, b.text)),
                                                 theme::p().text_secondary, true, 12, room));
    // The note wraps instead of being cut, so these rows vary in height. At a width of 1040 the
    // room is 956 and the cap of 860 applies; narrower cards use the room itself.
    Element note = ui::aligned(
        rtl, ui::paragraph(text::trim(b.note), theme::p().text, 13, std::min(860.0f, room)));
    std::vector<Element> parts{
        toolkit::container(view::capsule(rtl, label(number), false), {.padding = {2, 0, 0, 0}}),
        toolkit::column({std::move(heading), std::move(note)}, {.spacing = 4, .width = Fill})};
    if (rtl) std::ranges::reverse(parts);
    return row_button(toolkit::row(std::move(parts), {.spacing = 12, .width = Fill}), {8, 10},
                      Message::report_note(i));
  };
  // This table has no captions, so its head is a space of no height.
  return long_table(
      lang, i18n::strings_for(lang).scene_notes, "report notes head",
      [] { return toolkit::space(Fill, Fixed(0)); }, noted.size(), width, view, key, build, kept,
      kept ? kept->notes : nullptr);
}

// Lengths, pages and labels are looked up by the scene's row index, each with a fallback, so a
// list shorter than the scenes still gives a complete row.
Table breakdown_table(i18n::UiLang lang, const vorlan_core::script::Script& script,
                      const Breakdown& data, float width, InView view, KeptRows* kept) {
  const auto& s = i18n::strings_for(lang);
  const bool rtl = urdu(lang);
  const auto& p = theme::p();
  // The place and the cast share the remaining room 4 to 3, so the cast is the column that becomes
  // too narrow first. With captions that fit, this happens under a width of 670: 32 for the sides,
  // 72 for gaps, 356 for the fixed columns and 210 for the portions.
  const Width wide[] = {40.0f, 64.0f, std::uint16_t(4), 88.0f, 52.0f, 112.0f, std::uint16_t(3)};
  const auto captions = breakdown_captions(lang);
  const float room = row_room(width);
  // Narrow, the set, the time and the cast go on a second line under the scene's place.
  const bool narrow = portion_room(wide, captions, room) < kNarrowPortion;
  const Width slim[] = {40.0f, std::uint16_t(1), 52.0f, 112.0f};
  // Picks the number, scene, page and length captions, in the order of the slim columns.
  const std::string_view slim_captions[] = {captions[0], captions[2], captions[4], captions[5]};
  const auto widths = narrow ? resolve(slim, slim_captions, room) : resolve(wide, captions, room);
  const std::span<const std::string_view> heads =
      narrow ? std::span<const std::string_view>(slim_captions)
             : std::span<const std::string_view>(captions);
  // The longest scene is the full bar. Starting from a tiny positive value keeps the division
  // below defined when every length is 0, and a NaN length has no say in the scale.
  float most = std::numeric_limits<float>::epsilon();
  for (float l : data.lengths)
    if (!std::isnan(l)) most = std::max(most, l);
  KeptRows local;
  KeptRows& k = kept ? *kept : local;
  const auto& labels = kept_labels(k, script);
  const auto length_of = [&](std::size_t i) {
    return i < data.lengths.size() ? data.lengths[i] : 0.0f;
  };
  const auto page_of = [&](std::size_t i) {
    return i < data.pages.size() ? data.pages[i] : std::string("1");
  };
  const auto label_of = [&](std::size_t i) {
    return i < labels.size() ? labels[i] : data.scenes[i].label;
  };
  // The narrow form has its own key because the same scene then takes two lines and stands taller
  // than in the wide form.
  const auto key = [&](std::size_t i) {
    const auto& row = data.scenes[i];
    std::string k = narrow ? "report scene narrow" : "report scene";
    const std::string pieces[] = {label_of(i),
                                  row.prefix,
                                  row.location,
                                  row.time,
                                  page_of(i),
                                  s.eighths(lang, length_of(i)),
                                  s.names_list(lang, row.cast)};
    for (const std::string& piece : pieces) (k += '\x1f') += piece;
    return k;
  };
  const auto build = [&](std::size_t i) {
    const auto& row = data.scenes[i];
    const float length = length_of(i);
    const std::string page = page_of(i);
    const std::string cast = s.names_list(lang, row.cast);
    std::vector<Element> len{
        toolkit::container(ui::label(s.eighths(lang, length), p.text_secondary, 12),
                           {.width = Fixed(44)}),
        kit::meter(rtl, theme::Fill::Muted, length / most, 4)};
    if (rtl) std::ranges::reverse(len);
    Element capsule = view::capsule(rtl, label_of(i), false);
    // The page is kept as text and not as a number, so its digits are converted with format_label
    // in Urdu.
    Element page_cell = ui::label(
        rtl ? vorlan_core::lang::format_label(vorlan_core::lang::NumeralStyle::Urdu, page) : page,
        p.text_secondary, 12);
    Element length_cell =
        toolkit::row(std::move(len), {.spacing = 8, .width = Fill, .align_y = Align::Center});
    // The cells must be added in the order of the chosen widths: label, place, page and length
    // when narrow; label, set, place, time, page, length and cast when wide.
    std::vector<Element> cells;
    cells.push_back(std::move(capsule));
    if (narrow) {
      // Blank pieces are left out, so the line has no separator with nothing beside it. A prefix
      // "int.", no time and a cast give two pieces, "INT." and the cast as it is spelled.
      std::vector<std::string> meta;
      for (const std::string_view piece :
           {std::string_view(row.prefix), std::string_view(row.time)})
        if (!text::trim(piece).empty()) meta.push_back(text::to_upper(text::trim(piece)));
      if (!cast.empty()) meta.push_back(cast);
      const float w = widths[1];
      cells.push_back(toolkit::column(
          {ui::aligned(rtl, text_cell(text::to_upper(row.location), p.text, false, 13, w)),
           ui::aligned(rtl, text_cell(s.meta_line(lang, meta, latin_heading(row)), p.text_secondary,
                                      false, 12, w))},
          {.spacing = 2, .width = Fill}));
    } else {
      cells.push_back(
          text_cell(text::to_upper(row.prefix), p.text_secondary, false, 12, widths[1]));
      cells.push_back(text_cell(text::to_upper(row.location), p.text, false, 13, widths[2]));
      cells.push_back(text_cell(text::to_upper(row.time), p.text_secondary, false, 12, widths[3]));
    }
    cells.push_back(std::move(page_cell));
    cells.push_back(std::move(length_cell));
    if (!narrow) cells.push_back(text_cell(cast, p.text_secondary, false, 12, widths[6]));
    // The row's index doubles as the scene number the message expects, so the rows must stay in
    // script order.
    return row_button(table_row(lang, widths, std::move(cells)), {6, 10},
                      Message::report_go_to_scene(i));
  };
  return long_table(
      lang, s.scene_breakdown, "report scenes head\x1f" + joined(heads),
      [&] { return table_head(lang, widths, heads); }, data.scenes.size(), width, view, key, build,
      kept, kept ? kept->scenes : nullptr);
}

// Builds every row on each call, without the kept heights of the long tables.
Element episodes_table(i18n::UiLang lang, std::span<const serial::EpisodeRow> rows, float width) {
  const auto& s = i18n::strings_for(lang);
  const bool rtl = urdu(lang);
  const auto& p = theme::p();
  const Width columns[] = {88.0f, std::uint16_t(4), 64.0f, 80.0f, std::uint16_t(3)};
  // The strings have no caption of its own: the word of "Episode 3" without the number.
  const std::string_view captions[] = {text::trim(s.episode_prefix), s.opens_on, s.report_scenes,
                                       s.report_words, s.column_length};
  const auto widths = resolve(columns, captions, row_room(width));
  // Starting at 1 keeps the bars from dividing by zero when no episode has a word yet.
  std::uint64_t most = 1;
  for (const auto& r : rows) most = std::max(most, r.info->words);
  std::vector<Element> lines{table_head(lang, widths, captions)};
  for (const auto& r : rows) {
    const auto& info = *r.info;
    // Positions count from 0 and the shown episode numbers from 1; the message below takes the
    // position unchanged.
    const std::string name = s.episode(lang, r.position + 1);
    // An episode is introduced by the heading of its first scene. Without scenes there is no
    // heading to read, and the cell says so instead.
    const std::string opens =
        info.scenes.empty()
            ? std::string(s.not_written_yet)
            : text::to_upper(shown_heading(vorlan_core::heading::parts(info.scenes.front()),
                                           info.scenes.front()));
    std::vector<Element> cells;
    cells.push_back(r.open ? ui::strong(name, p.text, 13) : ui::label(name, p.text, 13));
    cells.push_back(text_cell(opens, p.text_secondary, false, 13, widths[1]));
    cells.push_back(number_cell(lang, info.scenes.size()));
    cells.push_back(number_cell(lang, info.words));
    cells.push_back(kit::meter(rtl, r.open ? theme::Fill::Accent : theme::Fill::Muted,
                               float(info.words) / float(most), 6));
    lines.push_back(toolkit::button(table_row(lang, widths, std::move(cells)),
                                    {.on_press = std::any(Message::go_to_episode(r.position)),
                                     .padding = {7, 10},
                                     .width = Fill,
                                     .style = theme::row_item(r.open)}));
  }
  return section(lang, s.episodes, toolkit::column(std::move(lines), {.width = Fill}));
}

std::vector<SerialCast> serial_cast(const vorlan_core::script::Script& script,
                                    std::span<const serial::EpisodeRow> rows) {
  const std::size_t n = rows.size();
  std::vector<SerialCast> out;
  std::unordered_map<std::string, std::size_t> by_key;
  for (std::size_t e = 0; e < n; ++e) {
    for (const auto& entry : rows[e].info->cast) {
      // The open script decides the spelling, so names it treats as one character are merged
      // across episodes. The key is upper-cased, so spellings that differ only in case merge too,
      // and the first one met is the one shown.
      const std::string canonical(script.who(entry.name));
      // The index stored for a new key is where the entry goes in the next line, so the two steps
      // have to stay together.
      auto [at, fresh] = by_key.try_emplace(text::to_upper(canonical), out.size());
      if (fresh) out.push_back({canonical, 0, std::vector<std::uint64_t>(n, 0)});
      // Taken only after the possible push_back, which may move the entries and would leave an
      // earlier reference dangling.
      SerialCast& c = out[at->second];
      c.words += entry.words;
      // A silent appearance adds 1 here but nothing to the words, so that 0 can mean absent.
      // Entries of 120 words, 0 words and none at all give counts of 120, 1 and 0 with 120 words
      // in total.
      c.counts[e] += entry.words == 0 ? 1 : entry.words;
    }
  }
  std::ranges::sort(out, [](const SerialCast& a, const SerialCast& b) {
    if (a.words != b.words) return a.words > b.words;
    return a.name < b.name;
  });
  return out;
}

Element serial_cast_table(i18n::UiLang lang, const vorlan_core::script::Script& script,
                          std::span<const serial::EpisodeRow> rows, float width) {
  const auto& s = i18n::strings_for(lang);
  const bool rtl = urdu(lang);
  const auto& p = theme::p();
  const Width columns[] = {std::uint16_t(3), 70.0f, 70.0f, std::uint16_t(4), 80.0f};
  const std::string_view captions[] = {s.column_character, s.episodes, s.report_words,
                                       s.episode_by_episode, s.last_seen};
  const auto widths = resolve(columns, captions, row_room(width));
  const auto cast = serial_cast(script, rows);
  // The darkest cell is set by the largest count of the whole cast, not of each character, so
  // shades can be compared between rows.
  std::uint64_t most = 1;
  for (const auto& c : cast)
    for (auto count : c.counts) most = std::max(most, count);
  std::vector<Element> lines{table_head(lang, widths, captions)};
  for (const auto& c : cast) {
    std::uint64_t present = 0;
    std::optional<std::size_t> last;
    std::vector<Element> strip;
    for (std::size_t e = 0; e < c.counts.size(); ++e) {
      // Silent appearances count here as well, both for the number of episodes and for where the
      // character was last seen.
      if (c.counts[e] > 0) {
        ++present;
        last = e;
      }
      // Each cell is a button of its own, leading to its episode. The counts have one entry per
      // row, so the same index finds the episode's position.
      strip.push_back(toolkit::button(
          toolkit::container(toolkit::space(Fixed(10), Fixed(14)),
                             {.width = Fixed(10),
                              .height = Fixed(14),
                              .style = theme::cast_cell(float(c.counts[e]) / float(most))}),
          {.on_press = std::any(Message::go_to_episode(rows[e].position)),
           .padding = toolkit::Padding(0),
           .style = theme::ghost}));
    }
    // Only the drawn strip is turned round; the last appearance was found in episode order and
    // stays valid.
    if (rtl) std::ranges::reverse(strip);
    // Accent when the character has been away for three episodes or more.
    const bool away = last && c.counts.size() - (*last + 1) > 2;
    std::vector<Element> cells;
    cells.push_back(who(lang, script, c.name, widths[0]));
    cells.push_back(number_cell(lang, present));
    cells.push_back(number_cell(lang, c.words));
    cells.push_back(toolkit::row(std::move(strip), {.spacing = 2, .align_y = Align::Center}));
    cells.push_back(last ? ui::label(s.episode(lang, rows[*last].position + 1),
                                     away ? p.accent_text : p.text_secondary, 13)
                         : toolkit::space(Fixed(0), Fixed(0)));
    // The row is a plain container, since its cells carry the presses.
    lines.push_back(toolkit::container(table_row(lang, widths, std::move(cells)),
                                       {.padding = {7, 10}, .width = Fill}));
  }
  return section(lang, s.serial_cast, toolkit::column(std::move(lines), {.width = Fill}));
}

// The numbers must be ascending and without repeats: 1, 2, 2, 3 would come out as "1–2, 2–3". An
// empty list gives an empty string.
std::string episode_ranges(i18n::UiLang lang, std::span<const std::uint64_t> numbers) {
  std::string out;
  for (std::size_t i = 0; i < numbers.size();) {
    // The end of the run moves on while the next number is exactly one higher. For 2, 4, 5 the
    // first run ends where it starts and gives "2", and the second spans two entries and gives
    // "4–5".
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (!out.empty()) out += urdu(lang) ? "\u060C " : ", ";
    out += i18n::digits(lang, numbers[i]);
    if (j > i) out += "\u2013" + i18n::digits(lang, numbers[j]);
    // Continues past the whole run, so no number is written twice.
    i = j + 1;
  }
  return out;
}

}  // namespace vorlan::report
