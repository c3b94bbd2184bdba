/*
 * Draws soft shadows by rendering a rounded rectangle into an 8-bit mask, blurring the mask and
 * painting the colour through it. The rectangle's corners and sigma are first taken to device
 * pixels, which fix the mask's size and place. The blur turns sigma into three box widths and runs
 * each along the rows, then the columns. Where a mask is not worthwhile or cannot be made, the
 * sharp shape is filled instead.
 */
#include "blur.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorlan_render::detail {
namespace {

// One box blur of width 2r + 1 over `n` values `step` apart, from `in` to `out`.
void box(const float* in, float* out, int n, int step, int r) {
  // The sum slides along, so the cost does not depend on r. Dividing by the full width even at the
  // ends makes outside values count as 0: with r = 1, the values 3, 6, 9 become 3, 6, 5. `out`
  // must not overlap `in`, whose older values are read again when they leave the window.
  const float scale = 1.0f / static_cast<float>(2 * r + 1);
  float sum = 0;
  for (int i = 0; i < std::min(r, n); ++i) sum += in[i * step];
  for (int i = 0; i < n; ++i) {
    if (i + r < n) sum += in[(i + r) * step];
    if (i - r - 1 >= 0) sum -= in[(i - r - 1) * step];
    out[i * step] = sum * scale;
  }
}

}  // namespace

std::array<int, 3> box_widths(double sigma) {
  constexpr int n = 3;
  const double s2 = std::max(0.0, sigma) * std::max(0.0, sigma);
  int lower = static_cast<int>(std::floor(std::sqrt(12 * s2 / n + 1)));
  // Widths must be odd so that each box is centred on its pixel. For sigma 2 the root is 4.12, so
  // lower is 3 and upper 5; ideal is 1.5, rounded to 2, giving widths 3, 3, 5.
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double ideal =
      (12 * s2 - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4.0);
  const int m = static_cast<int>(std::lround(ideal));
  std::array<int, 3> widths{};
  for (int i = 0; i < n; ++i) widths[i] = i < m ? lower : upper;
  return widths;
}

void gaussian_blur_a8(unsigned char* data, int width, int height, int stride, double sigma) {
  if (width <= 0 || height <= 0 || !(sigma > 0)) return;
  const auto widths = box_widths(sigma);
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Floats carry the values between passes, so rounding to whole bytes happens once at the end.
  std::vector<float> a(count), b(count);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      a[static_cast<std::size_t>(y) * width + x] = data[static_cast<std::size_t>(y) * stride + x];
  // Rows go from a to b and columns back from b to a, so `a` holds the result after each width,
  // and also when a width of 1 is skipped.
  for (int w : widths) {
    const int r = w / 2;
    if (r == 0) continue;
    for (int y = 0; y < height; ++y)
      box(&a[static_cast<std::size_t>(y) * width], &b[static_cast<std::size_t>(y) * width], width,
          1, r);
    for (int x = 0; x < width; ++x) box(&b[x], &a[x], height, width, r);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      data[static_cast<std::size_t>(y) * stride + x] = static_cast<unsigned char>(
          std::clamp(std::lround(a[static_cast<std::size_t>(y) * width + x]), 0L, 255L));
}

void fill_blurred_rounded_rectangle(cairo_t* cr, double x0, double y0, double x1, double y1,
                                    double radius, double sigma, Colour colour) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  double dx[4] = {x0, x1, x0, x1};
  double dy[4] = {y0, y0, y1, y1};
  for (int i = 0; i < 4; ++i) cairo_user_to_device(cr, &dx[i], &dy[i]);
  const double left = *std::min_element(dx, dx + 4), right = *std::max_element(dx, dx + 4);
  const double top = *std::min_element(dy, dy + 4), bottom = *std::max_element(dy, dy + 4);
  // The root of the determinant is the mean scale of the two axes: scales of 1 and 4 both blur
  // with sigma doubled.
  const double device_sigma = sigma * std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));

  auto plain = [&] {
    rounded_rectangle(cr, x0, y0, x1, y1, radius);
    set_source(cr, colour);
    cairo_fill(cr);
  };
  if (!std::isfinite(device_sigma) || !std::isfinite(left + right + top + bottom)) return;
  if (device_sigma < 0.25) return plain();

  const double margin = std::ceil(3 * device_sigma) + 2;
  double rx0 = std::floor(left) - margin, ry0 = std::floor(top) - margin;
  double rx1 = std::ceil(right) + margin, ry1 = std::ceil(bottom) + margin;
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
    // Only what can reach the target's pixels needs a mask.
    rx0 = std::max(rx0, -margin);
    ry0 = std::max(ry0, -margin);
    rx1 = std::min(rx1, cairo_image_surface_get_width(target) + margin);
    ry1 = std::min(ry1, cairo_image_surface_get_height(target) + margin);
  }
  if (rx1 <= rx0 || ry1 <= ry0) return;
  if (rx1 - rx0 > kMaxSurfaceSide || ry1 - ry0 > kMaxSurfaceSide) return plain();
  const int width = static_cast<int>(rx1 - rx0), height = static_cast<int>(ry1 - ry0);

  Surface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
  if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return plain();
  {
    Context mc(cairo_create(mask.get()));
    cairo_matrix_t shifted = m;
    // The origin is a whole number of pixels, so mask and target pixels line up: with rx0 = -8,
    // device column 0 is mask column 8.
    shifted.x0 -= rx0;
    shifted.y0 -= ry0;
    cairo_set_matrix(mc.get(), &shifted);
    rounded_rectangle(mc.get(), x0, y0, x1, y1, radius);
    cairo_set_source_rgba(mc.get(), 0, 0, 0, 1);
    cairo_fill(mc.get());
    if (cairo_status(mc.get()) != CAIRO_STATUS_SUCCESS) return plain();
  }
  // Cairo requires a flush before its pixels are touched directly and a dirty mark afterwards.
  cairo_surface_flush(mask.get());
  gaussian_blur_a8(cairo_image_surface_get_data(mask.get()), width, height,
                   cairo_image_surface_get_stride(mask.get()), device_sigma);
  cairo_surface_mark_dirty(mask.get());

  cairo_save(cr);
  // The mask is already in device pixels, so the caller's transform must not apply a second time.
  cairo_identity_matrix(cr);
  set_source(cr, colour);
  cairo_mask_surface(cr, mask.get(), rx0, ry0);
  cairo_restore(cr);
}

}  // namespace vorlan_render::detail
