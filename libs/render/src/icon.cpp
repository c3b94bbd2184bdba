// The icon is designed on a square of 1024 × 1024 units, y downwards, and
// drawn under scale(size / 1024), back to front: tile shadow, tile and its
// rim, the panel with its slots, the page's shadows, the page, the name and
// the four bars standing for lines of text.
#include <vorlan_render/icon.hpp>

#include "blur.hpp"
#include "cairo_detail.hpp"
#include "word_mark.hpp"

#include <vorlan_render/svg_path.hpp>

#include <algorithm>
#include <array>
#include <functional>

namespace vorlan_render::icon {
namespace {

using detail::Colour;
using detail::Stop;

constexpr double kDesign = 1024;

struct Pt {
  double x;
  double y;
};

// The tile's top-right corner, from the end of the top edge to the start of
// the right edge: a start point and three cubic segments.
constexpr std::array<Pt, 10> kCorner = {{{641.1979, 100},
                                         {722.62935, 100},
                                         {763.34415, 100},
                                         {807.17435, 113.85835},
                                         {855.0283, 131.2761},
                                         {892.7239, 168.9717},
                                         {910.14165, 216.82565},
                                         {924, 260.65585},
                                         {924, 301.37065},
                                         {924, 382.8021}}};

// The tile's outline, clockwise: each corner is the top-right one mirrored,
// and run backwards where one mirror turned it round.
void tile_outline(cairo_t* cr) {
  auto corner = [cr](bool mirror_x, bool mirror_y) {
    const bool reverse = mirror_x != mirror_y;
    std::array<Pt, 10> p{};
    for (std::size_t i = 0; i < p.size(); ++i) {
      Pt q = kCorner[reverse ? p.size() - 1 - i : i];
      if (mirror_x) q.x = kDesign - q.x;
      if (mirror_y) q.y = kDesign - q.y;
      p[i] = q;
    }
    cairo_line_to(cr, p[0].x, p[0].y);
    for (std::size_t i = 1; i + 2 < p.size(); i += 3)
      cairo_curve_to(cr, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, p[i + 2].x, p[i + 2].y);
  };
  cairo_new_path(cr);
  cairo_move_to(cr, kCorner[0].x, kCorner[0].y);
  corner(false, false);  // top right
  corner(false, true);   // bottom right
  corner(true, true);    // bottom left
  corner(true, false);   // top left
  cairo_close_path(cr);
}

void fill_with(cairo_t* cr, const detail::Pattern& pattern) {
  cairo_set_source(cr, pattern.get());
  cairo_fill(cr);
}

// A lit top edge and a shaded bottom edge: the outline stroked inside itself
// (only the inner half of the stroke shows) with a vertical gradient.
void rim(cairo_t* cr, const std::function<void()>& outline, double width, double y0, double y1,
         double top_alpha, double bottom_alpha) {
  cairo_save(cr);
  outline();
  cairo_clip(cr);
  outline();
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_miter_limit(cr, 4);
  const auto gradient = detail::linear_gradient(0, y0, 0, y1,
                                                {{0, {255, 255, 255, top_alpha}},
                                                 {0.3, {255, 255, 255, 0}},
                                                 {0.7, {0, 0, 0, 0}},
                                                 {1, {0, 0, 0, bottom_alpha}}});
  cairo_set_source(cr, gradient.get());
  cairo_stroke(cr);
  cairo_restore(cr);
}

void word_mark(cairo_t* cr, double scale) {
  const auto path = svg_path::parse(detail::kWordMark);
  if (!path) return;
  const auto box = svg_path::bounds(*path);
  if (!box) return;
  const double w = box->x1 - box->x0, h = box->y1 - box->y0;
  if (!(w > 0) && !(h > 0)) return;
  // Only the smaller factor, so that the mark keeps its proportions.
  const double k = !(w > 0) ? 250 / h : !(h > 0) ? 299.2 / w : std::min(299.2 / w, 250 / h);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, 566, 450);
  cairo_scale(cr, k, k);
  cairo_translate(cr, -(box->x0 + box->x1) / 2, -(box->y0 + box->y1) / 2);
  cairo_new_path(cr);
  detail::append_path(cr, *path);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  detail::set_source(cr, {22, 18, 14});
  cairo_fill(cr);
  cairo_restore(cr);
}

void draw(cairo_t* cr, double scale) {
  cairo_scale(cr, scale, scale);

  // Tile.
  detail::fill_blurred_rounded_rectangle(cr, 110, 116, 914, 934, 190, 14, {0, 0, 0, 80});
  tile_outline(cr);
  fill_with(cr,
            detail::radial_gradient(512, 380, 0, 640,
                                    {{0, {39, 48, 67}}, {0.45, {28, 35, 49}}, {1, {19, 24, 35}}}));
  rim(
      cr, [cr] { tile_outline(cr); }, 8, 100, 924, 44, 80);

  // Panel and slots.
  auto panel = [cr] {
    cairo_new_path(cr);
    detail::rounded_rectangle(cr, 236, 222, 412, 802, 26);
  };
  panel();
  fill_with(cr, detail::linear_gradient(236, 0, 352, 0, {{0, {61, 70, 90}}, {1, {42, 49, 65}}}));
  rim(cr, panel, 5, 222, 802, 48, 48);
  for (int i = 0; i < 6; ++i) {
    const double top = 250 + 96.0 * i, bottom = 294 + 96.0 * i;
    cairo_new_path(cr);
    detail::rounded_rectangle(cr, 269, top, 319, bottom, 10);
    fill_with(cr, detail::linear_gradient(0, top, 0, bottom, {{0, {7, 9, 14}}, {1, {22, 27, 38}}}));
  }

  // Page.
  detail::fill_blurred_rounded_rectangle(cr, 346, 230, 786, 830, 30, 24, {0, 0, 0, 96});
  detail::fill_blurred_rounded_rectangle(cr, 350, 216, 790, 816, 30, 5, {0, 0, 0, 72});
  auto page = [cr] {
    cairo_new_path(cr);
    detail::rounded_rectangle(cr, 352, 212, 792, 812, 30);
  };
  page();
  fill_with(cr,
            detail::linear_gradient(0, 212, 0, 812, {{0, {247, 241, 229}}, {1, {234, 224, 204}}}));
  page();
  fill_with(cr, detail::radial_gradient(572, 452, 0, 470,
                                        {{0.55, {138, 106, 58, 0}}, {1, {138, 106, 58, 34}}}));
  rim(cr, page, 6, 212, 812, 192, 40);

  word_mark(cr, scale);

  struct Bar {
    double x0, y0, x1, y1, radius, alpha;
  };
  constexpr Bar kBars[] = {{526, 609.5, 618, 622.5, 6.5, 208},
                           {446, 652.5, 698, 663.5, 5.5, 160},
                           {438, 686.5, 706, 697.5, 5.5, 160},
                           {486, 720.5, 658, 731.5, 5.5, 160}};
  for (const Bar& bar : kBars) {
    cairo_new_path(cr);
    detail::rounded_rectangle(cr, bar.x0, bar.y0, bar.x1, bar.y1, bar.radius);
    detail::set_source(cr, {22, 18, 14, bar.alpha});
    cairo_fill(cr);
  }
  cairo_identity_matrix(cr);
}

}  // namespace

Pixmap app_icon(std::uint16_t size) {
  Pixmap out;
  out.width = out.height = size;
  out.rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
  if (size == 0 || size > detail::kMaxSurfaceSide) return out;

  detail::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return out;
  {
    detail::Context cr(cairo_create(surface.get()));
    draw(cr.get(), size / kDesign);
    // A drawing that failed part way gives the transparent square, not half an icon.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return out;
  }
  cairo_surface_flush(surface.get());
  detail::argb_to_rgba(cairo_image_surface_get_data(surface.get()),
                       cairo_image_surface_get_stride(surface.get()), out.rgba.data(), size * 4,
                       size, size);
  return out;
}

std::vector<std::uint8_t> app_icon_rgba(std::uint16_t size) {
  return unpremultiplied(app_icon(size));
}

}  // namespace vorlan_render::icon
