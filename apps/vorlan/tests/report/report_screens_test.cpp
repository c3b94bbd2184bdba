// The report and the comparison screens drawn in the whole window, English and Urdu, light and
// dark. Screenshots go to screens/.
#include <gtest/gtest.h>

#include <QImage>

#include <vorlan_core/script.hpp>

#include "../interface/ui_support.hpp"
#include "../page/page_fixtures.hpp"
#include "../page/page_input_support.hpp"
#include "../serial/serial_support.hpp"
#include "../support/app_support.hpp"
#include "../support/window_shot.hpp"
#include "compare/compare_screen.hpp"
#include "interface/theme/theme.hpp"
#include "platform/local_time.hpp"

namespace vorlan {
namespace {

using vorlan_core::script::Block;
using vorlan_core::script::Script;
using K = vorlan_core::element::ElementKind;

// The same width sizes the app window in boot and the shot in render, so the pixel rectangles the
// tests measure are in window coordinates.
constexpr int kWidth = 1360;
// English content starts at x = 290 and runs to the right edge, while Urdu content starts at x = 0
// and stops 290 short of it. Either way it is 1360 - 290 = 1070 wide.
constexpr int kRail = 290;  // the rail, at the start side

// Pass the height given to boot, so that the shot and the app's window size agree.
QImage render(const App& app, int height) {
  return test::window_shot(app, kWidth, height);
}

// A short script with every kind of scene, a note, a profile and a fortnight of writing.
Script report_script(bool urdu, std::int64_t today) {
  Script s = urdu ? test::urdu_drama(4) : test::feature_script(4);
  if (urdu) {
    s.blocks[0].text = "بیرونی۔ چھت۔ دن";
  } else {
    s.blocks[0].text = "EXT. ROOFTOP - DAY";
    s.blocks.push_back(Block::make(K::SceneHeading, "I/E. TAXI - DUSK"));
    s.blocks.push_back(Block::make(K::Action, "The meter ticks."));
  }
  // The fixture must supply at least eight blocks, as this index is not checked.
  s.blocks[7].note =
      urdu ? "اس منظر کا انجام دوبارہ لکھنا ہے۔" : "Rewrite the ending of this scene.";
  vorlan_core::script::Profile profile;
  profile.name = urdu ? "آصف" : "ASIF";
  profile.note = urdu ? "\nڈاک خانے کا کلرک" : "\nThe night clerk, forty.";
  s.profiles.push_back(profile);
  // Counted after the edits above, so that the last writing day can finish on the script's own
  // total.
  const std::uint64_t words = s.word_count();
  for (int i = 0; i < 14; ++i) {
    vorlan_core::script::WritingDay d;
    d.day = vorlan_core::script::day_string(today - 13 + i);
    // Varies the days without randomness: day 0 gives 0, day 5 gives 685, and day 6 wraps to 822 %
    // 700 = 122.
    const std::uint32_t wrote = std::uint32_t((i * 137) % 700);
    // Today (i == 13) finishes at the script's word count and starts 180 below it. The script
    // needs at least 180 words, or the unsigned subtraction wraps.
    d.start = i == 13 ? std::uint32_t(words - 180) : 1000;
    d.finish = i == 13 ? std::uint32_t(words) : 1000 + wrote;
    // The main hour cycles through 8, 9, 10 and 11, and a third as many words also go to hour 22.
    d.hours[std::size_t(8 + i % 4)] = wrote;
    d.hours[22] = wrote / 3;
    s.writing.push_back(d);
  }
  return s;
}

struct Look {
  bool urdu;
  std::uint8_t appearance;  // 1 light, 2 dark
};
// The order matters: the blank-script test picks entries 0 and 3 by index to cover both languages
// and both appearances in two passes.
constexpr Look kLooks[] = {{false, 1}, {false, 2}, {true, 1}, {true, 2}};

// Serves as screenshot name and failure trace; "report" with the last look gives "report-ur-dark".
std::string name_of(const char* what, const Look& look) {
  return std::string(what) + (look.urdu ? "-ur-" : "-en-") +
         (look.appearance == 1 ? "light" : "dark");
}

// The returned object owns the app, so callers keep it in a local for as long as they use the App
// reference taken from it.
std::unique_ptr<test::Booted> boot(const Look& look, int height) {
  auto b = test::boot_app();
  App& app = b->app;
  app.new_script_open = false;
  app.window_size = toolkit::Size{float(kWidth), float(height)};
  app.viewport_height = float(height) - 44;
  app.update(Message::set_ui_language(look.urdu ? 1 : 0));
  app.appearance = look.appearance;
  return b;
}

TEST(ReportScreens, FiguresCardsAndTables) {
  test::qt_app();
  constexpr int kHeight = 2300;
  for (const Look& look : kLooks) {
    const std::string name = name_of("report", look);
    SCOPED_TRACE(name);
    auto b = boot(look, kHeight);
    App& app = b->app;
    // The day comes from the app's own clock, so the fortnight ends on the day that clock calls
    // today.
    test::install(app, report_script(look.urdu, platform::local_day(app.clock.unix_seconds())));
    app.daily_goal = 500;
    app.update(Message::toggle_report());
    const QImage image = render(app, kHeight);
    test::save_screen(image, name);

    // The palette call takes no look, so the colours are read again on every pass, after that look
    // has been drawn.
    const QColor background = test::qcolor(theme::p().background);
    const QColor tile = test::qcolor(theme::p().surface);
    EXPECT_TRUE(test::near(image.pixelColor(kWidth / 2, kHeight - 4), background));
    // The head, the six figures, the writing card and the tables below them all carry ink.
    EXPECT_GT(test::ink(image, 0, 0, kWidth, 100, background), 300) << "the head";
    // The row of figure cards, which Urdu captions make taller.
    EXPECT_GT(test::ink(image, 0, 100, kWidth, 170, background), 2000) << "the figures";
    // Skips the rail on whichever side it stands and measures rows 700 to 1900.
    EXPECT_GT(test::ink(image, look.urdu ? 0 : kRail, 700, kWidth - kRail, 1200, background), 5000)
        << "the tables";
    (void)tile;
  }
}

TEST(ReportScreens, ABlankScriptShowsOnlyFiguresAndTheWritingCard) {
  test::qt_app();
  constexpr int kHeight = 880;
  for (const Look& look : {kLooks[0], kLooks[3]}) {
    auto b = boot(look, kHeight);
    App& app = b->app;
    Script blank;
    // Blank here means one scene heading without text, not an empty block list.
    blank.blocks = {Block::make(K::SceneHeading, "")};
    test::install(app, blank);
    app.update(Message::toggle_report());
    const QImage image = render(app, kHeight);
    test::save_screen(image, name_of("report-blank", look));
    const QColor background = test::qcolor(theme::p().background);
    // The row of figure cards, which Urdu captions make taller.
    EXPECT_GT(test::ink(image, 0, 100, kWidth, 170, background), 2000) << "the figures";
    // Rows 620 to 880 reach the bottom edge and must hold no ink at all, so a writing card that
    // grew past row 620 would fail here too.
    EXPECT_EQ(test::ink(image, look.urdu ? 0 : kRail, 620, kWidth - kRail, 260, background), 0)
        << "no tables";
  }
}

TEST(ReportScreens, ASerialsEpisodesAndCastAcrossIt) {
  test::qt_app();
  constexpr int kHeight = 1500;
  for (const Look& look : kLooks) {
    const std::string name = name_of("report-serial", look);
    SCOPED_TRACE(name);
    auto b = boot(look, kHeight);
    App& app = b->app;
    test::open_serial(app, b->dir.path, 5);
    // Set again after the serial opens, so the report is drawn in the look's language whatever
    // opening did to the choice made in boot.
    app.update(Message::set_ui_language(look.urdu ? 1 : 0));
    app.update(Message::toggle_report());
    // A failure here leaves the whole test, so the remaining looks are not drawn.
    ASSERT_TRUE(app.report_open);
    const QImage image = render(app, kHeight);
    test::save_screen(image, name);
    const QColor background = test::qcolor(theme::p().background);
    // Below the figures and the writing card: the episodes and the serial's cast.
    EXPECT_GT(test::ink(image, look.urdu ? 0 : kRail, 560, kWidth - kRail, 500, background), 4000)
        << "the serial's tables";
  }
}

TEST(CompareScreens, ChangesAndTheEmptyState) {
  test::qt_app();
  constexpr int kHeight = 880;
  for (const Look& look : kLooks) {
    const std::string name = name_of("compare", look);
    SCOPED_TRACE(name);
    auto b = boot(look, kHeight);
    App& app = b->app;
    const Script old = look.urdu ? test::urdu_drama(3) : test::feature_script(3);
    // The edits below go to a copy, since the untouched draft is needed as the older side of the
    // comparison.
    Script now = old;
    now.blocks[1].text = look.urdu ? "ٹین کی چھت پر تیز بارش برس رہی ہے۔"
                                   : "Rain drums on the tin roof. The shelves sag under letters.";
    now.blocks.erase(now.blocks.begin() + 5);
    // Position 9 is counted after the removal above, so the new block lands before the one that
    // was at index 10 in the old draft.
    now.blocks.insert(now.blocks.begin() + 9,
                      Block::make(K::Action, look.urdu ? "دروازہ کھلتا ہے۔" : "The door opens."));
    now.blocks[0].text += look.urdu ? "" : " (LATER)";
    test::install(app, now);
    // Install comes first because the newer side is read from the editor's blocks. Setting this
    // field directly is all the test does to bring up the comparison.
    app.compare = compare::Compare::make(3, look.urdu ? "پہلا مسودہ" : "First draft", 0, old,
                                         app.editor.script.blocks);
    const QImage image = render(app, kHeight);
    test::save_screen(image, name);
    const QColor background = test::qcolor(theme::p().background);
    EXPECT_GT(test::ink(image, 0, 0, kWidth, 100, background), 300) << "the head";
    // Both columns of the content area (the rail stands at the start side) hold cells.
    const int x0 = look.urdu ? 0 : kRail;
    // Each column is 1070 / 2 = 535 wide. The checks trim 20 from both sides, so in English they
    // cover x 310 to 805 and 845 to 1340, clear of the rail and the middle.
    const int half = (kWidth - kRail) / 2;
    EXPECT_GT(test::ink(image, x0 + 20, 160, half - 40, 300, background), 600) << "first column";
    EXPECT_GT(test::ink(image, x0 + half + 20, 160, half - 40, 300, background), 600)
        << "second column";

    // The installed script is compared with itself, so there is no change to list and the empty
    // state must appear.
    app.compare = compare::Compare::make(3, "Same", 0, now, app.editor.script.blocks);
    const QImage empty = render(app, kHeight);
    test::save_screen(empty, name_of("compare-none", look));
    // A 400 by 120 box around the middle of the content area, not of the window: in English it is
    // centred on x = 290 + 535 = 825.
    EXPECT_GT(test::ink(empty, x0 + half - 200, kHeight / 2 - 60, 400, 120, background), 40)
        << "the empty state, centred in the content area";
  }
}

}  // namespace
}  // namespace vorlan
