/*
 * Thin helpers over Cairo that scale 0 to 255 colours to Cairo's 0 to 1 range, build gradients,
 * add outlines to the context's current path and reorder pixels into RGBA bytes. The path helpers
 * neither clear the old path nor paint, so a caller starts a new path first and fills or strokes
 * afterwards. Gradients come back as owning handles.
 */
#include "cairo_detail.hpp"

#include <algorithm>
#include <cstring>
#include <numbers>

namespace vorlan_render::detail {
namespace {

Pattern with_stops(cairo_pattern_t* pattern, std::initializer_list<Stop> stops) {
  for (const Stop& s : stops) {
    cairo_pattern_add_color_stop_rgba(pattern, s.offset, s.colour.r / 255, s.colour.g / 255,
                                      s.colour.b / 255, s.colour.a / 255);
  }
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  return Pattern(pattern);
}

}  // namespace

void set_source(cairo_t* cr, Colour colour) {
  cairo_set_source_rgba(cr, colour.r / 255, colour.g / 255, colour.b / 255, colour.a / 255);
}

Pattern linear_gradient(double x0, double y0, double x1, double y1,
                        std::initializer_list<Stop> stops) {
  return with_stops(cairo_pattern_create_linear(x0, y0, x1, y1), stops);
}

Pattern radial_gradient(double cx, double cy, double r0, double r1,
                        std::initializer_list<Stop> stops) {
  return with_stops(cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1), stops);
}

void rounded_rectangle(cairo_t* cr, double x0, double y0, double x1, double y1, double radius) {
  // Needs x1 >= x0 and y1 >= y0, since std::clamp wants its low bound no higher than its high one.
  // A 10 by 4 box with radius 5 gets 2.
  const double r = std::clamp(radius, 0.0, std::min(x1 - x0, y1 - y0) / 2);
  constexpr double pi = std::numbers::pi;
  // Otherwise a line would join the first arc to the point where the path last ended.
  cairo_new_sub_path(cr);
  // Cairo links each arc to the one before with a straight line, so the four corners, clockwise
  // from the top right, also draw the edges.
  cairo_arc(cr, x1 - r, y0 + r, r, -pi / 2, 0);
  cairo_arc(cr, x1 - r, y1 - r, r, 0, pi / 2);
  cairo_arc(cr, x0 + r, y1 - r, r, pi / 2, pi);
  cairo_arc(cr, x0 + r, y0 + r, r, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

void append_path(cairo_t* cr, const svg_path::Path& path) {
  using svg_path::Verb;
  svg_path::Point current;
  svg_path::Point start;
  for (const auto& e : path.elements) {
    const auto& p = e.points;
    switch (e.verb) {
      case Verb::Move:
        cairo_move_to(cr, p[0].x, p[0].y);
        current = start = p[0];
        break;
      case Verb::Line:
        cairo_line_to(cr, p[0].x, p[0].y);
        current = p[0];
        break;
      // On one axis, a curve from 0 to 6 with control 3 gets cubic controls 2 and 4.
      case Verb::Quad: {
        // The cubic that traces the same parabola.
        const double c1x = current.x + 2.0 / 3 * (p[0].x - current.x);
        const double c1y = current.y + 2.0 / 3 * (p[0].y - current.y);
        const double c2x = p[1].x + 2.0 / 3 * (p[0].x - p[1].x);
        const double c2y = p[1].y + 2.0 / 3 * (p[0].y - p[1].y);
        cairo_curve_to(cr, c1x, c1y, c2x, c2y, p[1].x, p[1].y);
        current = p[1];
        break;
      }
      case Verb::Cubic:
        cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
        current = p[2];
        break;
      case Verb::Close:
        cairo_close_path(cr);
        // Closing goes back to the start of the subpath, so a quadratic that follows must be
        // reckoned from there.
        current = start;
        break;
    }
  }
}

void argb_to_rgba(const unsigned char* from, int from_stride, unsigned char* to, int to_stride,
                  int width, int height) {
  for (int y = 0; y < height; ++y) {
    const unsigned char* in = from + static_cast<std::ptrdiff_t>(y) * from_stride;
    unsigned char* out = to + static_cast<std::ptrdiff_t>(y) * to_stride;
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel;
      // The whole pixel is read before any byte is written, which is what allows converting in
      // place. 0x80402010 becomes the bytes 40 20 10 80.
      std::memcpy(&pixel, in + 4 * x, 4);
      out[4 * x] = static_cast<unsigned char>(pixel >> 16);
      out[4 * x + 1] = static_cast<unsigned char>(pixel >> 8);
      out[4 * x + 2] = static_cast<unsigned char>(pixel);
      out[4 * x + 3] = static_cast<unsigned char>(pixel >> 24);
    }
  }
}

}  // namespace vorlan_render::detail
