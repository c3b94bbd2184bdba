#pragma once
// Soft shadows: a Gaussian blur of an 8-bit coverage mask (three box blurs,
// which approach the Gaussian closely at a cost per pixel that does not grow
// with the deviation) and a blurred rounded rectangle drawn with it.
#include "cairo_detail.hpp"

#include <array>

namespace vorlan_render::detail {

// The widths (odd, in pixels) of the three box blurs whose variances add up
// to about sigma².
std::array<int, 3> box_widths(double sigma);

// Blurs `width` × `height` coverage values in place; `stride` is in bytes.
// Values beyond the edges count as 0.
void gaussian_blur_a8(unsigned char* data, int width, int height, int stride, double sigma);

// Fills the rounded rectangle (x0, y0)–(x1, y1), in the user space of `cr`,
// blurred by a Gaussian of standard deviation `sigma` user units, with the
// colour. The user space may scale and translate, not rotate.
void fill_blurred_rounded_rectangle(cairo_t* cr, double x0, double y0, double x1, double y1,
                                    double radius, double sigma, Colour colour);

}  // namespace vorlan_render::detail
