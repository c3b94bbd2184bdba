// The shortcuts sheet in every look a writer uses: every row is reachable (the sheet fits the
// window and its list scrolls), and no action is broken over two lines.
#include <gtest/gtest.h>

#include <QImage>

#include <toolkit/layout_check.hpp>
#include <toolkit/ui.hpp>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "../support/real_content.hpp"
#include "commands/shortcuts_sheet.hpp"

namespace vorlan {
namespace {

TEST(ShortcutsSheetReal, EveryLook) {
  test::each_scaled_look([](App& app, const test::RealLook& look) {
    app.update(Message::toggle_shortcuts());
    ASSERT_TRUE(app.shortcuts_open);
    // The card, centred under the window's top; what lies under the scrim is other screens'.
    const toolkit::Size size = test::logical_size(look);
    const float card = view::fitted_columns(app.ui_language, app.window_size).width;
    const QImage image = test::scaled_shot_within(
        app, look, {(size.width - card) / 2, 72, card, app.viewport_height - 80});
    test::save_screen(image, "shortcuts-real-" + look.name());
  });
}

struct Placed {
  std::string text;
  toolkit::Rect box;  // window coordinates
  std::size_t lines = 0;
};

void placed_texts(const toolkit::LayoutNode& node, float x, float y, std::vector<Placed>& out) {
  x += node.bounds.x;
  y += node.bounds.y;
  if (node.paragraph)
    out.push_back({node.paragraph->text(),
                   {x, y, node.bounds.width, node.bounds.height},
                   node.paragraph->lines().size()});
  for (const auto& child : node.children) placed_texts(child, x, y, out);
}

// Windows from 1024×700 at the Larger size to 1440×900, two columns and three, with the page
// viewport's height still that of a taller window (as before the canvas reports it): the card
// stays inside the window, its list scrolls to the last row, and every text of the card stands
// on one line.
TEST(ShortcutsSheetReal, EveryRowIsReachableOnOneLine) {
  test::qt_app();
  const toolkit::Size windows[] = {{788, 538}, {1108, 692}, {1366, 768}, {1440, 900}};
  for (const bool urdu : {false, true}) {
    for (const toolkit::Size window : windows) {
      SCOPED_TRACE(std::to_string(int(window.width)) + (urdu ? " ur" : " en"));
      auto b = test::boot_app();
      App& app = b->app;
      app.new_script_open = false;
      app.update(Message::set_ui_language(urdu ? 1 : 0));
      app.window_size = window;
      app.viewport_height = 1200;
      app.update(Message::toggle_shortcuts());
      // The sheet alone: its backdrop covers the window, its card sits on it.
      toolkit::UserInterface ui(test::text_defaults());
      ui.resize(window);
      ui.rebuild(app.shortcuts_sheet());
      ui.operate(toolkit::op::ScrollTo{.id = "shortcuts", .y = 100000});
      ui.rebuild(app.shortcuts_sheet());
      std::vector<Placed> texts;
      placed_texts(ui.layout(), 0, 0, texts);
      for (const auto& p : texts) EXPECT_EQ(p.lines, 1u) << p.text;
      EXPECT_GT(texts.size(), 40u);
      const std::string footer = urdu ? "ایک تلاش کی دوری پر:" : "is one search away:";
      const auto foot =
          std::ranges::find_if(texts, [&](const Placed& p) { return p.text.ends_with(footer); });
      ASSERT_NE(foot, texts.end());
      EXPECT_LE(foot->box.bottom(), window.height - 12) << "the card ends inside the window";

      // Drawn scrolled to its end, the list shows its last row whole.
      ui.report_draws(true);
      (void)ui.render(app.theme());
      for (const auto& fault : toolkit::check_layout(ui.draw_report()))
        ADD_FAILURE() << toolkit::describe(fault);
      const std::string last = urdu ? "یہ فہرست" : "This sheet";
      const auto& drawn = ui.draw_report().texts;
      const auto row = std::ranges::find_if(
          drawn, [&](const toolkit::TextReport& t) { return t.text.ends_with(last); });
      ASSERT_NE(row, drawn.end());
      EXPECT_GE(row->ink.y, row->visible.y) << "the last row shows whole";
      EXPECT_LE(row->ink.bottom(), row->visible.bottom());
      EXPECT_LE(row->ink.bottom(), window.height - 12);
    }
  }
}

}  // namespace
}  // namespace vorlan
