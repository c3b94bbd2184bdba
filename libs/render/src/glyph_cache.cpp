#include <vorlan_render/glyph_cache.hpp>

#include "cairo_detail.hpp"

#include <cairo.h>

#include <bit>
#include <functional>

namespace vorlan_render {
namespace {

std::size_t mix(std::size_t seed, std::uint64_t value) {
  return seed ^
         (std::hash<std::uint64_t>{}(value) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

}  // namespace

std::size_t DeviceFontKeyHash::operator()(const DeviceFontKey& key) const {
  std::size_t h = std::hash<const void*>{}(key.face);
  for (double v : key.font) h = mix(h, std::bit_cast<std::uint64_t>(v));
  for (double v : key.device) h = mix(h, std::bit_cast<std::uint64_t>(v));
  return mix(h, key.hinted);
}

std::optional<DeviceFontKey> device_font_key(const vorlan_layout::typeset::RunFont& font,
                                             const Transform& device, bool hinted) {
  if (!font.scaled) return std::nullopt;
  cairo_matrix_t m;
  cairo_scaled_font_get_font_matrix(font.scaled.get(), &m);
  DeviceFontKey key;
  key.face = cairo_scaled_font_get_font_face(font.scaled.get());
  // 0.0 and -0.0 are the same matrix.
  auto same_zero = [](double v) { return v == 0 ? 0.0 : v; };
  key.font[0] = same_zero(m.xx);
  key.font[1] = same_zero(m.yx);
  key.font[2] = same_zero(m.xy);
  key.font[3] = same_zero(m.yy);
  key.device[0] = same_zero(device.xx);
  key.device[1] = same_zero(device.yx);
  key.device[2] = same_zero(device.xy);
  key.device[3] = same_zero(device.yy);
  key.hinted = hinted;
  return key;
}

cairo_scaled_font_t* prepare(GlyphCache& cache, const vorlan_layout::typeset::RunFont& font,
                             const Transform& device, bool hinted) {
  const auto key = device_font_key(font, device, hinted);
  if (!key) return nullptr;
  if (auto it = cache.fonts.find(*key); it != cache.fonts.end()) {
    it->second.used = cache.call;
    return it->second.scaled.get();
  }
  cairo_matrix_t font_matrix, ctm;
  cairo_scaled_font_get_font_matrix(font.scaled.get(), &font_matrix);
  cairo_matrix_init(&ctm, device.xx, device.yx, device.xy, device.yy, 0, 0);
  detail::FontOptions options(cairo_font_options_create());
  cairo_scaled_font_get_font_options(font.scaled.get(), options.get());
  // Outlines are hinted lightly for crisper text on screen, except on sheared
  // runs. Positions come from the layout, never from these metrics, which are
  // hinted too: Cairo reckons from them the rows a glyph that a band's edge
  // cuts can touch, and unhinted ones leave out the row a hinted outline
  // reaches into, so the band would lack ink the whole page has.
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_hint_style(options.get(),
                                    hinted ? CAIRO_HINT_STYLE_SLIGHT : CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  cairo_scaled_font_t* scaled =
      cairo_scaled_font_create(key->face, &font_matrix, &ctm, options.get());
  if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
    cairo_scaled_font_destroy(scaled);
    return nullptr;
  }
  DeviceFont entry;
  entry.scaled.reset(scaled);
  entry.used = cache.call;
  cache.fonts.emplace(*key, std::move(entry));
  return scaled;
}

cairo_scaled_font_t* find(const GlyphCache& cache, const vorlan_layout::typeset::RunFont& font,
                          const Transform& device, bool hinted) {
  const auto key = device_font_key(font, device, hinted);
  if (!key) return nullptr;
  const auto it = cache.fonts.find(*key);
  return it == cache.fonts.end() ? nullptr : it->second.scaled.get();
}

void begin_call(GlyphCache& cache) {
  ++cache.call;
}

void end_call(GlyphCache& cache) {
  if (cache.fonts.size() <= kMaxDeviceFonts) return;
  std::erase_if(cache.fonts, [&](const auto& entry) { return entry.second.used != cache.call; });
}

}  // namespace vorlan_render
