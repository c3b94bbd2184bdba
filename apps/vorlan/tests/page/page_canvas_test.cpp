// What the page canvas hands its pictures and overlays: the caret on the side the editor put it,
// the line read aloud, find matches near the window only, rasters kept within their budget and
// drawn again alike, one key per picture, and the order of the layers over the pages.
#include <gtest/gtest.h>

#include <set>

#include "../interface/ui_support.hpp"
#include "interface/picture_keys.hpp"
#include "interface/strings/strings.hpp"
#include "page/canvas.hpp"
#include "page/page_geometry.hpp"
#include "page/pages.hpp"
#include "page_fixtures.hpp"
#include "page_input_support.hpp"
#include "readthrough/readthrough.hpp"

namespace vorlan {
namespace {

using toolkit::NamedKey;
using vorlan_core::script::Block;
using vorlan_core::script::ElementKind;

vorlan_core::script::Script one_action(std::string text, bool urdu) {
  vorlan_core::script::Script s;
  if (urdu) s.settings.language = vorlan_core::lang::ScriptLanguage::Urdu;
  s.blocks.push_back(Block::make(ElementKind::Action, std::move(text)));
  s.blocks.push_back(Block::make(ElementKind::Action, "After."));
  return s;
}

const page::PageOverlay* overlay_with_caret(const std::vector<page::PageOverlay>& overlays) {
  for (const auto& o : overlays)
    if (o.caret) return &o;
  return nullptr;
}

// Arrow presses walk through mixed-direction lines; at each stop the page draws the caret where
// the editor's own geometry has it for the side it remembers.
TEST(PageCaret, StandsOnTheSideOfADirectionChangeTheEditorChose) {
  const struct {
    const char* text;
    bool urdu;
    NamedKey key;
    bool far_side;  // a stop where the remembered side moves the caret off the default
  } cases[] = {
      {"Hello اردو لفظ world again", false, NamedKey::ArrowRight, true},
      {"Call 0300 اور اردو now", false, NamedKey::ArrowRight, false},
      {"میں نے کہا OK ٹھیک ہے", true, NamedKey::ArrowLeft, false},
      {"یہ Lahore کی بات ہے", true, NamedKey::ArrowLeft, false},
  };
  auto b = test::boot_app();
  App& app = b->app;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    test::install(app, one_action(c.text, c.urdu));
    app.editor.set_focus(0, 0, false);
    std::size_t sides = 0;  // stops where the remembered side moved the caret
    for (std::size_t press = 0; press < 40 && app.editor.selection.focus.block == 0; ++press) {
      SCOPED_TRACE(press);
      (void)app.update(test::named(c.key));
      app.caret_blink = true;
      const auto focus = app.editor.selection.focus;
      const bool upstream = app.editor.affinity && app.editor.affinity->block == focus.block &&
                            app.editor.affinity->offset == focus.offset &&
                            app.editor.affinity->upstream;
      const auto want = app.document.caret_at(focus.block, focus.offset, upstream);
      ASSERT_TRUE(want);
      const auto overlays = view::page_overlays(app);
      const auto* drawn = overlay_with_caret(overlays);
      ASSERT_TRUE(drawn);
      EXPECT_EQ(drawn->page, want->page);
      EXPECT_FLOAT_EQ(drawn->caret_x, want->x);
      EXPECT_FLOAT_EQ(drawn->caret_top, want->top);
      if (std::abs(app.document.caret(focus.block, focus.offset)->x - want->x) > 1) ++sides;
    }
    if (c.far_side) {
      EXPECT_GT(sides, 0u) << "the walk stops on the far side of a direction change";
    }
  }
}

TEST(PageOverlay, TheLineReadAloudIsShadedWholeWhileItPlays) {
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, test::feature_script(12));
  const std::size_t block = 3;  // a speech
  const auto& text = app.editor.script.blocks[block].text;
  readthrough::Session session;
  session.lines = {{"Rain.", {}, 1, false}, {text, {}, block, false}};
  const auto reading_pages = [&] {
    std::vector<std::pair<std::uint64_t, page::Rect>> out;
    for (const auto& o : view::page_overlays(app))
      for (const auto& r : o.reading) out.push_back({o.page, r});
    return out;
  };

  session.state = readthrough::Playing{1, false};
  app.read_through.session = session;
  std::vector<std::pair<std::uint64_t, page::Rect>> want;
  for (const auto& r : app.document.selection_rects(block, 0, block, text.size()))
    want.push_back({r.page, {r.rect.x0, r.rect.y0, r.rect.x1, r.rect.y1}});
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(reading_pages(), want);

  // Paused on the line it is still shaded; between lines, before the first, after the end, on
  // a line of no block (the voice test) or once finished, nothing is.
  app.read_through.session->state = readthrough::Playing{1, true};
  EXPECT_EQ(reading_pages(), want);
  for (const readthrough::State& state :
       {readthrough::State{readthrough::Playing{std::nullopt, false}},
        readthrough::State{readthrough::Playing{7, false}},
        readthrough::State{readthrough::Ready{}}, readthrough::State{readthrough::Finished{}}}) {
    app.read_through.session->state = state;
    EXPECT_TRUE(reading_pages().empty());
  }
  app.read_through.session->state = readthrough::Playing{0, false};
  app.read_through.session->lines[0].block = readthrough::lines::kNoBlock;
  EXPECT_TRUE(reading_pages().empty());
}

TEST(PageOverlay, FindMatchesAreShadedOnlyNearTheWindow) {
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, test::feature_script(120));
  app.viewport_height = 800;
  (void)app.update(Message::open_find(false));
  (void)app.update(Message::find_input("POST OFFICE"));
  ASSERT_GE(app.find->matches.size(), 100u);
  app.scroll_y = 20 * app.page_pitch();
  const auto overlays = view::page_overlays(app);
  for (const auto& o : overlays) {
    SCOPED_TRACE(o.page);
    // One page above the viewport, two below it, and blocks that start a page earlier.
    const bool near = o.page >= 17 && o.page <= 23;
    if (!near) {
      EXPECT_TRUE(o.find.empty());
    }
  }
  EXPECT_FALSE(overlays[20].find.empty());
  EXPECT_FALSE(overlays[21].find.empty());
}

TEST(PageOverlay, MarkersDeepInTheScriptShowOnTheirPagesNearTheWindow) {
  auto b = test::boot_app();
  App& app = b->app;
  auto script = test::feature_script(120);
  for (std::size_t i = 0; i < script.blocks.size(); ++i) {
    if (script.blocks[i].kind == ElementKind::SceneHeading) script.blocks[i].note = "Rain.";
    if (script.blocks[i].kind == ElementKind::Action) script.blocks[i].comments = {{.text = "?"}};
  }
  test::install(app, std::move(script));
  app.viewport_height = 800;
  app.scroll_y = 20 * app.page_pitch();
  const auto overlays = view::page_overlays(app);
  // One page above the viewport, two below it, and blocks that start a page earlier.
  for (std::size_t page = 17; page <= 22; ++page) {
    SCOPED_TRACE(page);
    std::size_t headings = 0, actions = 0;
    for (std::size_t i = 0; i < app.editor.script.blocks.size(); ++i) {
      if (app.document.first_page_of(i) != page) continue;
      const auto kind = app.editor.script.blocks[i].kind;
      headings += kind == ElementKind::SceneHeading;
      actions += kind == ElementKind::Action;
    }
    ASSERT_GT(headings + actions, 0u);
    EXPECT_EQ(overlays[page].notes.size(), headings);
    EXPECT_EQ(overlays[page].comments.size(), actions);
  }
  for (const auto& o : overlays)
    if (o.page < 16 || o.page > 24) {
      SCOPED_TRACE(o.page);
      EXPECT_TRUE(o.notes.empty() && o.comments.empty());
    }
}

std::size_t held_bytes(const App& app) {
  std::size_t total = 0;
  for (const auto& slot : app.page_slots)
    if (slot.raster) total += slot.raster->rgba.size();
  return total;
}

void scroll_to_page(App& app, std::size_t page) {
  toolkit::Viewport vp;
  vp.bounds = {0, 0, app.viewport_width, 800};
  vp.content = {app.viewport_width, 32 + app.page_pitch() * float(app.page_slots.size())};
  vp.offset = {0, float(page) * app.page_pitch()};
  (void)app.update(Message::pages_scrolled(vp));
}

TEST(PageRasters, StayWithinTheirBudgetAndComeBackAsTheyWere) {
  auto b = test::boot_app();
  App& app = b->app;
  app.viewport_width = 1000;
  app.viewport_height = 800;
  app.set_zoom(0.5f);  // small rasters keep the test quick
  test::install(app, test::feature_script(100));
  ASSERT_GE(app.page_slots.size(), 25u);
  ASSERT_TRUE(app.page_slots[0].raster);
  const std::size_t page_bytes = app.page_slots[0].raster->rgba.size();
  app.raster_budget = 6 * page_bytes;
  const auto first = app.page_slots[0].raster;  // a picture of an earlier frame holds it
  const std::vector<std::uint8_t> first_pixels = first->rgba;

  for (std::size_t page = 0; page < app.page_slots.size(); ++page) {
    scroll_to_page(app, page);
    SCOPED_TRACE(page);
    const auto visible =
        page_geometry::visible_pages(app.scroll_y, app.viewport_height, app.page_pitch());
    for (std::size_t v = visible.first; v <= visible.last && v < app.page_slots.size(); ++v)
      ASSERT_TRUE(app.page_slots[v].raster) << "a page in view is always drawn";
    ASSERT_LE(visible.last - visible.first + 1, 6u);
    ASSERT_LE(held_bytes(app), app.raster_budget);
  }
  EXPECT_FALSE(app.page_slots[0].raster) << "the page seen longest ago went first";
  EXPECT_TRUE(app.page_slots[app.page_slots.size() - 1].raster);
  EXPECT_EQ(first->rgba, first_pixels) << "a raster a picture holds is never written under";

  // Back at the start the dropped page is drawn again, pixel for pixel as before.
  scroll_to_page(app, 0);
  ASSERT_TRUE(app.page_slots[0].raster);
  EXPECT_NE(app.page_slots[0].raster, first);
  EXPECT_EQ(app.page_slots[0].raster->rgba, first_pixels);
  EXPECT_GT(app.page_slots[0].raster->version, first->version) << "sent to the hosts whole";

  // A budget smaller than one page still keeps the pages in view, and only those.
  app.raster_budget = 0;
  scroll_to_page(app, 10);
  const auto visible =
      page_geometry::visible_pages(app.scroll_y, app.viewport_height, app.page_pitch());
  for (std::size_t i = 0; i < app.page_slots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bool(app.page_slots[i].raster), i >= visible.first && i <= visible.last);
  }
}

// A script past the long-script mark keeps a quarter of the budget out of view: one short action
// a page keeps its layout quick to make.
TEST(PageRasters, ALongScriptKeepsAQuarterOfTheBudget) {
  auto b = test::boot_app();
  App& app = b->app;
  app.viewport_width = 1000;
  app.viewport_height = 800;
  app.set_zoom(0.5f);
  vorlan_core::script::Script script;
  for (std::size_t i = 0; i <= pages::kLongScriptPages; ++i) {
    auto block = Block::make(ElementKind::Action, "Page " + std::to_string(i) + ".");
    block.page_break_before = i > 0;
    script.blocks.push_back(std::move(block));
  }
  test::install(app, std::move(script));
  ASSERT_GT(app.page_slots.size(), pages::kLongScriptPages);
  ASSERT_TRUE(app.page_slots[0].raster);
  const std::size_t page_bytes = app.page_slots[0].raster->rgba.size();
  app.raster_budget = 24 * page_bytes;
  const std::vector<std::uint8_t> first_pixels = app.page_slots[0].raster->rgba;
  for (std::size_t page = 0; page < 40; ++page) {
    scroll_to_page(app, page);
    SCOPED_TRACE(page);
    ASSERT_LE(held_bytes(app), app.raster_budget / 4);
  }
  EXPECT_EQ(held_bytes(app), 6 * page_bytes) << "the quarter is used, not less";
  scroll_to_page(app, 0);
  ASSERT_TRUE(app.page_slots[0].raster);
  EXPECT_EQ(app.page_slots[0].raster->rgba, first_pixels);
}

// The keys of the pictures in a tree, with responsive parts built at the given size.
void picture_keys(const toolkit::Element& e, toolkit::Size size, std::vector<std::uint64_t>& out) {
  if (const auto* image = std::get_if<toolkit::ImageData>(&e.props))
    out.push_back(image->picture.key);
  if (const auto* r = std::get_if<toolkit::ResponsiveData>(&e.props))
    picture_keys(r->content ? *r->content : r->view(size), size, out);
  for (const auto& child : e.children) picture_keys(child, size, out);
}

TEST(PagePictures, EveryPictureInTheWindowHasItsOwnKey) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, test::feature_script(20));
  app.viewport_height = 2400;  // several pages drawn
  app.render_visible();
  (void)app.update(Message::toggle_about());
  ASSERT_TRUE(app.about_open);
  std::vector<std::uint64_t> keys;
  picture_keys(app.view(), {1400, 2500}, keys);
  ASSERT_GE(keys.size(), 4u) << "the About icon and the pages drawn";
  EXPECT_EQ(std::set<std::uint64_t>(keys.begin(), keys.end()).size(), keys.size());
}

// The kinds of an element and its descendants, enough to tell two layers apart.
std::string shape(const toolkit::Element& e) {
  std::string out = std::to_string(e.props.index()) + "(";
  for (const auto& child : e.children) out += shape(child);
  return out + ")";
}

TEST(Canvas, TheRightClickMenuLiesBelowTheFindBar) {
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, test::feature_script(4));
  const auto layers = [&] { return app.canvas().children.at(0).children; };
  const auto plain = layers();
  (void)app.update(Message::open_find(false));
  const auto with_find = layers();
  app.context_menu = ContextMenu{std::nullopt, 0, 100, 100};
  const auto with_menu = layers();
  ASSERT_EQ(with_find.size(), plain.size() + 1);
  ASSERT_EQ(with_menu.size(), with_find.size() + 2);  // the click-away layer and the menu
  // The find bar stays on top; the menu and its click-away layer go in below it.
  EXPECT_EQ(shape(with_menu.back()), shape(with_find.back()));
  EXPECT_NE(shape(with_find.back()), shape(plain.back()));
}

TEST(StatusPill, WordsOfASelectionSplitOnEveryKindOfSpace) {
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, one_action("alpha\u2003beta\u3000gamma\u00A0delta epsilon", false));
  app.editor.set_selection(0, 0, 0, app.editor.script.blocks[0].text.size());
  const auto& s = i18n::strings_for(app.ui_language);
  EXPECT_EQ(view::words_label(app), s.words_of(app.ui_language, 5, app.editor.word_count()));
}

}  // namespace
}  // namespace vorlan
