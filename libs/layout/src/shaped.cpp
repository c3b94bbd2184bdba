/*
 * Stores shaped glyphs compactly and lets one paragraph's lines be reused in another without
 * copying them. A glyph list is filled in a ten-word form, may then be packed into as little as
 * one 16-bit word a glyph, and goes back to the full form before glyphs are added or shifted.
 * Lines are held as parts, stretches of a shared vector of lines with a byte offset, so appending
 * lines from another layout copies none of them unless the parts grow too many. Reading a moved
 * line builds a block of adjusted copies on first use, which several threads may do at once.
 * Writing goes through sole ownership, checked by use counts, so that other holders keep what they
 * had.
 */
#include <vorlan_layout/shaped.hpp>

#include "release_queue.hpp"

#include <cairo.h>
#include <pango/pango.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace vorlan_layout::typeset {

void ScaledFontRelease::operator()(cairo_scaled_font_t* font) const {
  cairo_scaled_font_destroy(font);
}

void LayoutRelease::operator()(PangoLayout* layout) const {
  // With a queue the layout is handed over to it; without one the reference is dropped here, on
  // the calling thread.
  if (queue) {
    queue->release(layout);
  } else {
    g_object_unref(layout);
  }
}

namespace {

// Id, x, y, advance and cluster at two 16-bit words apiece, so x starts at word 2, y at 4, advance
// at 6 and cluster at 8.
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
  // The negated comparison also turns away NaN. 12.5 pt gives 12800 units and passes; 0.1 pt gives
  // about 102.4 and does not.
  if (!(std::abs(u) < double(1 << 30)) || u != std::floor(u)) return std::nullopt;
  const auto whole = std::int32_t(u);
  // Comparing bits refuses a value that would not come back identical, such as negative zero,
  // which returns as positive zero.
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
  // The id takes one word, and x, advance and cluster add theirs only where kept: from 1 word for
  // an evenly stepped run to 6 with all three.
  return 1 + ((kept_ & kX) ? 2 : 0) + ((kept_ & kAdvance) ? 2 : 0) + ((kept_ & kCluster) ? 1 : 0);
}

Glyph GlyphList::operator[](std::size_t i) const {
  const std::uint16_t* w = words_.data() + i * stride();
  if (kept_ & kWhole)
    return {read32(w), read_real(w + 2), read_real(w + 4), read_real(w + 6), read32(w + 8)};
  Glyph g;
  // The packed order is id, x, advance, cluster, as pack() writes it; the pointer moves past the
  // fields that are present.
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
    // x is left out only when the advance is shared and a whole number of units, so this product
    // is exact. With a pen of 1024 and an advance of 6 pt (6144 units), glyph 2 is at 1024 + 12288
    // = 13312 units, or 13 pt.
    const std::int64_t step = std::int64_t(double(advance_) * 1024.0);
    g.x = points_of(pen_ + std::int64_t(i) * step);
  }
  // Without kept clusters they count up by one from the base; otherwise the word is an offset from
  // it.
  g.cluster = cluster_base_ + ((kept_ & kCluster) ? std::uint32_t(*w) : std::uint32_t(i));
  return g;
}

void GlyphList::reserve(std::size_t glyphs) {
  // Room is reckoned in ten-word glyphs, so the list must be in that form first.
  unpack();
  words_.reserve(kWholeWords * glyphs);
}

void GlyphList::unpack() {
  if (kept_ & kWhole) return;
  std::vector<std::uint16_t> whole;
  whole.reserve(kWholeWords * count_);
  // The glyphs are read through the packed fields, so the words and the flags are replaced only
  // after this loop.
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
  // A shifted x need not lie on the unit grid that packed positions are derived from, so the list
  // is made whole, and stays so until pack() is called again.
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
    // Packed clusters are relative to the base and y is shared, so the whole list moves in
    // constant time. A negative move works through wraparound of the unsigned cast.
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

// Like move(), but the height is added to the present one instead of replacing it.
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
  // Steps must be under 2^20 units, which is 1024 pt, and both the pen and the advance must be
  // exact in units.
  bool even = true, counted = true, stepped = step && pen && std::abs(*step) < (1 << 20);
  std::uint32_t lowest = first.cluster, highest = first.cluster;
  for (std::size_t i = 0; i < count_; ++i) {
    const Glyph g = (*this)[i];
    // An id beyond 16 bits or a second height has no place in the packed form: the list stays
    // whole and gives back only its spare capacity.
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
  // Offsets from the lowest cluster must fit one word, unless the clusters count up by one and
  // need no words at all.
  if (!counted && highest - lowest > 0xFFFF) {
    words_.shrink_to_fit();
    return;
  }
  // A derived x is computed from the shared advance, so it cannot be used where advances differ.
  stepped = stepped && even;
  const std::uint8_t kept =
      std::uint8_t((stepped ? 0 : kX) | (even ? 0 : kAdvance) | (counted ? 0 : kCluster));
  // Taking the lowest keeps offsets from going negative: clusters 9, 8, 7 get base 7 and offsets
  // 2, 1, 0.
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
  // The members change only now, since the loop above still read the glyphs in their old form.
  words_ = std::move(packed);
  cluster_base_ = base;
  pen_ = stepped ? *pen : 0;
  y_ = first.y;
  advance_ = even ? first.advance : 0;
  kept_ = kept;
}

// Compares glyphs as read back, so a packed list can equal a whole one.
bool operator==(const GlyphList& a, const GlyphList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

namespace detail {

// Lines [first, first + count) of `base`, moved `bytes` on in the text. Unmoved, it is read from
// `base` itself; moved, from blocks of kBlockLines lines made from `base` when first read.
struct LinePart {
  static constexpr std::size_t kBlockLines = 64;
  std::shared_ptr<std::vector<Line>> base;  // changed only while no other part holds it
  std::size_t first = 0;
  std::size_t count = 0;
  std::int64_t bytes = 0;
  bool inked = true;  // whether every line of it is known to have an ink number
  std::unique_ptr<std::atomic<std::vector<Line>*>[]> blocks;  // when moved

  LinePart(std::shared_ptr<std::vector<Line>> lines, std::size_t from, std::size_t n,
           std::int64_t by)
      : base(std::move(lines)), first(from), count(n), bytes(by) {
    if (bytes != 0) {
      // Rounded up: 130 lines take 3 blocks, the last holding 2.
      const std::size_t made = (count + kBlockLines - 1) / kBlockLines;
      blocks = std::make_unique<std::atomic<std::vector<Line>*>[]>(made);
      for (std::size_t b = 0; b < made; ++b) blocks[b].store(nullptr, std::memory_order_relaxed);
    }
  }
  LinePart(const LinePart&) = delete;
  LinePart& operator=(const LinePart&) = delete;
  // Nobody else can hold the part by now, so relaxed loads are enough; blocks that were not read
  // are null.
  ~LinePart() {
    if (!blocks) return;
    for (std::size_t b = 0; b < (count + kBlockLines - 1) / kBlockLines; ++b)
      delete blocks[b].load(std::memory_order_relaxed);
  }

  const Line& at(std::size_t j) const {
    if (bytes == 0) return (*base)[first + j];
    const std::size_t b = j / kBlockLines;
    // Acquire pairs with the exchange below, so a block seen here has all its lines filled in.
    std::vector<Line>* block = blocks[b].load(std::memory_order_acquire);
    if (!block) {
      auto made = std::make_unique<std::vector<Line>>();
      const std::size_t from = b * kBlockLines, to = std::min(count, from + kBlockLines);
      made->reserve(to - from);
      for (std::size_t k = from; k < to; ++k)
        made->push_back(moved_line((*base)[first + k], bytes));
      std::vector<Line>* expected = nullptr;
      // Only one block can be installed in a slot. A thread that loses frees its own copy through
      // the unique_ptr and uses the winner's, so references given out stay valid as long as the
      // part.
      if (blocks[b].compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel,
                                            std::memory_order_acquire)) {
        block = made.release();
      } else {
        block = expected;  // another thread made it first
      }
    }
    return (*block)[j % kBlockLines];
  }
};

}  // namespace detail

namespace {

// Past this many parts a paragraph's lines are gathered into one again, so that reading a line
// stays a short search however many edits the paragraph went through.
constexpr std::size_t kMostParts = 256;

}  // namespace

Line moved_line(const Line& line, std::int64_t bytes) {
  Line out = line;
  // A negative move wraps to a large unsigned value, and adding it wraps back: 10 moved by -3
  // becomes 7.
  const auto by = std::size_t(bytes);
  out.range = {out.range.start + by, out.range.end + by};
  for (Run& run : out.runs) {
    run.range = {run.range.start + by, run.range.end + by};
    run.glyphs.move_by(bytes, 0);
  }
  return out;
}

Lines::Lines(std::vector<Line> lines) {
  if (lines.empty()) return;
  size_ = lines.size();
  const bool inked = std::ranges::all_of(lines, [](const Line& line) { return line.ink != 0; });
  parts_.push_back(std::make_shared<detail::LinePart>(
      std::make_shared<std::vector<Line>>(std::move(lines)), 0, size_, 0));
  parts_.back()->inked = inked;
  ends_.push_back(size_);
}

std::pair<const detail::LinePart*, std::size_t> Lines::locate(std::size_t i) const {
  assert(i < size_ && "a line of the layout");
  if (parts_.size() == 1) return {parts_.front().get(), i};
  const auto k = std::size_t(std::upper_bound(ends_.begin(), ends_.end(), i) - ends_.begin());
  return {parts_[k].get(), i - (k == 0 ? 0 : ends_[k - 1])};
}

const Line& Lines::operator[](std::size_t i) const {
  const auto [part, j] = locate(i);
  return part->at(j);
}

const Line& Lines::at(std::size_t i) const {
  if (i >= size_) throw std::out_of_range("no such line");
  return (*this)[i];
}

LineBox Lines::box(std::size_t i) const {
  const auto [part, j] = locate(i);
  // Reads the base line and adds the offset itself, so asking for a box does not build a block of
  // moved copies.
  const Line& line = (*part->base)[part->first + j];
  const auto by = std::size_t(part->bytes);
  return {{line.range.start + by, line.range.end + by},
          line.advance,
          line.top,
          line.bottom,
          line.baseline,
          line.ink};
}

detail::LinePart& Lines::open_part() {
  detail::LinePart* last = parts_.empty() ? nullptr : parts_.back().get();
  // Lines are added to the last part's own when nothing else holds them.
  if (last && parts_.back().use_count() == 1 && last->bytes == 0 && last->base.use_count() == 1 &&
      last->first + last->count == last->base->size())
    return *last;
  // A part that is shared, moved or ends before its base does cannot grow in place, so a fresh
  // empty one is started, ending where the lines now end.
  parts_.push_back(
      std::make_shared<detail::LinePart>(std::make_shared<std::vector<Line>>(), 0, 0, 0));
  ends_.push_back(size_);
  return *parts_.back();
}

void Lines::reserve(std::size_t lines) {
  // The count is of the whole paragraph's lines, not of further ones.
  if (lines <= size_) return;
  detail::LinePart& part = open_part();
  part.base->reserve(part.base->size() + (lines - size_));
}

void Lines::push_back(Line line) {
  detail::LinePart& part = open_part();
  part.inked = part.inked && line.ink != 0;
  part.base->push_back(std::move(line));
  ++part.count;
  // The last end must grow with the part and the total, or locate() would miss the new line.
  ++ends_.back();
  ++size_;
}

std::span<Line> Lines::own() {
  if (size_ == 0) return {};
  const detail::LinePart& only = *parts_.front();
  // Both counts matter: another holder may share the part itself, or have a part of its own over
  // the same base, as append() makes.
  const bool owned = parts_.size() == 1 && parts_.front().use_count() == 1 && only.bytes == 0 &&
                     only.base.use_count() == 1 && only.first == 0 &&
                     only.count == only.base->size();
  if (!owned) {
    std::vector<Line> all;
    all.reserve(size_);
    for (std::size_t i = 0; i < size_; ++i) all.push_back((*this)[i]);
    *this = Lines(std::move(all));
  }
  parts_.front()->inked = false;  // the caller may change the numbers
  return {*parts_.front()->base};
}

// Compares where lines are stored, not what they hold, so false means only that likeness is not
// known. The byte offset is left out: lines moved in the text still count as alike.
bool Lines::drawn_alike(const Lines& other, std::size_t first, std::size_t last) const {
  if (last > size_ || last > other.size_) return false;
  for (std::size_t i = first; i < last;) {
    const auto [a, ja] = locate(i);
    const auto [b, jb] = other.locate(i);
    if (a->base != b->base || a->first + ja != b->first + jb || !a->inked || !b->inked)
      return false;
    // Goes on by the shorter of the two remaining stretches, so a whole stretch costs one
    // comparison.
    i += std::min(a->count - ja, b->count - jb);
  }
  return true;
}

bool Lines::taken_from(const Lines& other, std::size_t first, std::size_t last,
                       std::size_t from) const {
  // The order matters: the earlier tests keep both subtractions from wrapping below zero.
  if (first > last || last > size_ || from > other.size_ || last - first > other.size_ - from)
    return false;
  for (std::size_t i = first, o = from; i < last;) {
    const auto [a, ja] = locate(i);
    const auto [b, jb] = other.locate(o);
    if (a->base != b->base || a->first + ja != b->first + jb) return false;
    const std::size_t step = std::min(a->count - ja, b->count - jb);
    i += step;
    o += step;
  }
  return true;
}

void Lines::append(const Lines& from, std::size_t first, std::size_t last, std::int64_t bytes) {
  last = std::min(last, from.size_);
  for (std::size_t k = 0, start = 0; k < from.parts_.size() && first < last; ++k) {
    const std::size_t end = from.ends_[k];
    if (end > first) {
      const detail::LinePart& part = *from.parts_[k];
      const std::size_t take = std::min(end, last) - first;
      parts_.push_back(std::make_shared<detail::LinePart>(part.base, part.first + (first - start),
                                                          take, part.bytes + bytes));
      // A new part starts out marked as inked, so the source's mark has to be carried over.
      parts_.back()->inked = part.inked;
      size_ += take;
      ends_.push_back(size_);
      first += take;
    }
    start = end;
  }
  if (parts_.size() > kMostParts) own();
}

float Shaped::natural_width() const {
  float widest = 0;
  // Boxes are enough here and leave moved lines unbuilt; a paragraph without lines gives 0.
  for (std::size_t i = 0; i < layout.lines.size(); ++i)
    widest = std::max(widest, layout.lines.box(i).advance);
  return widest;
}

}  // namespace vorlan_layout::typeset
