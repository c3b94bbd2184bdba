#pragma once
// Owning handles for Cairo objects and the small drawing helpers shared by
// the icon and the page rasteriser.
#include <vorlan_render/svg_path.hpp>

#include <cairo.h>

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace vorlan_render::detail {

struct SurfaceRelease {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextRelease {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct PatternRelease {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
struct OptionsRelease {
  void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};

using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using Context = std::unique_ptr<cairo_t, ContextRelease>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternRelease>;
using FontOptions = std::unique_ptr<cairo_font_options_t, OptionsRelease>;

// Cairo's image surfaces are limited to this many pixels on each side.
inline constexpr std::int32_t kMaxSurfaceSide = 32767;

// 8-bit red, green, blue and alpha out of 255.
struct Colour {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 255;
};

struct Stop {
  double offset = 0;
  Colour colour;
};

void set_source(cairo_t* cr, Colour colour);
// Gradients with their end colours extended beyond the stops.
Pattern linear_gradient(double x0, double y0, double x1, double y1,
                        std::initializer_list<Stop> stops);
Pattern radial_gradient(double cx, double cy, double r0, double r1,
                        std::initializer_list<Stop> stops);

// Adds a closed rounded rectangle to the current path; the radius is cut to
// half the shorter side.
void rounded_rectangle(cairo_t* cr, double x0, double y0, double x1, double y1, double radius);
// Adds the path to the current path; quadratic segments become cubic ones.
void append_path(cairo_t* cr, const svg_path::Path& path);

// Copies a premultiplied native-endian ARGB32 buffer as RGBA bytes (in place
// when `from` is `to`),
// `from` and `to` both `width` × `height` with their own strides in bytes.
void argb_to_rgba(const unsigned char* from, int from_stride, unsigned char* to, int to_stride,
                  int width, int height);

}  // namespace vorlan_render::detail
