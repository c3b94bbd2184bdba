// The page view's state that follows every layout: the page look, the page slots and their
// rasters, the zoom and the scrolling of the "pages" column.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>

#include "app/app.hpp"
#include "files/files.hpp"
#include "files/import.hpp"
#include "page/aftermath.hpp"
#include "page/line_window.hpp"
#include "page/page_follow.hpp"
#include "page/page_geometry.hpp"
#include "page/pages.hpp"

namespace vorlan {
namespace {

namespace geo = page_geometry;

constexpr vorlan_render::Look kDarkPage{{0x2A, 0x29, 0x27}, {0xE6, 0xE1, 0xD3}};
constexpr vorlan_render::Look kSepiaPage{{0xF8, 0xF0, 0xDE}, {0x2E, 0x23, 0x17}};
constexpr float kZoomEpsilon = 1.1920929e-7f;

std::optional<vorlan_render::Look> page_look(std::uint8_t appearance, bool night_page,
                                             bool system_light) {
  switch (appearance) {
    case 1:
      return std::nullopt;
    case 2:
      return night_page ? std::optional(kDarkPage) : std::nullopt;
    case 3:
      return kSepiaPage;
    default:
      return !system_light && night_page ? std::optional(kDarkPage) : std::nullopt;
  }
}

std::shared_ptr<gpu::PageRaster> whole_page(vorlan_render::PageImage image, std::uint64_t version) {
  auto raster = std::make_shared<gpu::PageRaster>();
  raster->width = image.width;
  raster->height = image.height;
  raster->rgba = std::move(image.argb);
  raster->format = toolkit::PixelFormat::Argb32Premultiplied;  // Cairo's words, drawn as they are
  raster->version = raster->floor = version;
  return raster;
}

// Copies the band's rows into the raster. A picture of the last frame may hold the raster too:
// the next frame, drawn from a view built after this, shows the new rows, and the logged range
// tells a GPU host which rows to upload again.
void copy_band(gpu::PageRaster& raster, const vorlan_render::PageImage& band, std::uint32_t start,
               std::uint32_t end) {
  if (band.width != raster.width || start >= raster.height) return;
  const std::uint32_t rows = std::min({end - start, band.height, raster.height - start});
  const std::size_t stride = std::size_t(raster.width) * 4;
  std::memcpy(raster.rgba.data() + start * stride, band.argb.data(), rows * stride);
}

// Draws the band's rows over the raster's own, else copies them in from a band drawn apart.
void draw_band(vorlan_render::PageRenderer& renderer, const vorlan_layout::typeset::Document& doc,
               std::size_t page, float scale, gpu::PageRaster& raster, std::uint32_t start,
               std::uint32_t end) {
  const std::size_t stride = std::size_t(raster.width) * 4;
  if (start < end && end <= raster.height && raster.rgba.size() >= raster.height * stride &&
      renderer.render_rows_into(doc, page, start, end, scale,
                                std::span(raster.rgba).subspan(start * stride), raster.width))
    return;
  copy_band(raster, renderer.render_rows(doc, page, start, end, scale), start, end);
}

std::size_t raster_bytes(const PageSlot& slot) {
  return slot.raster ? slot.raster->rgba.capacity() : 0;
}

// Drops the rasters of the pages seen longest ago until the rest fit the budget; the pages in
// view keep theirs whatever they weigh. A picture of the last frame may still hold a dropped
// raster: it is freed with that frame. `held` names the slots that may hold a raster, every one
// that does among them; it is left naming only those that still do.
void trim_rasters(std::vector<PageSlot>& slots, std::vector<std::size_t>& held,
                  geo::Visible visible, std::size_t budget) {
  std::ranges::sort(held);
  const auto [gone, end] = std::ranges::unique(held);
  held.erase(gone, end);
  std::erase_if(held, [&](std::size_t i) { return i >= slots.size() || !slots[i].raster; });
  std::size_t total = 0;
  std::vector<std::size_t> droppable;
  for (const std::size_t i : held) {
    total += raster_bytes(slots[i]);
    if (i < visible.first || i > visible.last) droppable.push_back(i);
  }
  if (total <= budget) return;
  std::ranges::stable_sort(
      droppable, [&](std::size_t a, std::size_t b) { return slots[a].seen < slots[b].seen; });
  for (const std::size_t i : droppable) {
    if (total <= budget) break;
    total -= raster_bytes(slots[i]);
    slots[i].raster.reset();
    slots[i].dirty.fill(true);
  }
  std::erase_if(held, [&](std::size_t i) { return !slots[i].raster; });
}

// The pages the viewport reaches, without the one below them that `visible_pages` adds.
geo::Visible reached_pages(float scroll, float viewport_height, float pitch) {
  auto visible = geo::visible_pages(scroll, viewport_height, pitch);
  if (const float reach = (scroll + viewport_height - geo::kGap) / pitch; reach > 0)
    visible.last = std::min(visible.last, std::size_t(std::min(std::ceil(reach), 1e9f)) - 1);
  visible.last = std::max(visible.last, visible.first);
  return visible;
}

// The pages in view of a script being imported (files/import.hpp), drawn whole at the zoom in
// effect for its page size. A preview is shown for seconds, so only the pages in view and one
// either side keep their rasters; the rest are drawn again when they return. A preview that
// grows keeps the slots of its pages, which stay as they were. Only the pages the viewport reaches
// are drawn (not the one below it as for the open script, which is drawn ahead for typing): the
// frame that first shows the preview draws with glyph caches still cold for the import's fonts.
void render_preview(App& app, files::Import& import) {
  const auto& doc = import.preview->document;
  auto& slots = import.preview_slots;
  if (!app.page_renderer || slots.empty()) return;
  const float z = geo::shown_zoom(app.zoom, app.viewport_width, doc.page_width);
  const float pitch = geo::pitch(z, doc.page_height);
  const auto visible = reached_pages(app.scroll_y, app.viewport_height, pitch);
  const float scale = geo::render_scale(z, app.raster_ui_scale(), app.device_ratio);
  auto [width, height] = geo::raster_size(doc.page_width, doc.page_height, scale);
  width = std::min(width, vorlan_render::kMaxBandSide);
  height = std::min(height, vorlan_render::kMaxBandSide);
  const std::size_t margin = visible.first > 0 ? visible.first - 1 : 0;
  for (std::size_t v = 0; v < slots.size(); ++v) {
    PageSlot& slot = slots[v];
    if (v < margin || v > visible.last + 1) {
      slot.raster.reset();
      continue;
    }
    if (v < visible.first || v > visible.last) continue;
    if (slot.raster && slot.raster->width == width && slot.raster->height == height &&
        !slot.dirty[0])
      continue;
    auto image = app.page_renderer->render(doc, v, scale);
    ++app.render_counter;
    slot.raster = whole_page(std::move(image), app.render_counter);
    slot.dirty.fill(false);
  }
}

}  // namespace

float App::shown_zoom() const {
  return geo::shown_zoom(zoom, viewport_width, document.page_width);
}

float App::page_pitch() const {
  return geo::pitch(shown_zoom(), document.page_height);
}

std::size_t App::current_page() const {
  if (document.pages.empty()) return 0;
  const float z = shown_zoom(), p = page_pitch();
  const auto focus = editor.selection.focus;
  if (auto caret = document.caret(focus.block, focus.offset)) {
    const float y = geo::kGap + float(caret->page) * p + caret->top * z * geo::kPxPerPt;
    if (y >= scroll_y && y < scroll_y + viewport_height)
      return std::min<std::size_t>(caret->page, document.pages.size() - 1);
  }
  const float at = std::floor((viewport_height / 3 + scroll_y - geo::kGap) / p);
  if (!(at > 0)) return 0;
  return std::min(std::size_t(std::min(at, 1e9f)), document.pages.size() - 1);
}

void App::sync_paper() {
  const auto look = page_look(appearance, night_page, system_light);
  if (look == paper_colours) return;
  paper_colours = look;
  if (page_renderer) page_renderer->look = look;
  invalidate_pages();
}

void App::invalidate_pages() {
  mark_pages();
  render_visible();
}

void App::take_pages(const std::optional<vorlan_layout::typeset::PlacedAgain>& placed,
                     const std::vector<ScenePlace>& scenes) {
  page_slots.resize(document.pages.size());
  for (auto& slot : page_slots) slot.dirty.fill(true);
  follow_layout(page_lines, document, page_slots, placed);
  // The tops of the layout taken over, found again only on the pages placed again.
  editing::take_scene_positions(*this, scenes);
  editing::follow_scene_positions(*this, placed);
  ++layout_pass;
  render_visible();
}

void App::mark_pages() {
  // A preview's pages follow the page look and zoom, as the open script's do.
  if (import)
    for (auto& slot : import->preview_slots) slot.dirty.fill(true);
  page_slots.resize(document.pages.size());
  for (auto& slot : page_slots) slot.dirty.fill(true);
  page_lines = page_line_spans(document);
  editing::take_scene_positions(*this);
  ++layout_pass;
}

void App::render_visible() {
  // While a script being imported shows its first pages, they stand in for the open script's.
  if (files::preview_of(*this)) return render_preview(*this, *import);
  const float z = shown_zoom();
  const auto visible =
      geo::visible_pages(scroll_y, viewport_height, geo::pitch(z, document.page_height));
  pages::keep_lines_near(*this, visible.first, visible.last);
  // Until the first slice of a long script's rest, which follows the window's first frame, only
  // the pages the viewport reaches are drawn: the one below them, drawn ahead for typing, comes
  // with that slice.
  const bool first_frame = layout_rest && !layout_rest->steps;
  const auto drawn =
      first_frame ? reached_pages(scroll_y, viewport_height, geo::pitch(z, document.page_height))
                  : visible;
  if (!page_renderer || page_slots.empty()) return;
  const float scale = geo::render_scale(z, raster_ui_scale(), device_ratio);
  auto [width, height] = geo::raster_size(document.page_width, document.page_height, scale);
  width = std::min(width, vorlan_render::kMaxBandSide);
  height = std::min(height, vorlan_render::kMaxBandSide);
  const auto bands = geo::bands(height);

  // Between an episode left and the next one laid out there are slots but no pages.
  const std::size_t count = std::min(page_slots.size(), document.pages.size());
  for (std::size_t v = drawn.first; v <= drawn.last && v < count; ++v) {
    PageSlot& slot = page_slots[v];
    if (slot.raster && slot.raster->width == width && slot.raster->height == height) {
      // Each run of neighbouring dirty bands is drawn in one pass.
      for (std::size_t k = 0; k < kPageBands;) {
        if (!slot.dirty[k]) {
          ++k;
          continue;
        }
        std::size_t end = k + 1;
        while (end < kPageBands && slot.dirty[end]) ++end;
        const std::uint32_t from = bands[k].start, to = bands[end - 1].end;
        draw_band(*page_renderer, document, v, scale, *slot.raster, from, to);
        ++render_counter;
        geo::log_rows(*slot.raster, render_counter, from, to);
        std::fill(slot.dirty.begin() + std::ptrdiff_t(k), slot.dirty.begin() + std::ptrdiff_t(end),
                  false);
        k = end;
      }
    } else {
      auto image = page_renderer->render(document, v, scale);
      ++render_counter;
      if (!slot.raster) rastered_slots.push_back(v);
      slot.raster = whole_page(std::move(image), render_counter);
      slot.dirty.fill(false);
    }
  }

  // The pages in view and one page either side of them count as seen now, so the margin is the
  // last to go when the budget is short.
  ++raster_pass;
  const std::size_t from = visible.first > 0 ? visible.first - 1 : 0;
  for (std::size_t v = from; v <= visible.last + 1 && v < page_slots.size(); ++v)
    page_slots[v].seen = raster_pass;
  trim_rasters(page_slots, rastered_slots, visible,
               pages::raster_budget_for(raster_budget, page_slots.size()));
}

void App::retypeset() {
  pages::lay_out_whole(*this);
  invalidate_pages();
}

Task App::set_zoom(float z) {
  const float before = shown_zoom();
  zoom = std::isfinite(z) ? std::clamp(z, 0.5f, 3.0f) : 1.0f;
  return rezoomed(before);
}

Task App::rezoomed(float before) {
  const float after = shown_zoom();
  if (std::abs(after - before) < kZoomEpsilon) return Task::none();
  const float was = scroll_y;
  scroll_y = after * (scroll_y / before);
  rezoom_scroll = std::pair{was, std::max(scroll_y, 0.0f)};
  invalidate_pages();
  return Task::scroll_to("pages", std::nullopt, std::max(scroll_y, 0.0f));
}

Task App::go_to_page(std::uint32_t number) {
  close_overlays();
  const auto& pages = document.pages;
  const auto found = std::ranges::find_if(
      pages, [&](const auto& page) { return page.numbered && page.number == number; });
  if (found == pages.end()) return Task::none();
  const auto index = std::size_t(found - pages.begin());
  const auto lines = document.lines_on_page(index);
  if (!lines.empty()) {
    const auto at = document.position_in_line(lines.front(), lines.front().x);
    editor.set_focus(at.block, at.offset, false);
  }
  scroll_y = std::max(float(index) * page_pitch(), 0.0f);
  render_visible();
  return Task::scroll_to("pages", std::nullopt, scroll_y);
}

bool App::uncover() {
  const bool covered = home.has_value() || report_open || compare.has_value();
  home.reset();
  report_open = false;
  compare.reset();
  if (covered) render_visible();
  return covered;
}

}  // namespace vorlan

namespace vorlan::pages {

void draw_changed_rows(App& app, const std::vector<ChangedRows>& changed) {
  if (changed.empty() || !app.page_renderer || files::preview_of(app)) return;
  const float z = app.shown_zoom();
  const auto visible = geo::visible_pages(app.scroll_y, app.viewport_height,
                                          geo::pitch(z, app.document.page_height));
  const float scale = geo::render_scale(z, app.raster_ui_scale(), app.device_ratio);
  auto [width, height] = geo::raster_size(app.document.page_width, app.document.page_height, scale);
  width = std::min(width, vorlan_render::kMaxBandSide);
  height = std::min(height, vorlan_render::kMaxBandSide);
  const std::size_t count = std::min(app.page_slots.size(), app.document.pages.size());
  for (const ChangedRows& c : changed) {
    if (c.page < visible.first || c.page > visible.last || c.page >= count) continue;
    PageSlot& slot = app.page_slots[c.page];
    if (!slot.raster || slot.raster->width != width || slot.raster->height != height) continue;
    const auto row = [&](float points, auto round) {
      return std::uint32_t(std::clamp(round(points * scale), 0.0f, float(height)));
    };
    const std::uint32_t from = row(c.top, [](float v) { return std::floor(v); });
    const std::uint32_t to = row(c.bottom, [](float v) { return std::ceil(v); });
    if (from < to) {
      draw_band(*app.page_renderer, app.document, c.page, scale, *slot.raster, from, to);
      ++app.render_counter;
      geo::log_rows(*slot.raster, app.render_counter, from, to);
    }
    slot.dirty.fill(false);
  }
}

std::size_t raster_budget_for(std::size_t budget, std::size_t pages) {
  return pages > kLongScriptPages ? budget / 4 : budget;
}

Task pages_scrolled(App& app, const toolkit::Viewport& vp) {
  const float before = app.shown_zoom();
  const bool caret_was_shown = editing::caret_away(app) == editing::CaretAway::InView;
  float offset = std::min(vp.offset.y, std::max(vp.content.height - vp.bounds.height, 0.0f));
  // A report of the offset from before a zoom change, laid out at the new zoom before the scroll
  // asked for reached the view: the pages stand where they were asked to.
  if (const auto asked = std::exchange(app.rezoom_scroll, std::nullopt);
      asked && std::abs(vp.offset.y - asked->first) < 0.5f)
    offset = std::min(asked->second, std::max(vp.content.height - vp.bounds.height, 0.0f));
  if (std::abs(offset - app.scroll_y) > 0.5f) app.context_menu.reset();
  app.scroll_y = offset;
  app.viewport_height = vp.bounds.height;
  app.viewport_width = vp.bounds.width;
  // Scrolled away from the caret: remember where the writer was, for the way back.
  if (caret_was_shown && editing::caret_away(app) != editing::CaretAway::InView)
    app.writing_place = app.editor.selection.focus;
  // The first report after a file reopened at its remembered place: the caret goes back to
  // the height it stood at, now that the viewport's size is known.
  if (const auto remembered = std::exchange(app.view_position, std::nullopt)) {
    (void)app.rezoomed(before);
    return files::show_caret_at(app, *remembered);
  }
  Task task = app.rezoomed(before);
  app.render_visible();
  return task;
}

Task show_pages(App& app) {
  const bool was_pages = app.main_view == 2;
  app.main_view = 2;
  app.board_hover.reset();
  if (!app.uncover() && was_pages) return Task::none();
  app.render_visible();
  return Task::scroll_to("pages", std::nullopt, std::max(app.scroll_y, 0.0f));
}

Task zoom_by(App& app, float factor) {
  return app.set_zoom(app.shown_zoom() * factor);
}

}  // namespace vorlan::pages
