// The report: its figures and data against the script model's own statistics, opening and
// leaving the screen, the breakdown file, and the writing card's days.
#include <gtest/gtest.h>

#include <vorlan_core/report_csv.hpp>
#include <vorlan_core/stats.hpp>

#include <sys/stat.h>
#include <cmath>
#include <functional>

#include "../interface/ui_support.hpp"
#include "../page/page_fixtures.hpp"
#include "../page/page_input_support.hpp"
#include "../readthrough/readthrough_support.hpp"
#include "../serial/serial_support.hpp"
#include "../support/app_support.hpp"
#include "annotations/writing.hpp"
#include "compare/compare.hpp"
#include "platform/local_time.hpp"
#include "report/report.hpp"

namespace vorlan {
namespace {

using vorlan_core::script::Block;
using vorlan_core::script::Script;
using K = vorlan_core::element::ElementKind;

// Counts by kind alone, so a heading of nothing but spaces would count here, while the report's
// figures give no scene for a script whose one heading is blank. The two agree only where each
// heading has text.
std::uint64_t headings(const Script& s) {
  return std::uint64_t(std::ranges::count(s.blocks, K::SceneHeading, &Block::kind));
}

TEST(Report, FiguresAgreeWithTheScriptModel) {
  auto b = test::boot_app();
  App& app = b->app;
  struct Case {
    const char* name;
    Script script;
  };
  Case cases[] = {{"feature", test::feature_script(400)}, {"drama", test::urdu_drama(300)}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected values are worked out from a copy taken before the install, so nothing the app
    // does to its own script can move them.
    const Script script = c.script;
    test::install(app, c.script);
    const auto data = report::breakdown(app);
    const auto f = report::figures(app, data);
    EXPECT_EQ(f.scenes, headings(script));
    EXPECT_EQ(data.scenes, vorlan_core::report::scenes(script));
    EXPECT_EQ(data.lengths.size(), data.scenes.size());
    EXPECT_EQ(data.pages.size(), data.scenes.size());
    EXPECT_EQ(f.words, script.word_count());
    EXPECT_EQ(f.speaking, vorlan_core::stats::characters(script).size());
    EXPECT_EQ(f.speaking, 2u);
    EXPECT_EQ(f.places, vorlan_core::stats::locations(script).size());
    // The report counts only pages that carry a number, so an unnumbered page in the layout must
    // not add to its total.
    const auto numbered =
        std::ranges::count_if(app.document.pages, [](const auto& p) { return p.numbered; });
    EXPECT_EQ(f.pages, std::uint64_t(numbered));
    // A floor on the size of the layout: without it the comparison above would also hold for a
    // script that came out at a page or none.
    EXPECT_GE(f.pages, 100u);
    // The minutes follow the fractional length at a minute a page, rounded to the nearest with
    // halves going up, and not the count of numbered pages.
    EXPECT_EQ(f.minutes, std::uint64_t(std::lround(app.document.length_in_pages())));
    // The lengths of the scenes add up to the script's length.
    float sum = 0;
    for (float l : data.lengths) sum += l;
    // A whole page of slack is allowed between the scenes' sum and the document's own length. The
    // totals below regroup the same lengths, so they are held to 0.01, enough for float rounding.
    EXPECT_NEAR(sum, app.document.length_in_pages(), 1.0f);
    const auto sets = report::set_totals(data);
    const auto lights = report::light_totals(data);
    // Each scene's length must land in one of the four set groups and one of the three light
    // groups. A scene left out, or counted in two groups, would move the sum away from that of the
    // lengths.
    EXPECT_NEAR(sets[0] + sets[1] + sets[2] + sets[3], sum, 0.01f);
    EXPECT_NEAR(lights[0] + lights[1] + lights[2], sum, 0.01f);
  }
  test::install(app, test::feature_script(40));
  EXPECT_GT(report::set_totals(report::breakdown(app))[0], 0.0f) << "the feature has interiors";
}

TEST(Report, BlankScriptsAndMinutes) {
  auto b = test::boot_app();
  App& app = b->app;
  Script blank;
  // Both blocks hold only white space. The heading is still a SceneHeading block, so a count by
  // kind alone would give one scene where the figures must give none.
  blank.blocks = {Block::make(K::SceneHeading, "  "), Block::make(K::Action, "\n")};
  test::install(app, blank);
  const auto data = report::breakdown(app);
  EXPECT_FALSE(report::has_content(app.editor.script));
  EXPECT_EQ(report::figures(app, data).scenes, 0u);

  struct Case {
    std::uint64_t words;
    float pages;
    std::uint64_t minutes;
  };
  // No words give 0 minutes however many pages there are, and so do pages of zero or less.
  // Anything above that gives at least 1, so 0.2 becomes 1 and not 0. Otherwise the pages are
  // rounded, 2.5 to 3 and 2.49 to 2, and a huge length stops at 4294967295, the largest 32-bit
  // unsigned value.
  const Case cases[] = {{0, 12.0f, 0}, {10, 0.0f, 0},  {10, -1.0f, 0},          {10, 0.2f, 1},
                        {10, 2.5f, 3}, {10, 2.49f, 2}, {10, 1e12f, 4294967295u}};
  for (const Case& c : cases) EXPECT_EQ(report::minutes(c.words, c.pages), c.minutes) << c.pages;
}

TEST(Report, SharesAndPercents) {
  // A sliver still shows; shares round independently.
  EXPECT_EQ(report::bar_portion(0.125f, 100.125f), 12u);
  // Portions are in thousandths, so half is 500. The 0.125 of 100.125 above would come to about 1
  // and is raised to 12.
  EXPECT_EQ(report::bar_portion(50.0f, 100.0f), 500u);
  EXPECT_EQ(report::share_percent(1.0f, 3.0f), 33u);
  EXPECT_EQ(report::share_percent(2.0f, 3.0f), 67u);
  EXPECT_EQ(report::dialogue_percent(0, 1), 0u);
  EXPECT_EQ(report::dialogue_percent(1, 3), 33u);
  EXPECT_EQ(report::dialogue_percent(1, 2), 50u);
  EXPECT_EQ(report::dialogue_percent(1, 8), 13u);  // 12.5 rounds up
}

TEST(Report, EpisodeRanges) {
  using L = i18n::UiLang;
  struct Case {
    std::vector<std::uint64_t> numbers;
    L lang;
    std::string text;
  };
  // Neighbouring numbers are joined into a run, even a run of two, and a gap starts a new one: 1,
  // 2, 3 become 1–3, then 5 stands alone after a comma. No numbers give an empty text. Urdu
  // changes both the digits and the comma.
  const Case cases[] = {
      {{1, 2, 3, 5}, L::English, "1–3, 5"},
      {{4, 5, 7, 8, 9}, L::English, "4–5, 7–9"},
      {{6}, L::English, "6"},
      {{}, L::English, ""},
      {{1, 2, 3, 5}, L::Urdu, "۱–۳، ۵"},
  };
  for (const Case& c : cases) EXPECT_EQ(report::episode_ranges(c.lang, c.numbers), c.text);
}

serial::EpisodeRow episode_row(std::size_t position, std::vector<serial::EpisodeInfo::Cast> cast) {
  auto info = std::make_shared<serial::EpisodeInfo>();
  // The words are summed before the cast is moved into the info; after the move there would be
  // nothing left here to add up.
  for (const auto& c : cast) info->words += c.words;
  info->cast = std::move(cast);
  return {std::move(info), position, std::int64_t(position), position == 0};
}

TEST(Report, CastAcrossTheSerial) {
  Script open;
  open.profiles.push_back({"MAYA", "", {"MAYA JI"}, std::nullopt});
  // The totals come out equal, which puts the order by name to the test: MAYA has 40 + 5, SAMI 10
  // + 35 and ZARA 0 + 45.
  const std::vector<serial::EpisodeRow> rows = {
      episode_row(0, {{"MAYA", 40, 3}, {"SAMI", 10, 1}}),
      episode_row(1, {{"Maya ji", 5, 1}, {"ZARA", 0, 0}, {"SAMI", 35, 2}}),
      episode_row(2, {}),
      episode_row(3, {{"ZARA", 45, 4}}),
      episode_row(4, {}),
  };
  const auto cast = report::serial_cast(open, rows);
  // The second spelling is MAYA's through her profile; a silent appearance counts one; ties
  // go by name.
  const std::vector<report::SerialCast> expected = {
      {"MAYA", 45, {40, 5, 0, 0, 0}},
      {"SAMI", 45, {10, 35, 0, 0, 0}},
      {"ZARA", 45, {0, 1, 0, 45, 0}},
  };
  // Each list has one entry per episode, with 0 where the character is absent, so the two empty
  // episodes keep their places. ZARA's silent appearance shows as 1 in the second place but is not
  // added to her total, which stays 45 and not 46.
  EXPECT_EQ(cast, expected);
  // Without the profile the two spellings stay apart.
  EXPECT_EQ(report::serial_cast(Script{}, rows).size(), 4u);
}

TEST(ReportScreen, ASerialShowsItsEpisodesAndCastTables) {
  test::qt_app();  // the views measure text in the interface fonts
  auto b = test::boot_app();
  App& app = b->app;
  const auto find_text = [&](std::string_view text) { return test::shows(app.view(), text); };
  app.update(Message::toggle_report());
  EXPECT_FALSE(find_text("Cast across the serial"));
  test::open_serial(app, b->dir.path, 3);
  // The report was left open by the first toggle, so this one opens it again only if opening the
  // serial closed it. Were it still open, this would close it and the next assertion would fail.
  app.update(Message::toggle_report());
  ASSERT_TRUE(app.report_open);
  EXPECT_TRUE(find_text("Cast across the serial"));
  EXPECT_TRUE(find_text("Opens on"));
  EXPECT_TRUE(find_text("HOUSE 2"));
}

TEST(ReportScreen, OpensClosesAndLeavesForANote) {
  auto b = test::boot_app();
  App& app = b->app;
  Script s = test::feature_script(5);
  s.blocks[21].note = "Rewrite the ending.";  // the fourth heading
  test::install(app, s);
  // Sets up what opening the report has to change: another main view, a comparison on show and the
  // settings open.
  app.main_view = 0;
  app.compare = compare::Compare{};
  app.settings_open = true;

  app.update(Message::toggle_report());
  EXPECT_TRUE(app.report_open);
  EXPECT_FALSE(app.compare);
  EXPECT_FALSE(app.settings_open);
  EXPECT_EQ(app.main_view, 2);

  app.scroll_y = 300;
  const Task closed = app.update(Message::toggle_report());
  EXPECT_FALSE(app.report_open);
  EXPECT_TRUE(test::find_task<Task::Widget>(closed));
  // With the report already closed, close_report gives back no task, unlike the toggle above,
  // which returns a widget operation as it closes.
  EXPECT_TRUE(app.update(Message::close_report()).get<Task::None>());

  app.update(Message::toggle_report());
  app.update(Message::report_note(21));
  EXPECT_FALSE(app.report_open);
  // note_scene holds the index of the heading's block, 21, not the scene's place among the scenes.
  EXPECT_EQ(app.note_scene, 21u);
  EXPECT_EQ(app.note_area.text(), "Rewrite the ending.");
  // A block that is no heading opens nothing.
  app.note_scene.reset();
  // The flag is set by hand because the note before cleared it. The 21 left in note_scene is
  // cleared too, so the checks below speak for this message alone: the report still closes, but no
  // note opens.
  app.report_open = true;
  app.update(Message::report_note(22));
  EXPECT_FALSE(app.report_open);
  EXPECT_FALSE(app.note_scene);

  app.report_open = true;
  app.update(Message::report_go_to_scene(2));
  EXPECT_FALSE(app.report_open);
  // Opened again before the next message; otherwise the check after it would pass without the
  // message closing anything.
  app.report_open = true;
  app.update(Message::report_next_cue("SARA"));
  EXPECT_FALSE(app.report_open);
}

// The screen is kept while nothing it shows changes: a message that leaves it as it was builds
// none, and each thing it shows, once changed, builds it anew.
TEST(ReportScreen, IsBuiltAgainOnlyWhenWhatItShowsChanges) {
  test::qt_app();  // the views measure text in the interface fonts
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, test::feature_script(5));
  app.window_size = toolkit::Size{1366, 768};
  app.update(Message::toggle_report());
  // Asks for the screen as it now stands and returns its content. An equal result means the kept
  // content was handed back, a different one that it was built anew.
  const auto kept = [&] {
    return std::get<toolkit::ResponsiveData>(report::screen(app).props).content;
  };
  const auto first = kept();
  ASSERT_TRUE(first);
  app.update(Message::caret_blink());
  EXPECT_EQ(kept(), first) << "a tick";
  struct Change {
    const char* what;
    std::function<void(App&)> change;
  };
  // The changes pile up on one app, each made on top of those before it, so their order decides
  // the state each one starts from.
  const Change changes[] = {
      {"the window narrower",
       [](App& a) {
         a.window_size = toolkit::Size{1200, 768};
       }},
      {"scrolled down",
       [](App& a) {
         a.update(Message::screen_scrolled({.offset = {0, 300}}));
       }},
      {"in Urdu", [](App& a) { a.update(Message::set_ui_language(1)); }},
      {"a word more", [](App& a) { a.editor.replace_text(1, 0, 0, "Still "); }},
      {"a sprint", [](App& a) { a.update(Message::start_sprint(25)); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    // Taken afresh each round, so a change is compared with the screen just before it and not with
    // the first one.
    const auto before = kept();
    c.change(app);
    const auto after = kept();
    EXPECT_NE(after, before);
    // A screen built anew at every call would pass the check above; this second call, with nothing
    // changed between, is what catches it.
    EXPECT_EQ(kept(), after) << "then kept";
  }
}

TEST(ReportScreen, ExportsTheBreakdownThroughAFileBeside) {
  auto b = test::boot_app();
  App& app = b->app;
  Script s;
  s.blocks = {Block::make(K::SceneHeading, "INT. HOUSE, KITCHEN - DAY"),
              Block::make(K::Character, "ANNA"), Block::make(K::Dialogue, "Tea?"),
              Block::make(K::Character, "BEN"), Block::make(K::Dialogue, "Please.")};
  test::install(app, s);
  test::TempDir dir;
  const auto file = dir.path / "out.csv";
  // The file exists beforehand, so the export has to replace its contents and not only create it.
  test::write_file(file, "old contents");

  app.update(Message::export_breakdown_to(file));
  const std::string text = test::read_file(file);
  EXPECT_EQ(text, report::breakdown_csv(app));
  // The text starts with the UTF-8 byte order mark and its lines end in CR LF. Fields that hold a
  // comma, here the scene and the cast, are put in quotes. The length depends on the layout, so it
  // is taken from the breakdown and not written out.
  EXPECT_EQ(text,
            "\xEF\xBB\xBF#,Set,Scene,Time,Page,Length,Cast\r\n"
            "1,INT.,\"HOUSE, KITCHEN\",DAY,1," +
                vorlan_core::report::eighths_text(report::breakdown(app).lengths.at(0)) +
                ",\"ANNA, BEN\"\r\n");
  ASSERT_TRUE(app.toast_shown);
  EXPECT_EQ(app.toast_shown->message, "Exported out.csv");
  EXPECT_TRUE(app.toast_shown->ok);
  // Only out.csv may remain in the folder: a working file left beside it would make the count 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);

  // Urdu captions, Western digits in the lengths.
  app.update(Message::set_ui_language(1));
  app.update(Message::export_breakdown_to(file));
  EXPECT_TRUE(
      test::read_file(file).starts_with("\xEF\xBB\xBFنمبر,جگہ,منظر,وقت,صفحہ,طوالت,کردار\r\n"));
  // Back to English, since the failure notice below is compared word for word.
  app.update(Message::set_ui_language(0));

  // A folder that is gone: the failure notice with the system's reason, nothing written.
  app.toast_shown.reset();
  app.update(Message::export_breakdown_to(dir.path / "gone" / "out.csv"));
  ASSERT_TRUE(app.toast_shown);
  EXPECT_EQ(
      app.toast_shown->message,
      "Couldn’t save: “out.csv” — the folder to keep it in is not there; nothing was written. "
      "Check that the folder is writable and try again.");
  EXPECT_FALSE(app.toast_shown->ok);

  // A cancelled dialog shows nothing.
  app.toast_shown.reset();
  app.update(Message::export_breakdown_to(std::nullopt));
  EXPECT_FALSE(app.toast_shown);
  // None of the exports, failed or not, may mark the script as changed: its revision is still the
  // saved one.
  EXPECT_EQ(app.editor.revision, app.editor.saved_revision);
}

TEST(ReportScreen, TheExportDialogSuggestsAName) {
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, test::feature_script(2));
  const Task task = app.update(Message::export_breakdown());
  const auto* pick = task.get<Task::PickFile>();
  // The message opens no dialog itself but returns a task describing one. get gives null for a
  // task of another kind, so this must hold before the dialog is read.
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->dialog.suggested_name, app.document_name() + " - breakdown.csv");
  ASSERT_EQ(pick->dialog.filters.size(), 1u);
  EXPECT_EQ(pick->dialog.filters[0].name, "CSV");
}

// Makes one entry of the writing log. The day number is turned into the text form the log keeps,
// and the words written that day are finish less start.
vorlan_core::script::WritingDay day_of(std::int64_t day, std::uint32_t start,
                                       std::uint32_t finish) {
  vorlan_core::script::WritingDay d;
  d.day = vorlan_core::script::day_string(day);
  d.start = start;
  d.finish = finish;
  return d;
}

TEST(WritingCard, DaysFromTheLogAndAPinnedClock) {
  auto b = test::boot_app();
  App& app = b->app;
  Script s = test::feature_script(3);
  // Today comes from the app's own clock, so the entries and the chart agree on the day whenever
  // the test is run.
  const std::int64_t today = platform::local_day(app.clock.unix_seconds());
  const std::uint64_t words = s.word_count();
  // The chart has a bar for each of fourteen days, at 13 less the days gone by: 13 days ago is bar
  // 0, 3 days ago bar 10, yesterday bar 12 and today bar 13. Today's start needs a script of at
  // least 42 words, or the unsigned subtraction would wrap.
  s.writing = {day_of(today - 20, 0, 900),   // too old for the chart
               day_of(today - 13, 0, 120),   // the first bar
               day_of(today - 3, 400, 300),  // words lost count 0
               day_of(today - 1, 100, 600),
               day_of(today, std::uint32_t(words - 42), std::uint32_t(words))};
  test::install(app, s);
  EXPECT_EQ(writing::today_number(app), today);
  EXPECT_EQ(writing::written_today(app), 42);
  const auto days = report::fortnight(app);
  EXPECT_EQ(days[0], 120u);
  EXPECT_EQ(days[10], 0u);
  EXPECT_EQ(days[12], 500u);
  EXPECT_EQ(days[13], 42u);

  // Fewer words than at the day's start: nothing written today.
  app.editor.script.writing.back().start = std::uint32_t(words + 10);
  // Today's figure keeps its sign, words less a start of words + 10, while the chart's bar stops
  // at 0.
  EXPECT_EQ(writing::written_today(app), -10);
  EXPECT_EQ(report::fortnight(app)[13], 0u);
  // No entry for today.
  app.editor.script.writing.pop_back();
  // Without an entry there is no start to measure from, and the result is 0, not the script's
  // whole word count.
  EXPECT_EQ(writing::written_today(app), 0);
}

// Home and End take the report and the comparison to their start and end, as Page Up and Page
// Down step through them.
TEST(Report, HomeAndEndReachTheStartAndEndOfTheReportAndTheComparison) {
  auto booted = test::boot_app();
  App& app = booted->app;
  test::install(app, test::feature_script(6));
  // Gives the id and the vertical offset of the scroll a task asks for, or nothing when the task
  // holds no widget operation, another kind of operation, or a scroll with no vertical target.
  const auto scrolled_to = [](const Task& task) -> std::optional<std::pair<std::string, float>> {
    const auto* widget = test::find_task<Task::Widget>(task);
    if (!widget) return std::nullopt;
    const auto* to = std::get_if<toolkit::op::ScrollTo>(&widget->op);
    if (!to || !to->y) return std::nullopt;
    return std::pair{to->id, *to->y};
  };
  // One app serves both rounds, the report first; the second round closes it before the comparison
  // is put up, so that the keys reach the comparison.
  for (const bool comparison : {false, true}) {
    SCOPED_TRACE(comparison ? "comparison" : "report");
    if (comparison) {
      (void)app.update(Message::close_report());
      app.compare =
          compare::Compare::make(1, "Draft", 0, test::feature_script(5), app.editor.script.blocks);
    } else {
      (void)app.update(Message::toggle_report());
      ASSERT_TRUE(app.report_open);
    }
    const std::string id = comparison ? "compare" : "report";
    const auto end = scrolled_to(app.update(test::named(toolkit::NamedKey::End)));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->first, id);
    // End asks for an offset far beyond the content's length instead of a measured height, so only
    // a lower bound is checked.
    EXPECT_GT(end->second, 1e6f);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(scrolled_to(app.update(test::named(toolkit::NamedKey::Home))), (std::pair{id, 0.0f}));
  }
}

}  // namespace
}  // namespace vorlan
