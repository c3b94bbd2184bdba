// The page column's geometry over zooms, canvas widths and paper sizes, and the rendering of
// visible pages: only dirty bands are drawn again, the change log stays bounded and a raster a
// picture still holds is never written under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "../support/app_support.hpp"
#include "page/aftermath.hpp"
#include "page/page_geometry.hpp"
#include "page_fixtures.hpp"

namespace vorlan {
namespace {

namespace geo = page_geometry;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kLetterW = 612, kLetterH = 792, kA4W = 595.28f, kA4H = 841.89f;

TEST(PageGeometry, ShownZoomPitchAndVisiblePages) {
  const struct {
    const char* name;
    float zoom, canvas, page_w, page_h;
    float shown, pitch;
    float scroll, viewport;
    std::size_t first, last;
  } cases[] = {
      // Letter in a 1000 px canvas fits at floor(110.78) / 100.
      {"letter capped by fit", 1.5f, 1000, kLetterW, kLetterH, 1.10f, 1.10f * 1056 + 32, 0, 800, 0,
       1},
      {"letter at 1", 1.0f, 1000, kLetterW, kLetterH, 1.0f, 1088, 0, 800, 0, 1},
      {"below the floor", 0.3f, 1000, kLetterW, kLetterH, 0.5f, 0.5f * 1056 + 32, 0, 800, 0, 2},
      {"fit floored to hundredths", 2.0f, 1218, kLetterW, kLetterH, 1.37f, 1.37f * 1056 + 32, 0,
       800, 0, 1},
      {"narrow canvas: no cap", 2.0f, 96, kLetterW, kLetterH, 2.0f, 2.0f * 1056 + 32, 0, 800, 0, 1},
      {"no page width: no cap", 2.5f, 1000, 0, kLetterH, 2.5f, 2.5f * 1056 + 32, 0, 800, 0, 1},
      {"a4 at 1", 1.0f, 1000, kA4W, kA4H, 1.0f, kA4H * 4 / 3 + 32, 0, 800, 0, 1},
      {"a4 capped", 3.0f, 1000, kA4W, kA4H, 1.13f, 1.13f * kA4H * 4 / 3 + 32, 0, 800, 0, 1},
      {"scrolled into page 2", 1.0f, 1000, kLetterW, kLetterH, 1.0f, 1088, 3264, 800, 2, 4},
      {"tall viewport", 1.0f, 1000, kLetterW, kLetterH, 1.0f, 1088, 0, 3000, 0, 3},
      // A bad zoom from anywhere never reaches the page sizes.
      {"not a number", std::nanf(""), 90, kLetterW, kLetterH, 1.0f, 1088, 0, 800, 0, 1},
      {"infinite", kInf, 90, kLetterW, kLetterH, 1.0f, 1088, 0, 800, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const float shown = geo::shown_zoom(c.zoom, c.canvas, c.page_w);
    EXPECT_FLOAT_EQ(shown, c.shown);
    const float pitch = geo::pitch(shown, c.page_h);
    EXPECT_NEAR(pitch, c.pitch, 1e-3);
    const auto visible = geo::visible_pages(c.scroll, c.viewport, pitch);
    EXPECT_EQ(visible.first, c.first);
    EXPECT_EQ(visible.last, c.last);
  }
  EXPECT_EQ(geo::fit_zoom(96, kLetterW), kInf);
  EXPECT_FLOAT_EQ(geo::fit_zoom(97, kLetterW), 0.0f);  // room for a sliver: floored to 0
}

TEST(PageGeometry, BandsAndRasterSizes) {
  const auto b = geo::bands(1000);
  EXPECT_EQ(b[0].start, 0u);
  EXPECT_EQ(b[0].end, 124u);
  EXPECT_EQ(b[6].end, 868u);
  EXPECT_EQ(b[7].start, 868u);
  EXPECT_EQ(b[7].end, 1000u);
  const auto tiny = geo::bands(1);  // every band but the last is empty
  EXPECT_EQ(tiny[6].end, 0u);
  EXPECT_EQ(tiny[7].end, 1u);
  for (std::uint32_t h : {2u, 17u, 1001u, 2112u}) {
    const auto bs = geo::bands(h);
    for (std::size_t k = 0; k < 7; ++k) {
      EXPECT_EQ(bs[k].end, bs[k + 1].start);
      EXPECT_EQ((bs[k].end - bs[k].start) % 2, 0u);
    }
    EXPECT_EQ(bs[7].end, h);
  }
  // The screen's ratio times the interface scale; a ratio that is no number counts as 1.
  EXPECT_FLOAT_EQ(geo::render_scale(1.0f, 100, 1.0f), geo::kPxPerPt);
  EXPECT_FLOAT_EQ(geo::render_scale(1.5f, 130, 2.0f), 1.5f * geo::kPxPerPt * 2 * 1.3f);
  EXPECT_FLOAT_EQ(geo::render_scale(1.0f, 100, NAN), geo::kPxPerPt);
  EXPECT_FLOAT_EQ(geo::render_scale(1.0f, 100, 0.0f), geo::kPxPerPt);
  const float s = geo::render_scale(1.0f, 100, 2.0f);
  EXPECT_EQ(geo::raster_size(kLetterW, kLetterH, s),
            std::make_pair(std::uint32_t(std::ceil(kLetterW * s)),
                           std::uint32_t(std::ceil(kLetterH * s))));
  EXPECT_EQ(geo::raster_size(0, kLetterH, s).first, 1u);
  EXPECT_EQ(geo::raster_size(kLetterW, kLetterH, 1e30f).first,
            std::numeric_limits<std::uint32_t>::max());
}

TEST(PageGeometry, HistoryKeepsSixtyFourRangesAndRaisesTheFloor) {
  gpu::PageRaster r;
  r.version = r.floor = 10;
  for (std::uint64_t v = 11; v <= 75; ++v) geo::log_rows(r, v, 0, 2);  // 65 updates
  ASSERT_EQ(r.history.size(), 64u);
  EXPECT_EQ(r.floor, 11u);  // the first update's version, now dropped
  EXPECT_EQ(r.history.front().version, 12u);
  EXPECT_EQ(r.version, 75u);
}

std::unique_ptr<test::Booted> booted_with_pages() {
  auto b = test::boot_app();
  App& app = b->app;
  app.set_document(test::feature_script(40), std::nullopt, std::nullopt);
  app.viewport_width = 1000;
  app.viewport_height = 800;
  app.scroll_y = 0;
  app.ui_scale = 100;
  app.set_zoom(0.5f);  // small rasters keep the test quick
  app.page_slots.clear();
  app.invalidate_pages();
  return b;
}

TEST(RenderVisible, DrawsOnlyVisiblePagesAndOnlyTheirDirtyBands) {
  auto b = booted_with_pages();
  App& app = b->app;
  ASSERT_GE(app.page_slots.size(), 6u);
  const float pitch = app.page_pitch();
  const auto visible = geo::visible_pages(app.scroll_y, app.viewport_height, pitch);
  for (std::size_t i = 0; i < app.page_slots.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& slot = app.page_slots[i];
    const bool shown = i >= visible.first && i <= visible.last;
    ASSERT_EQ(bool(slot.raster), shown);
    if (!shown) continue;
    EXPECT_EQ(slot.raster->floor, slot.raster->version);  // a fresh whole page
    EXPECT_TRUE(slot.raster->history.empty());
    EXPECT_EQ(slot.raster->rgba.size(), std::size_t(slot.raster->width) * slot.raster->height * 4);
    EXPECT_GT(slot.raster->version, 0u);
  }

  // Two bands of page 0 and one of page 1 marked; a picture still holds page 0.
  auto& s0 = app.page_slots[0];
  const auto held = s0.raster;
  const auto before = *held;
  s0.dirty[2] = s0.dirty[7] = true;
  app.page_slots[1].dirty[4] = true;
  const auto counter = app.render_counter;
  app.render_visible();
  EXPECT_EQ(app.render_counter, counter + 3);

  EXPECT_EQ(s0.raster, held) << "the bands are drawn into the raster the picture shows";
  EXPECT_GT(held->version, before.version);
  const auto bands = geo::bands(s0.raster->height);
  ASSERT_EQ(s0.raster->history.size(), 2u);
  EXPECT_EQ(s0.raster->history[0].start, bands[2].start);
  EXPECT_EQ(s0.raster->history[0].end, bands[2].end);
  EXPECT_EQ(s0.raster->history[1].start, bands[7].start);
  EXPECT_EQ(s0.raster->history[1].end, s0.raster->height);
  EXPECT_EQ(s0.raster->history[1].version, s0.raster->version);
  EXPECT_EQ(s0.raster->floor, before.floor);
  // Band renders of an unchanged page give the same pixels as the whole page.
  EXPECT_EQ(s0.raster->rgba, before.rgba);
  EXPECT_EQ(app.page_slots[1].raster->history.size(), 1u);
  for (const auto& slot : app.page_slots)
    EXPECT_EQ(std::ranges::count(slot.dirty, true), slot.raster ? 0 : 8);

  // Nothing dirty: nothing drawn.
  app.render_visible();
  EXPECT_EQ(app.render_counter, counter + 3);

  // A new zoom changes the raster size: whole pages again, with fresh logs.
  app.set_zoom(0.75f);
  EXPECT_EQ(app.page_slots[0].raster->history.size(), 0u);
  EXPECT_EQ(app.page_slots[0].raster->floor, app.page_slots[0].raster->version);
  EXPECT_GT(app.page_slots[0].raster->width, before.width);
}

TEST(RenderVisible, PagesComeIntoViewAsTheColumnScrolls) {
  auto b = booted_with_pages();
  App& app = b->app;
  const std::size_t last = app.page_slots.size() - 1;
  ASSERT_FALSE(app.page_slots[last].raster);
  const float pitch = app.page_pitch();
  toolkit::Viewport vp;
  vp.bounds = {0, 0, 1000, 800};
  vp.content = {1000, 32 + pitch * float(app.page_slots.size())};
  vp.offset = {0, pitch * float(last)};
  app.update(Message::pages_scrolled(vp));
  EXPECT_TRUE(app.page_slots[last].raster);
  EXPECT_FLOAT_EQ(app.scroll_y, std::min(vp.offset.y, vp.content.height - 800));
}

TEST(Zoom, MessagesClampScaleTheScrollAndIgnoreBadValues) {
  auto b = booted_with_pages();
  App& app = b->app;
  app.set_zoom(1.0f);
  app.scroll_y = 1000;
  auto task = app.update(Message::zoom_by(1.1f));
  EXPECT_FLOAT_EQ(app.zoom, 1.1f);  // 1.0 × 1.1, and Letter fits up to 1.10 here
  EXPECT_NEAR(app.scroll_y, 1100, 0.01);
  // Above the cap the press multiplies the zoom in effect, lowering the stored one.
  app.zoom = 3.0f;
  app.update(Message::zoom_by(1.0f / 1.1f));
  EXPECT_NEAR(app.zoom, 1.0f, 1e-5);
  app.update(Message::zoom_reset());
  EXPECT_FLOAT_EQ(app.zoom, 1.0f);
  app.set_zoom(0.4f);
  EXPECT_FLOAT_EQ(app.zoom, 0.5f);
  app.set_zoom(std::nanf(""));
  EXPECT_FLOAT_EQ(app.zoom, 1.0f);
  // Fit width with no pages does nothing.
  app.document.page_width = 0;
  app.zoom = 0.8f;
  app.update(Message::fit_width());
  EXPECT_FLOAT_EQ(app.zoom, 0.8f);
}

TEST(Zoom, ANonFiniteZoomInThePreferencesShowsAtOne) {
  auto b = test::boot_app({}, std::string("zoom=nan\n"));
  EXPECT_FLOAT_EQ(b->app.shown_zoom(), 1.0f);
  // Whatever sets it, the shown zoom stays finite.
  b->app.zoom = std::numeric_limits<float>::infinity();
  b->app.viewport_width = 50;
  EXPECT_FLOAT_EQ(b->app.shown_zoom(), 1.0f);
}

TEST(GoToPage, MovesCaretAndScrollOnlyForAPageThatExists) {
  auto b = booted_with_pages();
  App& app = b->app;
  const auto& pages = app.document.pages;
  const auto second =
      std::ranges::find_if(pages, [](const auto& p) { return p.numbered && p.number == 2; });
  ASSERT_NE(second, pages.end());
  const auto index = std::size_t(second - pages.begin());
  app.update(Message::go_to_page(2));
  EXPECT_FLOAT_EQ(app.scroll_y, float(index) * app.page_pitch());
  EXPECT_EQ(app.current_page(), index);
  const auto caret = app.editor.selection;
  const float scroll = app.scroll_y;
  app.update(Message::go_to_page(9999));
  EXPECT_EQ(app.editor.selection, caret);
  EXPECT_FLOAT_EQ(app.scroll_y, scroll);
}

}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {

// The caret's line as a fraction of the viewport's height from its top.
float caret_height(const App& app) {
  const auto focus = app.editor.selection.focus;
  const auto c = app.document.caret(focus.block, focus.offset);
  const auto g = editing::page_geometry(app);
  return (g.y_of(c->page, (c->top + c->bottom) / 2) - app.scroll_y) / app.viewport_height;
}

bool scrolls_pages(const Task& task) {
  if (const auto* widget = task.get<Task::Widget>()) {
    const auto* to = std::get_if<toolkit::op::ScrollTo>(&widget->op);
    return to && to->id == "pages";
  }
  if (const auto* batch = task.get<Task::Batch>())
    return std::ranges::any_of(batch->tasks, scrolls_pages);
  return false;
}

// Switching typewriter scrolling or focus mode on brings a caret that is out of sight into view
// at once, as the next keystroke would.
TEST(ScrollModes, SwitchingOnBringsTheCaretIntoView) {
  for (const Message& toggle : {Message::toggle_typewriter(), Message::toggle_focus()}) {
    SCOPED_TRACE(int(toggle.tag));
    auto b = booted_with_pages();
    App& app = b->app;
    app.viewport_height = 600;
    app.editor.set_focus(app.editor.script.blocks.size() - 1, 0, false);
    app.scroll_y = 0;
    ASSERT_GT(caret_height(app), 1.0f);  // below the viewport
    const Task task = app.update(toggle);
    EXPECT_TRUE(scrolls_pages(task));
    EXPECT_GT(caret_height(app), 0.0f);
    EXPECT_LT(caret_height(app), 1.0f);
    if (app.typewriter) {
      EXPECT_NEAR(caret_height(app), 0.5f, 0.02f);
    }
  }
}

}  // namespace
}  // namespace vorlan
