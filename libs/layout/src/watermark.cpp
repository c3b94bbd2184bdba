/*
 * Shapes the watermark text on its own and then works out the transform that lays it along the
 * page's diagonal, centred and shrunk where needed. The shaped result is passed back in to be
 * measured, and text with nothing visible gets no transform.
 */
#include <vorlan_layout/watermark.hpp>

#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>
#include <vorlan_layout/typeset.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlan_layout::typeset {

namespace text = vorlan_core::text;

namespace {

// A line's width without its trailing spaces: from the first to the end of
// the last glyph that shows a character other than white space.
float visible_width(const Shaped& shaped, const Line& line) {
  // The bounds start reversed, so a line without a visible glyph ends with hi below lo and gives
  // 0.
  float lo = std::numeric_limits<float>::infinity(), hi = -lo;
  for (const Run& run : line.runs) {
    for (const Glyph& glyph : run.glyphs) {
      std::size_t at = std::min<std::size_t>(glyph.cluster, shaped.text.size());
      if (at >= shaped.text.size() || text::is_white_space(text::next(shaped.text, at))) continue;
      lo = std::min(lo, glyph.x);
      hi = std::max(hi, glyph.x + glyph.advance);
    }
  }
  return hi > lo ? hi - lo : 0;
}

}  // namespace

Shaped Typesetter::watermark(std::string_view given) {
  const std::string_view trimmed = text::trim(given);
  const bool rtl =
      vorlan_core::lang::detect_direction(trimmed) == vorlan_core::lang::Direction::RightToLeft;
  return shape_with(trimmed, {}, std::numeric_limits<float>::infinity(), 72, rtl, Alignment::Start,
                    kWatermarkInk);
}

std::optional<Transform> watermark_transform(std::pair<float, float> page_size,
                                             const Shaped& watermark) {
  const auto& lines = watermark.layout.lines;
  if (lines.empty()) return std::nullopt;
  float w = 0;
  for (const Line& line : lines) w = std::max(w, visible_width(watermark, line));
  if (!(w > 0)) return std::nullopt;
  const auto [page_w, page_h] = page_size;
  const float h = lines.back().bottom - lines.front().top;
  // Scaling only shrinks. A 612 by 792 page has a diagonal of about 1001, so a width of 1000 gives
  // about 0.78, while a width of 500 would give 1.56 and is held at 1.
  const float s = std::min(std::hypot(page_w, page_h) * 0.78f / w, 1.0f);
  const float t = std::atan(page_h / page_w);
  Transform m;
  m.a = s * std::cos(t);
  m.b = -s * std::sin(t);
  m.c = s * std::sin(t);
  m.d = s * std::cos(t);
  // The offsets are solved so that the point (w / 2, h / 2) lands on the middle of the page after
  // turning and scaling.
  m.e = page_w / 2 - (w / 2 * m.a + h / 2 * m.c);
  m.f = page_h / 2 - (w / 2 * m.b + h / 2 * m.d);
  return m;
}

}  // namespace vorlan_layout::typeset
