// The episodes popover: the second line of each row, what its rows send, and the card drawn in
// the window in English and Urdu. Screenshots go to screens/.
#include <gtest/gtest.h>

#include <QImage>

#include "../interface/ui_support.hpp"
#include "../support/pool_work.hpp"
#include "../support/window_shot.hpp"
#include "interface/theme/theme.hpp"
#include "serial/episodes_popover.hpp"
#include "serial_support.hpp"

namespace vorlan {
namespace {

constexpr int kWidth = 1360, kHeight = 880;

TEST(EpisodesPopover, SecondLineShowsThePlaceAndTheLength) {
  struct Case {
    std::vector<std::string> scenes;
    std::uint64_t words;
    i18n::UiLang lang;
    std::string line;
  };
  const auto en = i18n::UiLang::English, ur = i18n::UiLang::Urdu;
  const Case cases[] = {
      {{"int. house - day", "EXT. ROOF"}, 1200, en, "HOUSE  ·  1,200 words"},
      {{"THE VERANDA"}, 3, en, "THE VERANDA  ·  3 words"},  // no place: the whole heading
      {{"   "}, 40, en, "40 words"},
      {{}, 0, en, "Not written yet"},
      {{}, 7, en, "7 words"},
      {{}, 0, ur, "ابھی نہیں لکھی گئی"},
      {{"INT. HOUSE - DAY"}, 12, ur, "\u200F\u2068HOUSE\u2069، ۱۲ الفاظ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    serial::EpisodeInfo info;
    info.scenes = c.scenes;
    info.words = c.words;
    EXPECT_EQ(view::episode_second_line(c.lang, info, {}), c.line);
  }
}

TEST(EpisodesPopover, TheCardHangsFromTheReadingStartWithARowPerEpisode) {
  test::qt_app();
  for (const bool urdu : {false, true}) {
    SCOPED_TRACE(urdu ? "ur" : "en");
    auto b = test::boot_app();
    App& app = b->app;
    test::open_serial(app, b->dir.path);
    app.window_size = toolkit::Size{float(kWidth), float(kHeight)};
    app.viewport_height = kHeight - 44;
    app.update(Message::set_ui_language(urdu ? 1 : 0));
    // The episodes' pages laid out as the window lays them out, so that the card hangs over
    // them.
    test::settle(app, app.update(Message::go_to_episode(1)));
    test::settle(app, app.update(Message::new_episode()));  // episode 3, not written yet
    app.toast_shown.reset();
    ASSERT_FALSE(app.page_slots.empty()) << "the new episode's page";
    app.appearance = urdu ? 3 : 1;
    app.update(Message::toggle_episodes());
    ASSERT_TRUE(app.episodes_open);

    const QImage image = test::window_shot(app, kWidth, kHeight);
    test::save_screen(image, std::string("episodes-popover-") + (urdu ? "ur" : "en"));

    const auto& p = theme::p();
    const QColor surface = test::qcolor(p.surface);
    const int width = int(app.rail_width) - 24;
    const int x0 = urdu ? kWidth - 12 - width : 12;
    EXPECT_TRUE(test::near(image.pixelColor(x0 + width / 2, 192 + 3), surface));
    // Six rows of two lines, at the reading start of the card.
    const int text_x = urdu ? x0 + width - 16 - 120 : x0 + 16;
    for (int row = 0; row < 6; ++row)
      EXPECT_GT(test::ink(image, text_x, 192 + 8 + row * 46, 120, 38, surface), 60) << row;
  }
}

}  // namespace
}  // namespace vorlan
