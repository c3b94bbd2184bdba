// The page view's state that follows every layout: the page look, the page slots and the zoom.
#include <algorithm>
#include <cmath>

#include "app.hpp"
#include "editing/aftermath.hpp"

namespace vorlan {
namespace {

constexpr vorlan_render::Look kDarkPage{{0x2A, 0x29, 0x27}, {0xE6, 0xE1, 0xD3}};
constexpr vorlan_render::Look kSepiaPage{{0xF8, 0xF0, 0xDE}, {0x2E, 0x23, 0x17}};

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

// The zoom in effect: the asked zoom capped by the one that fits the canvas, at least 0.5.
float shown_zoom_of(const App& app) {
  float z = app.zoom;
  const float page_px = app.document.page_width * 4.0f / 3.0f;
  if (page_px > 0 && app.viewport_width - 96 > 0)
    z = std::min(z, std::floor((app.viewport_width - 96) / page_px * 100) / 100);
  return std::max(z, 0.5f);
}

}  // namespace

void App::sync_paper() {
  const auto look = page_look(appearance, night_page, system_light);
  if (look == paper_colours) return;
  paper_colours = look;
  if (page_renderer) page_renderer->look = look;
  invalidate_pages();
}

void App::invalidate_pages() {
  page_slots.resize(document.pages.size());
  for (auto& slot : page_slots) slot.dirty.fill(true);
  page_lines = page_line_spans(document);
  scene_tops = editing::scene_positions(*this);
  render_visible();
}

// The page rasters are drawn by the page view; until it shows pages nothing is drawn here.
void App::render_visible() {}

void App::retypeset() {
  document = typesetter->typeset(editor.script);
  invalidate_pages();
}

Task App::set_zoom(float z) {
  const float before = shown_zoom_of(*this);
  zoom = std::clamp(z, 0.5f, 3.0f);
  const float after = shown_zoom_of(*this);
  if (std::abs(after - before) < 1.1920929e-7f) return Task::none();
  scroll_y = after * (scroll_y / before);
  invalidate_pages();
  return Task::scroll_to("pages", std::nullopt, std::max(scroll_y, 0.0f));
}

}  // namespace vorlan
