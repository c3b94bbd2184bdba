// The start screen and the board drawn offscreen in English and Urdu, dark and light: the start
// screen empty and with cards, the board of a feature and of an Urdu drama, and the overview of
// every episode of a serial. Screenshots go to screens/.
#include <gtest/gtest.h>

#include <QImage>

#include <vorlan_store/image.hpp>

#include "../interface/ui_support.hpp"
#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "../support/window_shot.hpp"
#include "board/board_screen.hpp"
#include "home/home_screen.hpp"
#include "interface/theme/theme.hpp"

namespace vorlan {
namespace {

using vorlan_core::element::ElementKind;
using vorlan_core::script::Block;
using vorlan_core::script::Script;

constexpr int kWidth = 1360, kHeight = 880;

QImage render(const App& app) {
  // The board's columns are known after the first layout.
  return test::window_shot(app, kWidth, kHeight, 2);
}

// Builds 22 blocks: five scenes of heading, action, speaker and line, then a sixth with an empty
// heading and an action alone. The tags, note, bookmark and story day sit on different scenes, so
// one board shows cards with different extras side by side.
Script feature() {
  Script s;
  const char* scenes[][3] = {
      {"INT. LIGHTHOUSE - NIGHT", "The lamp turns over a black sea.", "MARA"},
      {"EXT. HARBOUR - DAWN", "Boats knock against the pier.", "TOMAS"},
      {"INT. KITCHEN - DAY", "Kettle, steam, a letter on the table.", "MARA"},
      {"EXT. CLIFF PATH - DAY", "Wind flattens the grass.", "TOMAS"},
      {"INT. POST OFFICE - DAY", "A queue of three.", "CLERK"},
      {"", "Nobody speaks.", ""},
  };
  for (std::size_t i = 0; i < std::size(scenes); ++i) {
    auto heading = Block::make(ElementKind::SceneHeading, scenes[i][0]);
    // Scenes 0, 2 and 4 get tag values 0, 2 and 4; the modulo keeps the cast below 5 if rows are
    // added.
    if (i % 2 == 0) heading.tag = vorlan_core::script::SceneTag(i % 5);
    if (i == 1) heading.note = "Tomas decides to stay; keep this short and quiet, no music.";
    if (i == 2) heading.bookmark = true;
    if (i == 0) heading.story_day = 1;
    s.blocks.push_back(std::move(heading));
    s.blocks.push_back(Block::make(ElementKind::Action, scenes[i][1]));
    // An empty name starts with the terminator, so the last scene gets neither a speaker nor a
    // line.
    if (*scenes[i][2]) {
      s.blocks.push_back(Block::make(ElementKind::Character, scenes[i][2]));
      s.blocks.push_back(Block::make(ElementKind::Dialogue, "We leave at first light."));
    }
  }
  return s;
}

Script drama(std::size_t scenes = 5) {
  Script s;
  s.settings.language = vorlan_core::lang::ScriptLanguage::Urdu;
  s.settings.urdu_format = vorlan_core::lang::UrduFormat::Drama;
  for (std::size_t i = 0; i < scenes; ++i) {
    auto heading = Block::make(ElementKind::SceneHeading, "اندرونی۔ گھر – دن");
    if (i % 2) heading.tag = vorlan_core::script::SceneTag::Green;
    s.blocks.push_back(std::move(heading));
    s.blocks.push_back(
        Block::make(ElementKind::Action, "صحن میں بارش ہو رہی ہے اور دروازہ کھلا ہے۔"));
    s.blocks.push_back(Block::make(ElementKind::Character, "سارہ"));
    s.blocks.push_back(Block::make(ElementKind::Dialogue, "تم کب آئے؟"));
  }
  return s;
}

// Appearance 1 is light and any other value is named dark; kLooks uses 2 for it. The name ends up
// in the screenshot file names, so it must differ for each look.
struct Look {
  bool urdu;
  std::uint8_t appearance;
  std::string name() const {
    return std::string(urdu ? "ur-" : "en-") + (appearance == 1 ? "light" : "dark");
  }
};
constexpr Look kLooks[] = {{false, 2}, {false, 1}, {true, 2}, {true, 1}};

// The language goes through update, while the appearance is written straight into the app. The
// toast is cleared last so that one left by earlier steps isn't painted into the shot.
void set_look(App& app, const Look& look) {
  (void)app.update(Message::set_ui_language(look.urdu ? 1 : 0));
  app.appearance = look.appearance;
  app.toast_shown.reset();
}

// Pixels of the window that differ from the window background in a band.
int drawn(const App& app, const QImage& image, int y0, int h) {
  // The global palette must match the app before the background is read, because ink is counted
  // against that colour. The setting outlives the call, and the start screen test later reads
  // theme::p() directly.
  theme::MODE = theme::mode_for(app.appearance, app.system_light);
  return test::ink(image, 0, y0, kWidth, h, test::qcolor(theme::p().background));
}

// b must stay declared before app: members are initialised in order, and app refers into the
// object b owns.
struct Screens : ::testing::Test {
  std::unique_ptr<test::Booted> b = test::boot_app();
  App& app = b->app;
  void SetUp() override {
    test::qt_app();
    app.new_script_open = false;
    app.window_size = toolkit::Size{float(kWidth), float(kHeight)};
  }
};

TEST_F(Screens, StartScreenEmptyAndWithCards) {
  const auto dir = b->dir.path / "scripts";
  std::vector<home::Card> cards;
  Script titled;
  titled.title_page.fields.push_back(
      vorlan_core::script::TitleField::make("Title", "The Monsoon Letters"));
  titled.title_page.fields.push_back(vorlan_core::script::TitleField::make("Credit", "Written by"));
  titled.title_page.fields.push_back(vorlan_core::script::TitleField::make("Author", "Sara Malik"));
  cards.push_back(home::card(dir / "Monsoon.vorlan", titled, true, 3, 1700000000));
  cards.push_back(home::card(dir / "Lighthouse.fountain", feature(), false, 1, 1700000000));
  cards.push_back(home::card(dir / "Ghar.fdx", drama(), false, 1, std::nullopt));
  cards.push_back(home::unreadable(dir / "Broken.vorlan", 1600000000));
  cards.back().paper = vorlan_core::script::Paper::A4;

  for (const auto& look : kLooks) {
    SCOPED_TRACE(look.name());
    set_look(app, look);
    app.recents.clear();
    // A fresh Home drops the hover and the menu left by the previous look. The emplace then gives
    // an empty list, which is not the same as no list: without a value the cards count as still
    // loading.
    app.home = home::Home{};
    app.home->cards.emplace();
    QImage image = render(app);
    test::save_screen(image, "home-empty-" + look.name());
    EXPECT_GT(drawn(app, image, 0, 120), 500) << "the header is drawn";
    EXPECT_GT(drawn(app, image, 200, 200), 500) << "the empty state is drawn";

    app.home = home::Home{};
    app.home->cards = cards;
    app.home->hovered = cards[1].path;
    image = render(app);
    test::save_screen(image, "home-cards-" + look.name());
    // The miniature pages: white paper in both themes.
    EXPECT_GT(test::ink(image, 0, 250, kWidth, 300, test::qcolor(theme::p().background)), 5000);
    // Every second pixel is sampled both ways: 150 rows of 680 make 102,000 samples, so 2000 is
    // about two percent. The match is exact, so tinted paper would not count.
    int white = 0;
    for (int y = 250; y < 550; y += 2)
      for (int x = 0; x < kWidth; x += 2) white += image.pixelColor(x, y) == QColor(255, 255, 255);
    EXPECT_GT(white, 2000) << "the miniature pages are white";

    app.home->menu = cards[1].path;
    image = render(app);
    test::save_screen(image, "home-menu-" + look.name());
  }
}

TEST_F(Screens, BoardOfAFeatureAndOfAnUrduDrama) {
  const struct {
    const char* name;
    Script script;
  } scripts[] = {{"feature", feature()}, {"drama", drama(7)}};
  for (const auto& s : scripts) {
    for (const auto& look : kLooks) {
      SCOPED_TRACE(std::string(s.name) + "-" + look.name());
      test::install(app, s.script);
      set_look(app, look);
      (void)app.update(Message::toggle_board());
      (void)app.update(Message::board_hover(1));
      // Focus goes to the third scene while the hover message names 1, so one shot covers both
      // states. Each script here therefore needs at least three scenes.
      app.editor.set_focus(app.editor.script.scenes()[2].index, 0, false);
      // The board is toggled on before the shot and off after the checks; without the second
      // toggle the next look would close it instead of opening it.
      const QImage image = render(app);
      test::save_screen(image, std::string("board-") + s.name + "-" + look.name());
      EXPECT_GT(app.board_columns, 1u);
      // Nastaliq lines are tall: an Urdu card holds fewer of them, so less ink.
      EXPECT_GT(drawn(app, image, 60, 400), 15000) << "cards are drawn";
      (void)app.update(Message::toggle_board());
    }
  }
}

TEST_F(Screens, EveryEpisodeOverviewOfASerial) {
  // The open script has 3 scenes and the stored episodes have 2, 3, 4 and 5, so the overview
  // covers 17 scenes in five episodes.
  test::install(app, drama(3));
  serial::Episodes episodes;
  // The first stored episode goes before the open one and the other three after it, with ids 10 to
  // 13.
  for (int e = 0; e < 4; ++e) {
    auto bytes = vorlan_store::episode_bytes(drama(std::size_t(2 + e)));
    // Checked before the bytes are moved out, since a failed encoding has none to take.
    ASSERT_TRUE(bytes);
    (e < 1 ? episodes.before : episodes.after)
        .push_back(vorlan_store::StoredEpisode::make(e + 10, std::move(*bytes)));
  }
  app.serial = episodes;
  for (const auto& look : kLooks) {
    SCOPED_TRACE(look.name());
    set_look(app, look);
    (void)app.update(Message::toggle_board());
    (void)app.update(Message::set_board_scope(true));
    const QImage image = render(app);
    test::save_screen(image, "board-overview-" + look.name());
    EXPECT_GT(drawn(app, image, 60, 500), 12000);
    (void)app.update(Message::toggle_board());
  }
}

}  // namespace
}  // namespace vorlan
