// The scene note, comments, character profile, alternates, title options and keywords popovers
// drawn in the whole window: empty and filled, in English and Urdu, dark and light, each card
// drawn whole with the script's words it was opened for, its layout checked. Screenshots go to
// screens/.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>

#include <toolkit/layout_check.hpp>

#include "../interface/ui_support.hpp"
#include "../support/window_shot.hpp"
#include "annotation_support.hpp"
#include "interface/face_check.hpp"
#include "interface/theme/theme.hpp"

namespace vorlan {
namespace {

// Renders the annotation popovers in a window of this size and checks the result by its pixels and
// its draw report. Each row of kShots says how to open one card and what to expect of it.
// draw_shots picks the rows by name and draws each in both languages and both appearances, with a
// newly booted app each time: it installs a script, opens the card, renders, saves the picture and
// then measures it. A separate test puts an overlong profile in a small window.
constexpr int kWidth = 1360, kHeight = 880;

// Gives each popover something to show. The two extra blocks are appended, so blocks 0 to 7 of the
// two scenes keep the indexes that kShots opens. The script is built first and installed at the
// end, replacing whatever the app had open.
void fill_script(App& app) {
  auto s = test::two_scenes();
  s.blocks[0].note = "Shoot at dawn; the kitchen light is cold.";
  s.blocks[0].story_day = 2;
  s.blocks[1].comments = {
      {.quote = "Rain",
       .text = "Too wet for the opening? The whole scene leans on the weather; perhaps start "
               "inside, with the letters already on the table, and let the rain come later.",
       .day = "2027-01-14"},
      {.text = "Keep it.", .day = "2027-01-15", .resolved = true}};
  s.blocks[3].comments = {{.quote = "", .text = "Softer here.", .day = "2027-01-15"}};
  s.blocks[3].alternates = {
      {"It never stops, not for the train, not for the letters, not for anyone who waits.", {}},
      {"Still raining.", {}}};
  // Puts the line's own text between the two alternates: "It never stops…", "It will not stop.",
  // "Still raining."
  s.blocks[3].alternate_at = 1;
  s.profiles = {{.name = "SARA", .note = "Thirty, a pilot.", .also = {"سارہ"}}};
  // The profile's second name is the Urdu cue added just below, so the two spellings of one
  // character both occur in the script.
  s.blocks.push_back(test::Block::make(vorlan_core::element::ElementKind::Character, "سارہ"));
  s.blocks.push_back(test::Block::make(vorlan_core::element::ElementKind::Dialogue, "ہاں۔"));
  s.title_page.fields = {vorlan_core::script::TitleField::make("Title", "Rain Song")};
  s.vocabulary.set(false, vorlan_core::lang::Keyword::Day, "MORNING");
  test::install(app, std::move(s));
}

struct Shot {
  // Also the text that draw_shots matches its prefix against, and the start of the picture's file
  // name.
  const char* name;
  bool filled;
  float width;       // of the card
  bool beside_rail;  // the card stands on the rail's side
  // A plain function pointer, so the lambdas in the table can't capture anything. It is called
  // once the script is installed, since most of them name a block or a character in it.
  void (*open)(App&);
  // Words of the script the card must draw as a label (a note's own text is in a text area,
  // which draws it itself).
  const char* shows = nullptr;
};

// Alternates have a filled row alone, because a line without any gets a notice and no card. Rows
// that leave out the last value skip the check for drawn words.
const Shot kShots[] = {
    {"note", false, 380, false, [](App& a) { (void)a.update(Message::open_scene_note(4)); }},
    {"note", true, 380, false, [](App& a) { (void)a.update(Message::open_scene_note(0)); },
     "INT. KITCHEN - DAY"},
    {"comments", false, 380, false, [](App& a) { (void)a.update(Message::open_comments(1)); }},
    {"comments", true, 380, false,
     [](App& a) {
       // Selects "It will", the first seven characters of the speech, before the comment is added.
       // Resolved comments are switched on as well, so the card is drawn with its list, its hidden
       // entry and a text being written.
       a.editor.set_selection(3, 0, 3, 7);
       (void)a.update(Message::add_comment());
       (void)a.update(Message::show_resolved(true));
       (void)a.update(Message::comment_edit(test::paste("Slower, maybe.")));
     },
     "Too wet for the opening?"},
    {"profile", false, 380, true, [](App& a) { (void)a.update(Message::open_profile("AHMED")); },
     "AHMED"},
    {"profile", true, 380, true, [](App& a) { (void)a.update(Message::open_profile("SARA")); },
     "سارہ"},
    {"alternates", true, 380, false, [](App& a) { (void)a.update(Message::open_alternates(3)); },
     "Still raining."},
    {"title-options", false, 420, false, [](App& a) { a.title_options_open = true; }},
    {"title-options", true, 420, false,
     [](App& a) {
       (void)a.update(Message::show_title_field({2, true}));
       (void)a.update(Message::set_title_style({18, 1}));
     }},
    {"keywords", false, 420, false, [](App& a) { (void)a.update(Message::open_keywords()); }},
    {"keywords", true, 420, false, [](App& a) { (void)a.update(Message::open_keywords()); },
     "MORNING"},
};

void draw_shots(std::string_view prefix) {
  test::qt_app();
  // Indexed by the appearance number, where 1 is light and 2 is dark; the empty entry fills place
  // 0.
  const char* looks[] = {"", "light", "dark"};
  for (const auto& shot : kShots) {
    // A prefix must fit the rows of one card only, or a test would draw another's pictures too.
    if (!std::string_view(shot.name).starts_with(prefix)) continue;
    for (const auto& [urdu, appearance] :
         {std::pair{false, std::uint8_t(2)}, std::pair{true, std::uint8_t(1)},
          std::pair{false, std::uint8_t(1)}, std::pair{true, std::uint8_t(2)}}) {
      // A new app for each picture, so that no open card, half-written comment or language is
      // carried over from the one before.
      auto b = test::boot_app();
      App& app = b->app;
      app.new_script_open = false;
      app.window_size = toolkit::Size{float(kWidth), float(kHeight)};
      app.viewport_height = kHeight - 44;
      (void)app.update(Message::set_ui_language(urdu ? 1 : 0));
      app.appearance = appearance;
      if (shot.filled)
        fill_script(app);
      else
        test::install(app, test::two_scenes());
      // Has to follow the install, as the messages refer to blocks of the script just put in.
      shot.open(app);
      const std::string name = std::string(shot.name) + (shot.filled ? "-filled" : "-empty") +
                               (urdu ? "-ur-" : "-en-") + looks[appearance];
      SCOPED_TRACE(name);
      toolkit::UserInterface ui(test::text_defaults());
      ui.resize({float(kWidth), float(kHeight)});
      ui.rebuild(app.view());
      // Must be switched on before the render, since the report read below is gathered while
      // drawing.
      ui.report_draws(true);
      const QImage image = test::to_qimage(ui.render(app.theme()));
      test::save_screen(image, name);
      const auto& report = ui.draw_report();
      // Faults are added without ending the test, so the pixel checks and the other looks still
      // run.
      for (const auto& fault : toolkit::check_layout(report, ui::face_check()))
        ADD_FAILURE() << "layout: " << toolkit::describe(fault);
      if (shot.shows) {
        // Finding the words isn't enough: their ink must have some width, so a label that was laid
        // out but left no mark doesn't pass.
        const bool drawn = std::ranges::any_of(report.texts, [&](const toolkit::TextReport& t) {
          return t.text.find(shot.shows) != std::string::npos && t.ink.width > 0;
        });
        EXPECT_TRUE(drawn) << "the card shows \"" << shot.shows << "\"";
      }

      const QColor surface = test::qcolor(theme::p().surface);
      const int w = int(shot.width);
      // The gap between the window's edge and the card: 12 at the end side, or the rail's width
      // and 13 more when the card stands beside the rail.
      const int side = shot.beside_rail ? int(app.rail_width) + 13 : 12;
      // The end side is the right in English; the rail's side the left.
      const bool right = shot.beside_rail ? urdu : !urdu;
      // For a 380 card at the end side in English this is 1360 - 12 - 380 = 968; in Urdu the card
      // is mirrored and starts at 12.
      const int x0 = right ? kWidth - side - w : side;
      // A point 8 in from the card's edge, outside the band from 18 inwards that is measured for
      // ink below, so it should show the bare surface colour.
      EXPECT_TRUE(test::near(image.pixelColor(x0 + 8, 52 + 40), surface)) << "the card";
      // The measured band leaves 18 free at either side, so the card's border adds nothing to the
      // count.
      EXPECT_GT(test::ink(image, x0 + 18, 52 + 10, w - 36, 34, surface), 40) << "the title";
      EXPECT_GT(test::ink(image, x0 + 18, 52 + 60, w - 36, 300, surface), 400) << "the content";
    }
  }
}

TEST(AnnotationScreens, SceneNote) {
  draw_shots("note");
}
TEST(AnnotationScreens, Comments) {
  draw_shots("comments");
}
TEST(AnnotationScreens, Profile) {
  draw_shots("profile");
}
// A long profile in a small window: the card keeps inside the window, its memo scrolling.
TEST(AnnotationScreens, ProfileInASmallWindow) {
  test::qt_app();
  for (const bool urdu : {false, true}) {
    SCOPED_TRACE(urdu ? "ur" : "en");
    auto b = test::boot_app();
    App& app = b->app;
    app.new_script_open = false;
    app.window_size = toolkit::Size{880, 560};
    app.viewport_height = 560 - 44;
    (void)app.update(Message::set_ui_language(urdu ? 1 : 0));
    fill_script(app);
    std::string note;
    for (int i = 0; i < 12; ++i) note += "Thirty, a pilot who flies the night mail north.\n";
    // Written straight into the installed script, after fill_script has set its short note and
    // before the card opens, so the card starts out with the long one.
    app.editor.script.profiles[0].note = note;
    (void)app.update(Message::open_profile("SARA"));
    const QImage image = test::window_shot(app, 880, 560);
    test::save_screen(image, std::string("profile-small-window-") + (urdu ? "ur" : "en"));
    // The card's foot stands clear of the window's.
    const QColor surface = test::qcolor(theme::p().surface);
    // A column that crosses the card, at 490 from the left in English and mirrored to 390 in Urdu.
    const int x = urdu ? 880 - 490 : 490;
    EXPECT_TRUE(test::near(image.pixelColor(x, 300), surface)) << "the card";
    // Row 546 is 14 above the window's bottom edge. If the card grew with its memo, its surface
    // would be found here.
    EXPECT_FALSE(test::near(image.pixelColor(x, 546), surface)) << "below the card";
  }
}

TEST(AnnotationScreens, Alternates) {
  draw_shots("alternates");
}
TEST(AnnotationScreens, TitleOptions) {
  draw_shots("title-options");
}
TEST(AnnotationScreens, Keywords) {
  draw_shots("keywords");
}

}  // namespace
}  // namespace vorlan
