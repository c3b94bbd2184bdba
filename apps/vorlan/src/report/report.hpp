#pragma once
// The report screen: what it shows of the open script (scene rows with their lengths and pages,
// the speaking parts, the six figures), opening and leaving it, the scene breakdown as a CSV
// file, and the pieces its view is built from. Between frames the breakdown is kept with the
// rail's data, the tables' rows' heights by what each row shows, and with the breakdown what the
// tables found for the script, the language and the width of the last frame.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <vorlan_core/report.hpp>

#include "app/app.hpp"
#include "interface/row_pitches.hpp"
#include "serial/serial.hpp"

namespace vorlan::report {

// What the long tables found for one state of the script and one interface language (`stamp`
// names them), so that a frame that scrolls them reads no row out of sight: the scenes' labels
// and the headings carrying a note with their scenes' ordinals. What is absent is found again.
// The tables' rows' heights are the application's (`App::report_rows`), kept across widths.
struct KeptRows {
  std::uint64_t stamp = 0;
  std::optional<std::vector<std::string>> labels;
  std::optional<std::vector<std::pair<std::size_t, std::size_t>>> noted;
  // Each table's rows' heights; none: every row measured as the table is built.
  ui::RowPitches *cast = nullptr, *notes = nullptr, *scenes = nullptr;
  // When set, the tables measure rows until then instead of building any, and add here by how
  // much the rows above the part in sight grew.
  std::optional<std::chrono::steady_clock::time_point> slice;
  float shift = 0;
};

struct Breakdown {
  std::vector<vorlan_core::report::SceneRow> scenes;
  std::vector<float> lengths;      // pages, parallel to `scenes`
  std::vector<std::string> pages;  // the printed page of each heading; "1" when none
  std::vector<vorlan_core::report::CastRow> cast;
  // Filled by the screen as it is drawn (interface thread only).
  mutable KeptRows kept;
  // The screen as the view last built it for this breakdown, with the key of everything else it
  // shows (interface thread only).
  mutable view::Kept screen;
};

Breakdown breakdown(const App& app);
// The same, kept with the rail's data while the script and its layout stay.
std::shared_ptr<const Breakdown> kept_breakdown(const App& app);

// The six figures: pages, scenes, minutes, words, speaking parts, places.
struct Figures {
  std::uint64_t pages = 0;
  std::uint64_t scenes = 0;
  std::uint64_t minutes = 0;
  std::uint64_t words = 0;
  std::uint64_t speaking = 0;
  std::uint64_t places = 0;
  friend bool operator==(const Figures&, const Figures&) = default;
};
Figures figures(const App& app, const Breakdown& data);
// Some block holds more than white space.
bool has_content(const vorlan_core::script::Script& script);
// One page is one minute: 0 without words or length, else the length rounded, at least 1.
std::uint64_t minutes(std::uint64_t words, float length_in_pages);

// Lengths summed per set kind (interior, exterior, both, unmarked) and per light (day, night,
// other), over the rows that have a length.
std::array<float, 4> set_totals(const Breakdown& data);
std::array<float, 3> light_totals(const Breakdown& data);

// The seven captions of the breakdown table and of the CSV header, in the interface language.
std::array<std::string_view, 7> breakdown_captions(i18n::UiLang lang);
// The text of the CSV file of the open script's breakdown.
std::string breakdown_csv(const App& app);

// The words of the fourteen days up to today, oldest first; days that lost words count 0.
std::array<std::uint64_t, 14> fortnight(const App& app);

// ---- Arms ----
Task toggle_report(App& app);
Task open_report(App& app);
Task close_report(App& app);
// Leaves the report for the scene whose heading is at `block` and opens its note.
Task report_note(App& app, std::size_t block);
Task report_go_to_scene(App& app, std::size_t row);
Task report_next_cue(App& app, std::string name);
Task export_breakdown(App& app);
Task export_breakdown_to(App& app, std::optional<std::filesystem::path> path);

// ---- View pieces ----
struct Segment {
  std::string label;
  float share = 0;  // pages
  toolkit::Color colour;
};
Element figure(i18n::UiLang lang, std::string_view value, std::string_view caption);
Element section(i18n::UiLang lang, std::string_view title, Element body);
Element split_card(i18n::UiLang lang, std::string_view title, std::span<const Segment> parts);
// The piece of a share bar, in thousandths: at least 12 so a sliver shows, at most 65535.
std::uint16_t bar_portion(float share, float total);
// The share in whole percent, rounded.
std::uint64_t share_percent(float share, float total);

// The part of the report's column in sight, widened by a margin, measured from the top of the
// piece being built: a long table builds only the rows that meet it, and the others stand as
// spaces of their height. By default the whole piece is in sight.
struct InView {
  float from = -toolkit::kInfinity;
  float to = toolkit::kInfinity;
  float top = -toolkit::kInfinity;  // where the part in sight itself begins, from <= top <= to
};
// A long table's section and the height it takes with every row counted.
struct Table {
  Element element;
  float height = 0;
};
// The section's space above and below what it holds.
constexpr float kSectionPadding = 14;

// The tables take the width of the report's column; a text of the writer's (a name, a place, a
// cast) ends with "…" where its cell is too narrow, and narrow tables fold columns together.
// A character's name upper-cased, with the first line of the profile's note under it, each cut
// to `width`.
Element who(i18n::UiLang lang, const vorlan_core::script::Script& script, std::string_view name,
            float width = 1e9f);
// With `kept`, what the table finds is taken from it or put there; `kept` is for this script,
// language and width.
Table cast_table(i18n::UiLang lang, const vorlan_core::script::Script& script,
                 std::span<const vorlan_core::report::CastRow> rows, float width = 1040,
                 InView view = {}, KeptRows* kept = nullptr);
// None when no scene has a note.
std::optional<Table> notes_table(i18n::UiLang lang, const vorlan_core::script::Script& script,
                                 float width = 1040, InView view = {}, KeptRows* kept = nullptr);
Table breakdown_table(i18n::UiLang lang, const vorlan_core::script::Script& script,
                      const Breakdown& data, float width = 1040, InView view = {},
                      KeptRows* kept = nullptr);
// For a serial: one row per episode, and each character's words across the episodes.
Element episodes_table(i18n::UiLang lang, std::span<const serial::EpisodeRow> rows,
                       float width = 1040);
struct SerialCast {
  std::string name;                   // as the open script's profiles spell it
  std::uint64_t words = 0;            // over the whole serial
  std::vector<std::uint64_t> counts;  // per episode: its words, 1 for a silent appearance
  friend bool operator==(const SerialCast&, const SerialCast&) = default;
};
// Most words first, equal words by name.
std::vector<SerialCast> serial_cast(const vorlan_core::script::Script& script,
                                    std::span<const serial::EpisodeRow> rows);
Element serial_cast_table(i18n::UiLang lang, const vorlan_core::script::Script& script,
                          std::span<const serial::EpisodeRow> rows, float width = 1040);
// The share of all dialogue words in whole percent, half rounding up.
std::uint64_t dialogue_percent(std::uint64_t words, std::uint64_t total);
// Sorted numbers as runs: "1–3, 5" ("۱–۳، ۵" in Urdu).
std::string episode_ranges(i18n::UiLang lang, std::span<const std::uint64_t> numbers);

// `width` is the room the card has; its columns stack where they would not hold their lines.
// `arrangement`, where given, gets which way they stand at this width.
Element writing_card(const App& app, float width = 1040, std::string* arrangement = nullptr);
// Everything the writing card's shape depends on but the width: its figures, texts and the
// sprint's state.
std::string writing_card_key(const App& app);
// The whole screen over the canvas.
Element screen(const App& app);
// The tables' rows not yet measured at the window's width, measured until `until` (one at
// least). Returns by how much the rows above the part in sight grew: the column is to be
// scrolled down by as much for what shows to stay.
float measure_rows(const App& app, std::chrono::steady_clock::time_point until);
// Whether a table has rows not measured at the window's width, for the script as it is.
bool rows_pending(const App& app);

}  // namespace vorlan::report
