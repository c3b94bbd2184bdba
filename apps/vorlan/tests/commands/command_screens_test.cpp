// The command bar and the shortcuts sheet drawn in the whole window, in English and Urdu, dark
// and light. Screenshots go to screens/; the checks prove the card, the rows, the highlighted
// characters and the empty-state text are drawn where they belong.
#include <gtest/gtest.h>

#include <QImage>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "../support/window_shot.hpp"
#include "commands/shortcuts_sheet.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan {
namespace {

constexpr int kWidth = 1360, kHeight = 880;

// The view sets the process-wide direction flag; later tests expect it left to right.
struct LeftToRightAfter {
  ~LeftToRightAfter() { ui::UI_RTL = false; }
};

QImage render(const App& app) {
  return test::window_shot(app, kWidth, kHeight);
}

QColor qcolor(const toolkit::Color& c) {
  return QColor::fromRgbF(c.r, c.g, c.b);
}

bool near(QColor a, QColor b, int by = 24) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
             std::abs(a.blue() - b.blue()) <=
         by;
}

int count_near(const QImage& img, QRect r, QColor c) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (near(img.pixelColor(x, y), c, 40)) ++n;
  return n;
}

QColor card_colour(const App& app) {
  const auto style = theme::sheet(app.theme());
  return qcolor(*std::get_if<toolkit::Color>(&*style.background));
}

struct Look {
  std::uint8_t appearance;
  const char* name;
};
constexpr Look kLooks[] = {{1, "light"}, {2, "dark"}};

std::unique_ptr<test::Booted> window() {
  auto b = test::boot_app();
  b->app.new_script_open = false;
  b->app.window_size = toolkit::Size{float(kWidth), float(kHeight)};
  return b;
}

TEST(CommandScreens, CommandBarEmptyWithAQueryAndNothingMatching) {
  test::qt_app();
  const LeftToRightAfter reset;
  auto b = window();
  App& app = b->app;
  const int left = (kWidth - 640) / 2, right = left + 640;
  for (const bool urdu : {false, true}) {
    for (const Look& look : kLooks) {
      app.update(Message::set_ui_language(urdu ? 1 : 0));
      app.appearance = look.appearance;
      const struct {
        const char* state;
        const char* query;
      } states[] = {{"empty", ""}, {"query", urdu ? "محفوظ" : "exp"}, {"nothing", "zzqx"}};
      for (const auto& st : states) {
        const std::string name =
            std::string("command-bar-") + (urdu ? "ur-" : "en-") + look.name + "-" + st.state;
        SCOPED_TRACE(name);
        app.close_overlays();
        app.update(Message::open_command_bar());
        app.update(Message::command_input(st.query));
        const QImage image = render(app);
        test::save_screen(image, name);
        const auto& p = theme::p();
        const QColor card = card_colour(app);
        // The card lies 96 below the top, 640 wide and centred, over the dimmed window.
        EXPECT_TRUE(near(image.pixelColor(kWidth / 2, 98), card));
        EXPECT_FALSE(near(image.pixelColor(left - 30, 300), card));
        const QRect list(left + 8, 160, 640 - 16, 120);
        const int accent = count_near(image, list, qcolor(p.accent_text));
        const int ink = test::ink(image, left, 150, 640, 200, card);
        if (std::string_view(st.state) == "nothing") {
          EXPECT_EQ(accent, 0) << "no row is drawn";
          // The empty-state line sits centred under the field.
          EXPECT_GT(test::ink(image, left + 200, 150, 240, 50, card), 50);
        } else {
          EXPECT_GT(ink, 500) << "rows are drawn";
          EXPECT_GT(accent, 10) << "the selected row's icon, and matched characters";
        }
        // The Esc cap sits at the end of the field: right in English, left under Urdu.
        const int end_side = test::ink(image, urdu ? left + 8 : right - 60, 100, 52, 44, card);
        const int start_side = test::ink(image, urdu ? right - 40 : left + 12, 100, 28, 44, card);
        EXPECT_GT(end_side, 20);
        EXPECT_GT(start_side, 10) << "the magnifier";
      }
    }
  }
}

TEST(CommandScreens, ShortcutsSheet) {
  test::qt_app();
  const LeftToRightAfter reset;
  auto b = window();
  App& app = b->app;
  for (const bool urdu : {false, true}) {
    for (const Look& look : kLooks) {
      const std::string name = std::string("shortcuts-") + (urdu ? "ur-" : "en-") + look.name;
      SCOPED_TRACE(name);
      app.update(Message::set_ui_language(urdu ? 1 : 0));
      app.appearance = look.appearance;
      app.close_overlays();
      app.update(Message::toggle_shortcuts());
      ASSERT_TRUE(app.shortcuts_open);
      const QImage image = render(app);
      test::save_screen(image, name);
      const QColor card = card_colour(app);
      const int left = (kWidth - 1000) / 2;
      EXPECT_TRUE(near(image.pixelColor(left + 10, 80), card));
      // Three columns of rows, each with text in it.
      for (int col = 0; col < 3; ++col)
        EXPECT_GT(test::ink(image, left + 40 + col * 320, 200, 280, 200, card), 200) << col;
    }
  }
}

TEST(CommandScreens, ShortcutColumnsFollowTheWindowWidth) {
  using V = std::vector<std::vector<std::size_t>>;
  EXPECT_EQ(view::shortcut_columns(toolkit::Size{1119, 800}).columns, V({{0, 1}, {2, 3}}));
  EXPECT_EQ(view::shortcut_columns(toolkit::Size{1119, 800}).width, 780);
  EXPECT_EQ(view::shortcut_columns(toolkit::Size{1120, 800}).columns, V({{0, 3}, {2}, {1}}));
  EXPECT_EQ(view::shortcut_columns(std::nullopt).columns, V({{0, 3}, {2}, {1}}));
  EXPECT_EQ(view::shortcut_columns(std::nullopt).width, 1000);
}

}  // namespace
}  // namespace vorlan
