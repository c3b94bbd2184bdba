// Over the pages while the rail is hidden: the scene strip's marks, which unfold into the list of
// scenes under the pointer, and the button that goes back to the caret the writer scrolled away
// from, each driven through the window's own pointer events.
#include <gtest/gtest.h>

#include "../interface/ui_support.hpp"
#include "../page/page_fixtures.hpp"
#include "../page/page_input_support.hpp"
#include "../support/controls_support.hpp"
#include "page/canvas.hpp"
#include "rail_support.hpp"

namespace vorlan {
namespace {

constexpr float kWidth = 1200, kHeight = 800;
constexpr float kCanvasTop = 44;  // below the top bar

std::vector<std::size_t> scene_buttons(const Element& e) {
  std::vector<std::size_t> out;
  for (const auto& c : test::controls(e))
    if (c.message.tag == Message::Tag::GoToScene)
      out.push_back(c.message.get<Message::Tag::GoToScene>());
  return out;
}

// Hands the window's messages to the application; the tags seen, in order.
std::vector<Message::Tag> deliver(App& app, toolkit::UserInterface& ui) {
  std::vector<Message::Tag> tags;
  for (auto& m : ui.take_messages()) {
    auto message = std::any_cast<Message>(std::move(m));
    tags.push_back(message.tag);
    (void)app.update(std::move(message));
  }
  ui.rebuild(app.view());
  return tags;
}

struct Window {
  toolkit::UserInterface ui{test::text_defaults()};
  explicit Window(App& app) {
    test::qt_app();
    app.window_size = toolkit::Size{kWidth, kHeight};
    ui.resize({kWidth, kHeight});
    for (int round = 0; round < 3; ++round) {
      ui.rebuild(app.view());
      ui.dispatch(toolkit::event::HoverRefresh{});
      deliver(app, ui);
    }
  }
  std::vector<Message::Tag> move(App& app, toolkit::Point p) {
    ui.dispatch(toolkit::event::PointerMoved{p});
    return deliver(app, ui);
  }
  std::vector<Message::Tag> click(App& app, toolkit::Point p) {
    ui.dispatch(toolkit::event::PointerMoved{p});
    ui.dispatch(toolkit::event::PointerPressed{toolkit::MouseButton::Left, p, 1});
    ui.dispatch(toolkit::event::PointerReleased{toolkit::MouseButton::Left, p});
    return deliver(app, ui);
  }
};

// The tree with each responsive element built for `size`, as a layout would build it.
toolkit::Element expanded(const toolkit::Element& e, toolkit::Size size) {
  if (const auto* r = std::get_if<toolkit::ResponsiveData>(&e.props))
    return expanded(r->content ? *r->content : r->view(size), size);
  toolkit::Element copy = e;
  for (auto& child : copy.children) child = expanded(child, size);
  return copy;
}

bool has(const std::vector<Message::Tag>& tags, Message::Tag tag) {
  return std::ranges::find(tags, tag) != tags.end();
}

TEST(SceneStrip, OneMarkForEachScenesRunOfAtMostThirtyTwo) {
  auto b = test::boot_app();
  App& app = b->app;
  app.rail_shown = false;
  const struct {
    std::size_t scenes;
    std::vector<std::size_t> first_marks;
    std::size_t marks;
    std::size_t last;
  } cases[] = {
      {1, {}, 0, 0},           {2, {0, 1}, 2, 1},
      {32, {0, 1, 2}, 32, 31}, {33, {0, 2, 4}, 17, 32},  // the 17th mark stands for scene 32 alone
      {70, {0, 3, 6}, 24, 69},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenes);
    test::install_laid_out(app, test::feature_script(c.scenes));
    const auto marks = scene_buttons(app.contents());
    ASSERT_EQ(marks.size(), c.marks);
    if (marks.empty()) continue;
    EXPECT_TRUE(std::equal(c.first_marks.begin(), c.first_marks.end(), marks.begin()));
    EXPECT_EQ(marks.back(), c.last);
  }
  // A script of blank blocks has no strip, whatever its headings.
  auto blank = test::lettered_scenes(3);
  for (auto& block : blank.blocks) block.text = "  ";
  test::install_laid_out(app, std::move(blank));
  EXPECT_TRUE(scene_buttons(app.contents()).empty());
}

TEST(SceneStrip, UnfoldsUnderThePointerAndGoesToTheSceneClicked) {
  auto b = test::boot_app();
  App& app = b->app;
  test::install_laid_out(app, test::lettered_scenes(10));
  app.rail_shown = false;
  Window w(app);
  const float middle = kCanvasTop + (kHeight - kCanvasTop) / 2;

  // The rail shown, or a screen over the pages: no strip at the edge.
  app.rail_shown = true;
  w.ui.rebuild(app.view());
  EXPECT_FALSE(has(w.move(app, {20, middle}), Message::Tag::ContentsHover));
  w.move(app, {600, middle});
  app.rail_shown = false;
  w.ui.rebuild(app.view());

  ASSERT_TRUE(has(w.move(app, {20, middle}), Message::Tag::ContentsHover));
  ASSERT_TRUE(app.contents_hover);
  // The list of ten rows of 32 px, 2 apart, in a 6 px frame, centred on the canvas, beside the
  // marks' 12 + 24 + 12 px.
  const float list_top = middle - (10 * 32 + 9 * 2 + 12) / 2.0f + 6;
  const auto tags = w.click(app, {150, list_top + 6 * 34 + 16});
  ASSERT_TRUE(has(tags, Message::Tag::GoToScene));
  EXPECT_EQ(app.editor.selection.focus, (vorlan_editor::Position{12, 0})) << "scene G's heading";
  EXPECT_EQ(app.active_scene(), 6u);

  // Out of the strip it folds again.
  ASSERT_TRUE(has(w.move(app, {900, middle}), Message::Tag::ContentsHover));
  EXPECT_FALSE(app.contents_hover);
}

TEST(SceneStrip, TheUnfoldedListNamesEachScenesPlace) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  test::install_laid_out(app,
                         test::script_of({{test::ElementKind::SceneHeading, "INT. KITCHEN - DAY"},
                                          {test::ElementKind::Action, "Tea."},
                                          {test::ElementKind::SceneHeading, "int."},
                                          {test::ElementKind::SceneHeading, ""},
                                          {test::ElementKind::Action, "Rain."}}));
  app.rail_shown = false;
  app.contents_hover = true;
  const auto rows = test::controls(expanded(app.contents(), {400, 32}));
  std::vector<std::string> names;
  for (const auto& c : rows)
    if (c.text.size() > 2) names.push_back(c.text);
  // Each row is the scene's label and its name.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_NE(names[0].find("KITCHEN"), std::string::npos);
  EXPECT_EQ(names[0].find("DAY"), std::string::npos);
  EXPECT_NE(names[1].find("INT."), std::string::npos);
  EXPECT_NE(names[2].find("Scene without a heading"), std::string::npos);
}

// A long place ends in "…" within its row; a short one is whole.
TEST(SceneStrip, ALongPlaceEndsInAnEllipsis) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  test::install_laid_out(
      app,
      test::script_of({{test::ElementKind::SceneHeading, "INT. BLOOM HOUSE MASTER BEDROOM - NIGHT"},
                       {test::ElementKind::SceneHeading, "EXT. ROAD - DAY"}}));
  app.rail_shown = false;
  app.contents_hover = true;
  std::vector<std::string> names;
  for (const auto& c : test::controls(expanded(app.contents(), {120, 32})))
    if (c.text.size() > 2) names.push_back(c.text);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(names[0].find("BLOOM"), std::string::npos) << names[0];
  EXPECT_TRUE(names[0].ends_with("…")) << names[0];
  EXPECT_EQ(names[0].find("BEDROOM"), std::string::npos) << names[0];
  EXPECT_TRUE(names[1].ends_with("ROAD")) << names[1];
}

// Of three thousand scenes only the rows near the list's visible part are built, wherever it is
// scrolled; the rest keep their room.
TEST(SceneStrip, OnlyTheRowsNearWhatShowsAreBuilt) {
  auto b = test::boot_app();
  App& app = b->app;
  vorlan_core::script::Script script;
  for (std::size_t i = 0; i < 3000; ++i)
    script.blocks.push_back(vorlan_core::script::Block::make(
        test::ElementKind::SceneHeading, "INT. ROOM " + std::to_string(i) + " - DAY"));
  test::install_laid_out(app, std::move(script));
  app.rail_shown = false;
  (void)app.update(Message::contents_hover(true));
  // The rows are the go-to buttons beyond the 32 marks.
  const auto rows = [&] {
    auto all = scene_buttons(app.contents());
    return std::vector<std::size_t>(all.begin() + 32, all.end());
  };
  auto built = rows();
  ASSERT_FALSE(built.empty());
  EXPECT_EQ(built.front(), 0u);
  EXPECT_LT(built.size(), 60u);

  toolkit::Viewport viewport;
  viewport.bounds = {0, 0, 252, 600};
  viewport.content = {252, 3000 * 34 - 2};
  viewport.offset.y = 2000 * 34;
  (void)app.update(Message::contents_scrolled(viewport));
  built = rows();
  ASSERT_FALSE(built.empty());
  EXPECT_GT(built.front(), 1980u);
  EXPECT_LE(built.front(), 2000u);
  EXPECT_GE(built.back(), 2017u);
  EXPECT_LT(built.size(), 60u);

  // Folded and unfolded again, the list starts at its top.
  (void)app.update(Message::contents_hover(false));
  (void)app.update(Message::contents_hover(true));
  EXPECT_EQ(rows().front(), 0u);
}

TEST(BackToCaret, OfferedOnceTheCaretScrollsAwayAndTakesTheViewBack) {
  auto b = test::boot_app();
  App& app = b->app;
  auto script = test::feature_script(40);
  script.title_page.fields.clear();  // no title page: the script starts on the first page
  test::install_laid_out(app, std::move(script));
  app.rail_shown = false;
  app.editor.set_focus(8, 5, false);
  Window w(app);
  ASSERT_EQ(editing::caret_away(app), editing::CaretAway::InView);
  EXPECT_FALSE(view::back_to_caret_button(app));

  // Scrolled far down: the place is remembered and the button shows at the top of the canvas.
  w.ui.operate(toolkit::op::ScrollTo{"pages", std::nullopt, 6 * app.page_pitch()});
  w.ui.rebuild(app.view());
  w.ui.dispatch(toolkit::event::HoverRefresh{});
  ASSERT_TRUE(has(deliver(app, w.ui), Message::Tag::PagesScrolled));
  ASSERT_EQ(editing::caret_away(app), editing::CaretAway::Above);
  EXPECT_EQ(app.writing_place, app.editor.selection.focus);
  const auto button = view::back_to_caret_button(app);
  ASSERT_TRUE(button);
  EXPECT_EQ(test::text_in(*button), "Back to where you were writing");

  // Not while a page is pressed; the button is pressed through the window.
  app.page_drag = PageDrag{};
  EXPECT_FALSE(view::back_to_caret_button(app));
  app.page_drag.reset();
  w.ui.rebuild(app.view());
  const auto tags = w.click(app, {kWidth / 2, kCanvasTop + 14 + 18});
  ASSERT_TRUE(has(tags, Message::Tag::BackToCaret));
  const auto caret = app.document.caret(8, 5);
  const auto g = editing::page_geometry(app);
  EXPECT_FLOAT_EQ(app.scroll_y, std::max(g.y_of(caret->page, (caret->top + caret->bottom) / 2) -
                                             app.viewport_height / 2,
                                         0.0f));
  EXPECT_EQ(editing::caret_away(app), editing::CaretAway::InView);
  EXPECT_FALSE(view::back_to_caret_button(app));

  // Away again, then the caret moves: the writing place no longer matches, no button.
  toolkit::Viewport vp;
  vp.bounds = {0, 0, app.viewport_width, app.viewport_height};
  vp.content = {app.viewport_width, 32 + app.page_pitch() * float(app.page_slots.size())};
  vp.offset = {0, 0};
  (void)app.update(Message::pages_scrolled(vp));  // back at the top: in view
  vp.offset = {0, 8 * app.page_pitch()};
  (void)app.update(Message::pages_scrolled(vp));
  ASSERT_TRUE(view::back_to_caret_button(app));
  app.editor.set_focus(9, 0, false);
  EXPECT_FALSE(view::back_to_caret_button(app));
}

}  // namespace
}  // namespace vorlan
