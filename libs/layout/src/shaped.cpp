#include <vorlan_layout/shaped.hpp>

#include "release_queue.hpp"

#include <cairo.h>
#include <pango/pango.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace vorlan_layout::typeset {

void ScaledFontRelease::operator()(cairo_scaled_font_t* font) const {
  cairo_scaled_font_destroy(font);
}

void LayoutRelease::operator()(PangoLayout* layout) const {
  if (queue) {
    queue->release(layout);
  } else {
    g_object_unref(layout);
  }
}

namespace {

constexpr std::size_t kWholeWords = 10;

std::uint32_t bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}
std::uint32_t read32(const std::uint16_t* w) {
  return std::uint32_t(w[0]) | (std::uint32_t(w[1]) << 16);
}
float read_real(const std::uint16_t* w) {
  return std::bit_cast<float>(read32(w));
}
void put32(std::vector<std::uint16_t>& out, std::uint32_t v) {
  out.push_back(std::uint16_t(v & 0xFFFF));
  out.push_back(std::uint16_t(v >> 16));
}
void put_whole(std::vector<std::uint16_t>& out, const Glyph& g) {
  put32(out, g.id);
  put32(out, bits(g.x));
  put32(out, bits(g.y));
  put32(out, bits(g.advance));
  put32(out, g.cluster);
}
// Points of 1/1024 pt, as the typesetter reckons them from Pango's units.
float points_of(std::int64_t units) {
  return static_cast<float>(static_cast<double>(units) / 1024.0);
}
// The whole number of units `p` points stand for exactly, if it does and is small enough to step.
std::optional<std::int32_t> exact_units(float p) {
  const double u = double(p) * 1024.0;
  if (!(std::abs(u) < double(1 << 30)) || u != std::floor(u)) return std::nullopt;
  const auto whole = std::int32_t(u);
  if (bits(points_of(whole)) != bits(p)) return std::nullopt;
  return whole;
}

}  // namespace

GlyphList::GlyphList(std::vector<Glyph> glyphs) {
  reserve(glyphs.size());
  for (const Glyph& g : glyphs) push_back(g);
}

std::size_t GlyphList::stride() const {
  if (kept_ & kWhole) return kWholeWords;
  return 1 + ((kept_ & kX) ? 2 : 0) + ((kept_ & kAdvance) ? 2 : 0) + ((kept_ & kCluster) ? 1 : 0);
}

Glyph GlyphList::operator[](std::size_t i) const {
  const std::uint16_t* w = words_.data() + i * stride();
  if (kept_ & kWhole)
    return {read32(w), read_real(w + 2), read_real(w + 4), read_real(w + 6), read32(w + 8)};
  Glyph g;
  g.id = *w++;
  g.y = y_;
  g.advance = advance_;
  if (kept_ & kX) {
    g.x = read_real(w);
    w += 2;
  }
  if (kept_ & kAdvance) {
    g.advance = read_real(w);
    w += 2;
  }
  if (!(kept_ & kX)) {
    const std::int64_t step = std::int64_t(double(advance_) * 1024.0);
    g.x = points_of(pen_ + std::int64_t(i) * step);
  }
  g.cluster = cluster_base_ + ((kept_ & kCluster) ? std::uint32_t(*w) : std::uint32_t(i));
  return g;
}

void GlyphList::reserve(std::size_t glyphs) {
  unpack();
  words_.reserve(kWholeWords * glyphs);
}

void GlyphList::unpack() {
  if (kept_ & kWhole) return;
  std::vector<std::uint16_t> whole;
  whole.reserve(kWholeWords * count_);
  for (std::size_t i = 0; i < count_; ++i) put_whole(whole, (*this)[i]);
  words_ = std::move(whole);
  kept_ = kWhole;
}

void GlyphList::push_back(const Glyph& g) {
  unpack();
  put_whole(words_, g);
  ++count_;
}

void GlyphList::shift_x(float dx) {
  unpack();
  for (std::size_t i = 0; i < count_; ++i) {
    std::uint16_t* x = words_.data() + kWholeWords * i + 2;
    const std::uint32_t moved = bits(read_real(x) + dx);
    x[0] = std::uint16_t(moved & 0xFFFF);
    x[1] = std::uint16_t(moved >> 16);
  }
}

void GlyphList::shift_y(float dy) {
  unpack();
  for (std::size_t i = 0; i < count_; ++i) {
    std::uint16_t* y = words_.data() + kWholeWords * i + 4;
    const std::uint32_t moved = bits(read_real(y) + dy);
    y[0] = std::uint16_t(moved & 0xFFFF);
    y[1] = std::uint16_t(moved >> 16);
  }
}

void GlyphList::move(std::int64_t by, float y) {
  if (!(kept_ & kWhole)) {
    cluster_base_ = std::uint32_t(std::int64_t(cluster_base_) + by);
    y_ = y;
    return;
  }
  for (std::size_t i = 0; i < count_; ++i) {
    std::uint16_t* w = words_.data() + kWholeWords * i;
    const std::uint32_t moved = std::uint32_t(std::int64_t(read32(w + 8)) + by);
    const std::uint32_t height = bits(y);
    w[4] = std::uint16_t(height & 0xFFFF);
    w[5] = std::uint16_t(height >> 16);
    w[8] = std::uint16_t(moved & 0xFFFF);
    w[9] = std::uint16_t(moved >> 16);
  }
}

void GlyphList::move_by(std::int64_t by, float dy) {
  if (!(kept_ & kWhole)) {
    cluster_base_ = std::uint32_t(std::int64_t(cluster_base_) + by);
    y_ += dy;
    return;
  }
  for (std::size_t i = 0; i < count_; ++i) {
    std::uint16_t* w = words_.data() + kWholeWords * i;
    const std::uint32_t moved = std::uint32_t(std::int64_t(read32(w + 8)) + by);
    const std::uint32_t height = bits(read_real(w + 4) + dy);
    w[4] = std::uint16_t(height & 0xFFFF);
    w[5] = std::uint16_t(height >> 16);
    w[8] = std::uint16_t(moved & 0xFFFF);
    w[9] = std::uint16_t(moved >> 16);
  }
}

void GlyphList::pack() {
  if (!(kept_ & kWhole)) return;
  if (count_ == 0) {
    words_ = {};
    return;
  }
  // Every rule is checked on every glyph, comparing bits, so that what is read back is what
  // was put in.
  const Glyph first = (*this)[0];
  const auto step = exact_units(first.advance);
  const auto pen = exact_units(first.x);
  bool even = true, counted = true, stepped = step && pen && std::abs(*step) < (1 << 20);
  std::uint32_t lowest = first.cluster, highest = first.cluster;
  for (std::size_t i = 0; i < count_; ++i) {
    const Glyph g = (*this)[i];
    if (g.id > 0xFFFF || bits(g.y) != bits(first.y)) {
      words_.shrink_to_fit();
      return;
    }
    even = even && bits(g.advance) == bits(first.advance);
    counted = counted && std::uint64_t(g.cluster) == std::uint64_t(first.cluster) + i;
    stepped = stepped && bits(g.x) == bits(points_of(std::int64_t(*pen) + std::int64_t(i) * *step));
    lowest = std::min(lowest, g.cluster);
    highest = std::max(highest, g.cluster);
  }
  if (!counted && highest - lowest > 0xFFFF) {
    words_.shrink_to_fit();
    return;
  }
  stepped = stepped && even;
  const std::uint8_t kept =
      std::uint8_t((stepped ? 0 : kX) | (even ? 0 : kAdvance) | (counted ? 0 : kCluster));
  const std::uint32_t base = counted ? first.cluster : lowest;
  std::vector<std::uint16_t> packed;
  packed.reserve(count_ * (1 + ((kept & kX) ? 2 : 0) + ((kept & kAdvance) ? 2 : 0) +
                           ((kept & kCluster) ? 1 : 0)));
  for (std::size_t i = 0; i < count_; ++i) {
    const Glyph g = (*this)[i];
    packed.push_back(std::uint16_t(g.id));
    if (kept & kX) put32(packed, bits(g.x));
    if (kept & kAdvance) put32(packed, bits(g.advance));
    if (kept & kCluster) packed.push_back(std::uint16_t(g.cluster - base));
  }
  words_ = std::move(packed);
  cluster_base_ = base;
  pen_ = stepped ? *pen : 0;
  y_ = first.y;
  advance_ = even ? first.advance : 0;
  kept_ = kept;
}

bool operator==(const GlyphList& a, const GlyphList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

float Shaped::natural_width() const {
  float widest = 0;
  for (const auto& line : layout.lines) widest = std::max(widest, line.advance);
  return widest;
}

}  // namespace vorlan_layout::typeset
