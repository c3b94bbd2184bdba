// The whole window offscreen in both languages and the three themes: the frame mirrors under
// Urdu and the toast sits at the bottom, centred beside the rail. Screenshots go to screens/.
#include <gtest/gtest.h>

#include <QImage>

#include "../interface/ui_support.hpp"
#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "../support/window_shot.hpp"
#include "app/window/window.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan {
namespace {

constexpr int kWidth = 1360, kHeight = 880;

QImage render(const App& app) {
  return test::window_shot(app, kWidth, kHeight);
}

using test::near;
using test::qcolor;

TEST(WindowScreens, MirroredFrameAndToastInEveryTheme) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  app.new_script_open = false;
  // The frame alone: no pages, and a sheet without a body of its own here keeps the canvas's
  // bottom bar away.
  app.page_slots.clear();
  app.focus_mode = false;  // the frame with its page controls
  app.window_size = toolkit::Size{float(kWidth), float(kHeight)};
  app.toast("Exported The Monsoon Letters.pdf", ToastAction{ToastAction::Reveal{"/tmp/x.pdf"}},
            true);

  const struct {
    std::uint8_t appearance;
    const char* name;
  } looks[] = {{1, "light"}, {2, "dark"}, {3, "sepia"}};
  for (const bool urdu : {false, true}) {
    for (const auto& look : looks) {
      SCOPED_TRACE(std::string(urdu ? "ur-" : "en-") + look.name);
      app.update(Message::set_ui_language(urdu ? 1 : 0));
      app.toast(urdu ? "برآمد ہو گئی" : "Exported The Monsoon Letters.pdf",
                ToastAction{ToastAction::Reveal{"/tmp/x.pdf"}}, true);
      app.appearance = look.appearance;
      const QImage image = render(app);
      test::save_screen(image, std::string("window-") + (urdu ? "ur-" : "en-") + look.name);

      const auto& p = theme::p();
      const int rail = int(app.rail_width);
      const int rail_x = urdu ? kWidth - rail / 2 : rail / 2;
      const int canvas_x = urdu ? rail / 2 : kWidth - rail / 2;
      EXPECT_TRUE(near(image.pixelColor(rail_x, 600), qcolor(p.sunken)));
      EXPECT_TRUE(near(image.pixelColor(canvas_x, 600), qcolor(p.background)));

      // The pill's middle, 84 px above the bottom, in the part of the window the rail leaves.
      const int inset = int(view::rail_inset(app));
      const int centre = urdu ? (kWidth - inset) / 2 : inset + (kWidth - inset) / 2;
      const auto pill_style = theme::pill(app.theme());
      const QColor pill = qcolor(*std::get_if<toolkit::Color>(&*pill_style.background));
      const int y = kHeight - 84 - 3;
      EXPECT_TRUE(near(image.pixelColor(centre, y), pill) ||
                  test::ink(image, centre - 150, y - 30, 300, 30, qcolor(p.background)) > 0);
      EXPECT_EQ(test::ink(image, centre - 150, kHeight - 82, 300, 16, qcolor(p.background)), 0)
          << "the toast clears the page controls below it";
    }
  }
}

// Urdu notices that begin with a service's Latin name read from the right, as every Urdu notice
// does: the same picture as the notice marked right to left, and not the one of its letters.
TEST(WindowScreens, UrduNoticesThatBeginWithALatinName) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  app.new_script_open = false;
  app.appearance = 1;
  app.window_size = toolkit::Size{float(kWidth), float(kHeight)};
  app.viewport_height = kHeight - 44;
  app.update(Message::set_ui_language(1));
  // An Urdu script's page under the notice, as a writer sees it.
  vorlan_core::script::Script script;
  script.settings.language = vorlan_core::lang::ScriptLanguage::Urdu;
  script.blocks = {vorlan_core::script::Block::make(vorlan_core::element::ElementKind::SceneHeading,
                                                    "اندرونی۔ باورچی خانہ - رات"),
                   vorlan_core::script::Block::make(vorlan_core::element::ElementKind::Action,
                                                    "کھڑکی پر بارش۔")};
  test::install(app, std::move(script));
  const auto& ur = i18n::UR;
  const std::string_view notices[] = {ur.ai_busy, ur.speech_bad_key, ur.ai_key_rejected};
  int n = 0;
  for (const std::string_view notice : notices) {
    SCOPED_TRACE(notice);
    app.toast(std::string(notice), std::nullopt, false);
    const QImage plain = render(app);
    test::save_screen(plain, "notice-latin-start-ur-" + std::to_string(++n));
    app.toast("\u200F" + std::string(notice), std::nullopt, false);
    EXPECT_TRUE(plain == render(app)) << "laid out right to left";
  }
  EXPECT_EQ(ui::in_direction(true, "Gemini مصروف ہے۔"), "\u200FGemini مصروف ہے۔");
  EXPECT_EQ(ui::in_direction(true, "مصروف"), "مصروف");
  EXPECT_EQ(ui::in_direction(false, "“آصف” renamed"), "\u200E“آصف” renamed");
  EXPECT_EQ(ui::in_direction(false, "Saved"), "Saved");
}

TEST(WindowScreens, ToastKeepsClearOfAnEndSidePopover) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  app.new_script_open = false;
  app.page_slots.clear();
  app.focus_mode = false;  // the frame with its page controls
  app.appearance = 2;
  app.window_size = toolkit::Size{float(kWidth), float(kHeight)};
  app.toast("Saved", std::nullopt, true);
  const QImage closed = render(app);
  app.settings_open = true;  // the toast moves out of its card's way
  const QImage open = render(app);
  const auto& p = theme::p();
  const int inset = int(view::rail_inset(app));
  const int y = kHeight - 84 - 16;
  const auto centre_of = [&](const QImage& image) {
    int first = -1, last = -1;
    // Left of the popover's column, which the card may fill at this height.
    for (int x = inset + 2; x < kWidth - 444; ++x)
      if (!near(image.pixelColor(x, y), qcolor(p.background))) {
        if (first < 0) first = x;
        last = x;
      }
    return (first + last) / 2;
  };
  EXPECT_NEAR(centre_of(closed), inset + (kWidth - inset) / 2, 3);
  EXPECT_NEAR(centre_of(open), inset + (kWidth - inset - 444) / 2, 3);
}

}  // namespace
}  // namespace vorlan
