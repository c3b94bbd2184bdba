// The board of a feature-length script with long headings and long names, in the window sizes,
// interface sizes and languages writers use and in the three themes, its layout checked; and a
// long board built only around what shows. Screenshots go to screens/.
#include <gtest/gtest.h>

#include <vorlan_store/image.hpp>

#include "../interface/ui_support.hpp"
#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "../support/controls_support.hpp"
#include "../support/real_content.hpp"
#include "board/board_screen.hpp"
#include "serial/serial.hpp"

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
    const float scale = look.scale();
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

// The overview's cards of a built tree, by the episode and scene each one opens.
std::vector<EpisodeCard> overview_cards_in(const toolkit::Element& e) {
  std::vector<EpisodeCard> out;
  if (const auto* b = std::get_if<toolkit::ButtonProps>(&e.props); b && b->on_press) {
    const auto& message = std::any_cast<const Message&>(*b->on_press);
    if (message.tag == Message::Tag::OpenEpisodeCard)
      out.push_back(message.get<Message::Tag::OpenEpisodeCard>());
  }
  for (const auto& child : e.children)
    for (const auto card : overview_cards_in(child)) out.push_back(card);
  return out;
}

// An episode of `n` scenes; every seventh scene's action is Urdu, which makes its row taller.
vorlan_core::script::Script episode(std::size_t n, std::size_t number) {
  using vorlan_core::element::ElementKind;
  using vorlan_core::script::Block;
  vorlan_core::script::Script s;
  for (std::size_t i = 0; i < n; ++i) {
    s.blocks.push_back(Block::make(ElementKind::SceneHeading, "INT. EP" + std::to_string(number) +
                                                                  " ROOM " + std::to_string(i)));
    s.blocks.push_back(Block::make(
        ElementKind::Action, i % 7 == 3 ? "بارش ٹین کی چھت پر برستی ہے۔" : "Rain on the roof."));
  }
  return s;
}

// The every-episode overview of twenty episodes builds the same few rows at the top, in the
// middle and at the end, whether each episode has 60 scenes or 120, and keeps the extent of all.
TEST(BoardRealScreens, TheOverviewBuildsOnlyTheRowsNearWhatShows) {
  test::qt_app();
  std::vector<std::size_t> counts;
  for (const std::size_t scenes : {60u, 120u}) {
    SCOPED_TRACE(scenes);
    auto b = test::boot_app();
    App& app = b->app;
    test::use_look(app, {.width = 1366, .height = 768});
    test::install(app, episode(scenes, 1));
    serial::Episodes episodes;
    for (std::size_t e = 1; e < 20; ++e) {
      auto bytes = vorlan_store::episode_bytes(episode(scenes, e + 1));
      ASSERT_TRUE(bytes);
      episodes.after.push_back(
          vorlan_store::StoredEpisode::make(std::int64_t(e + 10), std::move(*bytes)));
    }
    app.serial = episodes;
    (void)app.update(Message::toggle_board());
    (void)app.update(Message::set_board_scope(true));
    ASSERT_EQ(app.main_view, 1);

    // Every row built, with a view taller than the whole overview.
    toolkit::Viewport viewport;
    viewport.bounds = {0, 0, 1000, 1e7f};
    viewport.content = {1000, 1e7f};
    (void)app.update(Message::board_scrolled(viewport));
    const auto whole = board::serial_board(app, 1000);
    ASSERT_EQ(overview_cards_in(whole).size(), 20 * scenes);
    const float height = content_height(whole);

    viewport.bounds.height = 600;
    viewport.content.height = height;
    for (const float at : {0.0f, 0.5f, 1.0f}) {
      SCOPED_TRACE(at);
      viewport.offset.y = at * (height - 600);
      (void)app.update(Message::board_scrolled(viewport));
      const auto built = board::serial_board(app, 1000);
      const auto cards = overview_cards_in(built);
      ASSERT_FALSE(cards.empty());
      EXPECT_FLOAT_EQ(content_height(built), height) << "the rows not built keep their room";
      if (at == 0) {
        EXPECT_EQ(cards.front().episode, 0u);
      } else if (at == 1) {
        EXPECT_EQ(cards.back().episode, 19u);
        EXPECT_EQ(cards.back().scene, scenes - 1);
      } else {
        EXPECT_GT(cards.front().episode, 0u);
        EXPECT_LT(cards.back().episode, 19u);
      }
      counts.push_back(cards.size());
    }
  }
  ASSERT_EQ(counts.size(), 6u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_LT(counts[i], 60u);
    EXPECT_NEAR(double(counts[i + 3]), double(counts[i]), 8.0)
        << "no more rows for a longer script";
  }
}

}  // namespace
}  // namespace vorlan
