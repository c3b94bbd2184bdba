// The start screen with what a writer really keeps there: a feature-length script under a long
// title, an Urdu drama under a long Urdu one, a serial and a Final Draft file, drawn at the window
// sizes, interface sizes and languages writers use. Screenshots go to screens/.
#include <gtest/gtest.h>

#include <QImage>

#include "../app/look_shot.hpp"
#include "../support/app_support.hpp"
#include "home/home_screen.hpp"
#include "interface/theme/theme.hpp"

namespace vorlan {
namespace {

std::vector<home::Card> real_cards(const std::filesystem::path& dir) {
  std::vector<home::Card> cards;
  cards.push_back(
      home::card(dir / "Monsoon.vorlan", test::feature_length_script(false), false, 1, 1700000000));
  cards.push_back(
      home::card(dir / "Barish.vorlan", test::feature_length_script(true), true, 12, 1700000000));
  cards.push_back(home::card(dir / "Monsoon draft.fdx", test::feature_length_script(false), false,
                             1, std::nullopt));
  cards.push_back(home::unreadable(dir / "Broken.vorlan", 1600000000));
  return cards;
}

TEST(HomeRealScreens, LongTitlesInEveryLook) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  app.new_script_open = false;
  const auto cards = real_cards(b->dir.path / "scripts");
  const auto looks = test::real_looks();
  for (std::size_t i = 0; i < looks.size(); ++i) {
    const auto& look = looks[i];
    SCOPED_TRACE(look.name());
    test::use_scaled_look(app, look);
    app.appearance = test::theme_of(i);
    app.toast_shown.reset();
    app.home = home::Home{};
    app.home->cards = cards;
    app.home->hovered = cards[0].path;
    const QImage image = test::look_shot(app, look, {.region = test::beside_rail(app, look)});
    test::save_screen(image, "home-real-" + look.name() + "-" + test::theme_name(app.appearance));
  }
}

}  // namespace
}  // namespace vorlan
