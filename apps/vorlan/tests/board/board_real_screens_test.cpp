// The board of a feature-length script with long headings and long names, in the window sizes,
// interface sizes and languages writers use and in the three themes, its layout checked; and a
// long board built only around what shows. Screenshots go to screens/.
#include <gtest/gtest.h>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "../support/controls_support.hpp"
#include "../support/real_content.hpp"
#include "board/board_screen.hpp"

namespace vorlan {
namespace {

constexpr const char* kThemes[] = {"light", "dark", "sepia"};

// The board's layer: the window below the top bar, beside the rail.
toolkit::Rect board_area(const App& app) {
  const auto& w = *app.window_size;
  const float rail = app.rail_shown ? app.rail_width + 1 : 0;
  return {app.is_urdu() ? 0 : rail, 44, w.width - rail, w.height - 44};
}

TEST(BoardRealScreens, InEveryLook) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  const auto looks = test::real_looks();
  for (std::size_t i = 0; i < looks.size(); ++i) {
    const auto& look = looks[i];
    SCOPED_TRACE(look.name());
    test::use_look(app, look);
    const std::size_t theme = (i + i / 3) % 3;
    app.appearance = std::uint8_t(theme + 1);
    if (app.main_view != 0) (void)app.update(Message::toggle_board());
    app.board_hover = 1;
    const float scale = float(look.ui_scale) / 100.0f;
    app.window_size = toolkit::Size{float(look.width) / scale, float(look.height) / scale};
    test::save_screen(test::drawn_as_runtime(app, look, board_area(app)),
                      "board-real-" + look.name() + "-" + kThemes[theme]);
  }
}

// The cards of a built tree, by the card each one presses.
std::vector<std::size_t> cards_in(const toolkit::Element& e) {
  std::vector<std::size_t> out;
  if (const auto* m = std::get_if<toolkit::MouseAreaProps>(&e.props); m && m->on_press) {
    const auto& message = std::any_cast<const Message&>(*m->on_press);
    if (message.tag == Message::Tag::CardPress)
      out.push_back(message.get<Message::Tag::CardPress>());
  }
  for (const auto& child : e.children)
    for (const auto card : cards_in(child)) out.push_back(card);
  return out;
}

// The height of the grid's content, rows built or not.
float content_height(const toolkit::Element& grid) {
  toolkit::UserInterface ui(test::text_defaults());
  ui.resize({1000, 600});
  ui.rebuild(grid);
  const auto& scrolled = ui.layout().children.at(0);
  return scrolled.bounds.height;
}

TEST(BoardRealScreens, OnlyTheRowsNearWhatShowsAreBuilt) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  test::use_look(app, {.width = 1366, .height = 768});
  (void)app.update(Message::toggle_board());
  const board::Grid grid{4, 225, false};
  const std::size_t scenes = app.editor.script.scenes().size();
  ASSERT_EQ(scenes, 190u);
  const std::vector<float> lengths(scenes, 1.0f);
  toolkit::Viewport viewport;
  viewport.bounds = {0, 0, 1000, 600};
  viewport.content = {1000, 48 * 208.0f};
  (void)app.update(Message::board_scrolled(viewport));
  auto cards = cards_in(board::board_grid(app, grid, lengths));
  ASSERT_FALSE(cards.empty());
  EXPECT_EQ(cards.front(), 0u);
  EXPECT_LT(cards.size(), 40u) << "a few rows beyond the 600 px that show";

  // Scrolled to row 30 (its top 8 + 30 × 208): the rows around it, and none at the top.
  viewport.offset.y = 8 + 30 * 208;
  (void)app.update(Message::board_scrolled(viewport));
  const Element built = board::board_grid(app, grid, lengths);
  cards = cards_in(built);
  ASSERT_FALSE(cards.empty());
  EXPECT_LE(cards.front(), 30u * 4);
  EXPECT_GT(cards.front(), 20u * 4);
  EXPECT_NE(std::ranges::find(cards, 30u * 4 + 3), cards.end());
  // The rows not built keep their room: 48 rows 208 apart, the last 192 tall, and the insets.
  EXPECT_FLOAT_EQ(content_height(built), 8 + 47 * 208 + 192 + 40);
}

}  // namespace
}  // namespace vorlan
