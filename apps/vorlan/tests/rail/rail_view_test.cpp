// What the rail shows, short of drawing it: the lists and counts derived each frame (the typing
// block rule), the scene rows' texts, the character figures and the progress line.
#include <gtest/gtest.h>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "../support/real_content.hpp"
#include "interface/face_check.hpp"
#include "rail/rail_parts.hpp"
#include "rail_support.hpp"

namespace vorlan {
namespace {

using test::ElementKind;
using vorlan_core::stats::CharacterStats;

TEST(RailFigures, SharesAreRoundedHalfUp) {
  const struct {
    std::uint64_t words, total, percent;
  } cases[] = {{1, 3, 33}, {2, 3, 67}, {7, 7, 100}, {0, 0, 0}, {1, 200, 1}, {1, 201, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(view::speech_percent(c.words, c.total), c.percent) << c.words << "/" << c.total;
}

TEST(RailFigures, NameLinesGrowForArabicScriptAndNotesShowTheirFirstLine) {
  std::vector<CharacterStats> list(2);
  list[0].name = "NADIA";
  list[1].name = "OMAR";
  EXPECT_EQ(view::name_line_height(list), 18.0f);
  list[1].aliases = {"عمر"};
  EXPECT_EQ(view::name_line_height(list), 30.0f);

  EXPECT_EQ(view::first_note_line("\r\n  \nLoves rain.\r\nSecond"), "Loves rain.");
  EXPECT_EQ(view::first_note_line(" \n\t\n"), "");
  EXPECT_EQ(view::first_note_line("one"), "one");
}

TEST(RailLists, TheCueBeingTypedIsListedOnceTheCaretLeavesIt) {
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, test::script_of({{ElementKind::SceneHeading, "INT. HOUSE - DAY"},
                                      {ElementKind::Character, "OMAR"},
                                      {ElementKind::Dialogue, "Hello."},
                                      {ElementKind::Character, "NADIA"}}));
  const auto names = [&] {
    std::vector<std::string> out;
    const auto frame = view::rail_frame(app);  // holds the list it may have made
    for (const auto& c : *frame.characters) out.push_back(c.name);
    return out;
  };
  app.editor.set_focus(3, 5, false);
  EXPECT_EQ(names(), (std::vector<std::string>{"OMAR"}));
  app.editor.set_focus(3, 2, false);
  EXPECT_EQ(names(), (std::vector<std::string>{"OMAR", "NADIA"})) << "caret inside the block";
  app.editor.set_selection(3, 0, 3, 5);
  EXPECT_EQ(names().size(), 2u) << "a selection drops nothing";
  // At the end of another cue block, that one gives way instead.
  app.editor.set_focus(1, 4, false);
  EXPECT_EQ(names(), (std::vector<std::string>{"NADIA"}));
  // The shared list is handed on when nothing drops.
  app.editor.set_focus(0, 0, false);
  EXPECT_EQ(view::rail_frame(app).characters.get(), app.editor.characters().get());
}

TEST(RailLists, AnEmptyHeadingIsABlankScript) {
  auto b = test::boot_app();
  test::install(b->app, test::script_of({{ElementKind::SceneHeading, ""}}));
  const auto frame = view::rail_frame(b->app);
  EXPECT_TRUE(frame.blank);
  EXPECT_EQ(frame.scenes.size(), 1u);
}

TEST(RailRows, TitleMetaAndLength) {
  auto b = test::boot_app();
  App& app = b->app;
  auto script = test::script_of({{ElementKind::SceneHeading, "INT. HOUSE – DAY"},
                                 {ElementKind::Centered, "Episode one"},
                                 {ElementKind::SceneHeading, ""},
                                 {ElementKind::SceneHeading, ""}});
  script.blocks[0].story_day = 3;
  test::install(app, std::move(script));
  const auto frame = view::rail_frame(app);
  const std::vector<float> lengths{1.375f, 0.125f, 0.125f};
  const auto t = view::scene_row_text(app, frame, 0, lengths[0]);
  EXPECT_EQ(t.title, "HOUSE");
  EXPECT_FALSE(t.borrowed);
  EXPECT_EQ(t.meta, "Day 3  ·  INT.  ·  DAY");
  EXPECT_EQ(t.eighths, "1\u20023/8");

  const auto borrowed = view::scene_row_text(app, frame, 1, lengths[1]);
  EXPECT_EQ(borrowed.title, "EPISODE ONE");
  EXPECT_TRUE(borrowed.borrowed);
  const auto placeholder = view::scene_row_text(app, frame, 2, lengths[2]);
  EXPECT_EQ(placeholder.title, "Scene without a heading");
  EXPECT_TRUE(placeholder.borrowed);

  // An Urdu heading keeps its length's order inside a right-to-left line.
  test::install(app, test::script_of({{ElementKind::SceneHeading, "اندر۔ گھر۔ دن"}}));
  const auto urdu = view::scene_row_text(app, view::rail_frame(app), 0, {2.375f});
  EXPECT_TRUE(urdu.heading_rtl);
  EXPECT_EQ(urdu.separator, "، ");
  EXPECT_TRUE(urdu.eighths.starts_with("\u2066"));
  EXPECT_EQ(urdu.eighths.find(' '), std::string::npos);

  // Under the Urdu interface a Latin heading's pieces are isolated in a right-to-left
  // line, so that they follow from the right and "INT." keeps its stop at its end. The whole
  // line, the day and the length in Urdu digits too, takes the heading's one separator.
  auto latin_script = test::script_of({{ElementKind::SceneHeading, "INT. HOUSE – NIGHT"}});
  latin_script.blocks[0].story_day = 2;
  test::install(app, std::move(latin_script));
  app.ui_language = i18n::UiLang::Urdu;
  const auto latin = view::scene_row_text(app, view::rail_frame(app), 0, {0.25f});
  EXPECT_FALSE(latin.heading_rtl);
  EXPECT_TRUE(latin.meta.ends_with("۲  ·  \u2068INT.\u2069  ·  \u2068NIGHT\u2069")) << latin.meta;
  EXPECT_NE(latin.meta.find("۲"), std::string::npos) << latin.meta;
  EXPECT_EQ(latin.separator, "  ·  ");
}

// The Urdu feature-length script the screen tests draw: headings the grammar reads, so that
// its rows show their places, with the time and the length on the second line, and the rail
// lists its places.
TEST(RailRows, TheUrduFeatureScriptShowsPlacesAndMeta) {
  auto b = test::boot_app();
  App& app = b->app;
  app.ui_language = i18n::UiLang::Urdu;
  test::install(app, test::feature_length_script(true));
  const auto frame = view::rail_frame(app);
  ASSERT_GE(frame.scenes.size(), 4u);
  const char* const places[] = {"بلوم ہاؤس کا بڑا خواب گاہ", "کلفٹن کا ساحل"};
  const char* const times[] = {"رات", "دن"};
  for (std::size_t i = 0; i < 2; ++i) {
    const auto t = view::scene_row_text(app, frame, i, 0.5f);
    EXPECT_EQ(t.title, places[i]);
    EXPECT_TRUE(t.heading_rtl);
    EXPECT_NE(t.meta.find(times[i]), std::string::npos) << t.meta;
    EXPECT_EQ(t.separator, "، ");
  }
  ASSERT_TRUE(frame.places);
  EXPECT_EQ(frame.places->size(), 4u);
}

TEST(RailProgress, InfoLineOfPagesWordsAndRunningTime) {
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, test::lettered_scenes(3));
  app.editor.set_focus(0, 0, false);
  const std::string plain = view::progress_line(app);
  EXPECT_TRUE(plain.starts_with("Page 1 of 1   ·   ")) << plain;
  EXPECT_TRUE(plain.ends_with("   ·   ≈ 1 min")) << plain;

  app.editor.set_selection(1, 0, 1, 3);
  EXPECT_EQ(view::progress_line(app).find("min"), std::string::npos) << "a selection drops it";

  app.editor.set_focus(0, 0, false);
  app.sprint = Sprint{app.editor.word_count() - 2, app.clock.now() + std::chrono::seconds(65)};
  const std::string sprint = view::progress_line(app);
  EXPECT_NE(sprint.find("1:05"), std::string::npos) << sprint;
  EXPECT_NE(sprint.find("1  ·  "), std::string::npos) << "narrow separator: " << sprint;
  EXPECT_EQ(sprint.find("min"), std::string::npos);

  app.sprint.reset();
  app.daily_goal = 500;
  const std::string goal = view::progress_line(app);
  EXPECT_EQ(goal.find("min"), std::string::npos) << goal;
  EXPECT_NE(goal.find("500"), std::string::npos) << goal;
}

// A feature-length script open in an interface of its language, the caret at its start.
std::unique_ptr<test::Booted> feature_in(bool urdu) {
  auto b = test::boot_app();
  b->app.ui_language = urdu ? i18n::UiLang::Urdu : i18n::UiLang::English;
  test::install(b->app, test::feature_length_script(urdu));
  b->app.editor.set_focus(0, 0, false);
  return b;
}

// The progress block drawn at the rail's width.
toolkit::DrawReport drawn_progress(const App& app) {
  toolkit::UserInterface ui(test::text_defaults());
  ui.resize({app.rail_width, 120});
  ui.rebuild(view::progress_block(app));
  ui.report_draws(true);
  (void)ui.render(app.theme());
  return ui.draw_report();
}

// A feature-length script's footer at the rail's default width, in either language: the
// running time shows, nothing is cut.
TEST(RailProgress, ALongScriptKeepsItsRunningTimeAtTheDefaultWidth) {
  test::qt_app();
  for (const bool urdu : {false, true}) {
    SCOPED_TRACE(urdu ? "Urdu" : "English");
    auto b = feature_in(urdu);
    App& app = b->app;
    const toolkit::DrawReport drawn = drawn_progress(app);
    std::string footer;
    for (const auto& t : drawn.texts)
      if (t.text.find("\u2248") != std::string::npos) footer = t.text;
    EXPECT_FALSE(footer.empty()) << view::progress_line(app);
    EXPECT_EQ(footer.find("\u2026"), std::string::npos) << footer;
    for (const auto& fault : toolkit::check_layout(drawn, ui::face_check()))
      ADD_FAILURE() << toolkit::describe(fault);
  }
}

// The footer of a feature-length script at every rail width in either language: once the
// running time shows it shows at every wider rail (the Urdu footer dropped it at 284 px with
// room to spare); it is never cut, and a cut line never ends in a separator.
TEST(RailProgress, TheRunningTimeShowsWheneverItFits) {
  test::qt_app();
  for (const bool urdu : {false, true}) {
    SCOPED_TRACE(urdu ? "Urdu" : "English");
    auto b = feature_in(urdu);
    App& app = b->app;
    std::optional<float> shown_from;
    for (float width = 232; width <= 440; width += 2) {
      SCOPED_TRACE(width);
      app.rail_width = width;
      std::string footer;
      for (const auto& t : drawn_progress(app).texts)
        if (t.text.find(urdu ? "\u0635\u0641\u062D\u06C1" : "Page") != std::string::npos)
          footer = t.text;
      ASSERT_FALSE(footer.empty());
      const bool timed = footer.find("\u2248") != std::string::npos;
      if (timed) {
        EXPECT_EQ(footer.find("\u2026"), std::string::npos) << footer;
        if (!shown_from) shown_from = width;
      } else {
        EXPECT_FALSE(shown_from) << "dropped again on a wider rail: " << footer;
      }
      for (const char* dangling : {"\u00B7\u2026", "|\u2026", "\u00B7 \u2026", "| \u2026"})
        EXPECT_EQ(footer.find(dangling), std::string::npos) << footer;
    }
    ASSERT_TRUE(shown_from);
    if (urdu) {
      EXPECT_LE(*shown_from, 284.0f);
    }
  }
}

}  // namespace
}  // namespace vorlan
