#pragma once
// One shaped paragraph: the text as laid out, its Pango layout, and a plain
// copy of its lines, glyph runs and glyphs. Part of the typeset module (the
// Typesetter in <vorlan_layout/typeset.hpp> makes these).
//
// Threads: a Shaped is immutable and shared by std::shared_ptr<const Shaped>.
// Everything but `layout.pango` is plain data that any thread may read: the
// page rasteriser, the PDF writer and pagination draw and measure from the
// copy only. `layout.pango` may be queried (through <vorlan_layout/cursor.hpp>)
// only on the thread that owns the Typesetter that made it. Dropping the last
// reference is safe on any thread: a Pango layout released elsewhere is handed
// back to its owner and freed there.
//
// Geometry is in points, in paragraph coordinates: x from the left edge of
// the paragraph box, y downwards from the top of its first line. The vertical
// geometry of the copy is the truth: a line is as tall as the largest line
// factor times run size on it, with the baseline set so that the tallest
// ascent and descent are centred in it. Pango's own vertical positions differ
// for lines that mix fonts and are never used.
#include <vorlan_core/emphasis.hpp>
#include <vorlan_core/text.hpp>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

extern "C" {
typedef struct _PangoLayout PangoLayout;
typedef struct _cairo_scaled_font cairo_scaled_font_t;
}

namespace vorlan_layout::typeset {

// The alignment of a shaping request, in the paragraph's direction: start is
// the left edge of a left-to-right paragraph and the right edge of a
// right-to-left one.
enum class Alignment : std::uint8_t { Start = 0, End = 1, Center = 2 };

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};
inline constexpr Rgba kScriptInk{0, 0, 0, 255};
inline constexpr Rgba kWatermarkInk{0, 0, 0, 0x1a};

struct ScaledFontRelease {
  void operator()(cairo_scaled_font_t* font) const;
};

// The font of a glyph run, free of Pango, immutable: any thread may use it.
struct RunFont {
  // At `size` points, unhinted, with no synthesis applied: a drawer that
  // honours `synthetic_bold` or `synthetic_slant` does so itself.
  std::unique_ptr<cairo_scaled_font_t, ScaledFontRelease> scaled;
  std::string file;  // the font file
  std::uint32_t face_index = 0;
  std::string variations;       // fontconfig variation settings ("wght=700,..."); empty for none
  float size = 0;               // points
  bool synthetic_bold = false;  // the collection asks for emboldening
  std::int32_t synthetic_slant = 0;  // degrees; positive leans right; 0 for none
  float ascent = 0;                  // points above the baseline
  float descent = 0;                 // points below the baseline
  float underline_offset = 0;        // top of the underline, points above the baseline (< 0: below)
  float underline_thickness = 0;     // points
};

// A random-access iterator over a list read by index, giving what its operator[] gives.
template <class List, class Reference>
class IndexIterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = std::remove_cvref_t<Reference>;
  using difference_type = std::ptrdiff_t;
  using reference = Reference;
  using pointer = void;
  IndexIterator() = default;
  IndexIterator(const List* list, std::size_t at) : list_(list), at_(at) {}
  Reference operator*() const { return (*list_)[at_]; }
  Reference operator[](difference_type n) const { return (*list_)[at_ + std::size_t(n)]; }
  IndexIterator& operator++() { return ++at_, *this; }
  IndexIterator operator++(int) { return {list_, at_++}; }
  IndexIterator& operator--() { return --at_, *this; }
  IndexIterator operator--(int) { return {list_, at_--}; }
  IndexIterator& operator+=(difference_type n) { return at_ += std::size_t(n), *this; }
  IndexIterator& operator-=(difference_type n) { return at_ -= std::size_t(n), *this; }
  friend IndexIterator operator+(IndexIterator it, difference_type n) { return it += n; }
  friend IndexIterator operator+(difference_type n, IndexIterator it) { return it += n; }
  friend IndexIterator operator-(IndexIterator it, difference_type n) { return it -= n; }
  friend difference_type operator-(const IndexIterator& a, const IndexIterator& b) {
    return difference_type(a.at_) - difference_type(b.at_);
  }
  friend bool operator==(const IndexIterator& a, const IndexIterator& b) { return a.at_ == b.at_; }
  friend auto operator<=>(const IndexIterator& a, const IndexIterator& b) {
    return a.at_ <=> b.at_;
  }

 private:
  const List* list_ = nullptr;
  std::size_t at_ = 0;
};

struct Glyph {
  std::uint32_t id = 0;
  float x = 0;  // paragraph coordinates of the glyph origin
  float y = 0;
  float advance = 0;
  std::uint32_t cluster = 0;  // byte offset in Shaped::text of the first character it shows
  friend bool operator==(const Glyph&, const Glyph&) = default;
};

// The glyphs of a run. A long script holds some twenty million of them, so once the run is made
// (`pack`) they are kept in the least room that gives each back exactly as it was put in: what all
// the run's glyphs share (the baseline, the advance) is kept once, and what follows a rule from
// glyph to glyph (clusters counting up a byte a glyph, a pen stepping on by the advance from the
// run's start) is not kept at all, each rule checked on every glyph, to the bit, before it is
// trusted. A run of plain Latin text in one font so keeps 2 bytes a glyph; one with marks raised
// or lowered, or glyph ids past 16 bits, keeps all 20. Reading gives whole Glyph values.
class GlyphList {
 public:
  using Iterator = IndexIterator<GlyphList, Glyph>;

  GlyphList() = default;
  // Unpacked, as a list being made is.
  GlyphList(std::vector<Glyph> glyphs);  // NOLINT: a list is its glyphs

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Glyph operator[](std::size_t i) const;
  Glyph front() const { return (*this)[0]; }
  Glyph back() const { return (*this)[count_ - 1]; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, count_}; }
  // Bytes it holds on the heap.
  std::size_t bytes() const { return words_.capacity() * sizeof(std::uint16_t); }

  // While the run is made; a packed list is unpacked first.
  void reserve(std::size_t glyphs);
  void push_back(const Glyph& glyph);
  void shift_x(float dx);  // adds dx to every x
  void shift_y(float dy);  // adds dy to every y
  // Moves a made run's glyphs to another place in the text and onto another baseline: adds `by`
  // to every cluster and sets every y to `y`, without unpacking a packed list.
  void move(std::int64_t by, float y);
  // The same, adding `dy` to every y rather than setting it.
  void move_by(std::int64_t by, float dy);
  // Puts the glyphs in the least room that keeps them.
  void pack();

  friend bool operator==(const GlyphList& a, const GlyphList& b);

 private:
  // What is kept of each glyph, in 16-bit words, in this order: its id (two words when whole),
  // x and y (two words each), its advance (two), its cluster (two, or one less the base).
  enum Kept : std::uint8_t {
    kWhole = 1,    // each glyph as it came: 10 words
    kX = 2,        // else x: not kept when the pen steps on by the advance from `pen_`
    kAdvance = 4,  // else the one advance
    kCluster = 8,  // else clusters count up from the base
  };
  void unpack();
  std::size_t stride() const;
  std::vector<std::uint16_t> words_;
  std::uint32_t count_ = 0;
  std::uint32_t cluster_base_ = 0;
  std::int32_t pen_ = 0;  // 1/1024 pt: the first glyph's x
  float y_ = 0;
  float advance_ = 0;
  std::uint8_t kept_ = kWhole;
};

// A stretch of one line in one font, one bidi level and one style.
struct Run {
  vorlan_core::text::Range range;  // bytes of Shaped::text
  std::uint8_t level = 0;          // bidi embedding level; odd is right to left
  std::shared_ptr<const RunFont> font;
  float offset = 0;   // x of the run's left edge
  float advance = 0;  // width
  float baseline = 0;
  Rgba colour;
  bool underline = false;
  GlyphList glyphs;  // in visual order, left to right; invisible glyphs left out
};

struct Line {
  vorlan_core::text::Range range;  // bytes of Shaped::text, trailing spaces included
  float offset = 0;                // x of the line's left edge (after alignment)
  float advance = 0;               // logical width, trailing spaces included
  float top = 0;
  float bottom = 0;
  float baseline = 0;
  // Lines of one ink source (Layout::ink_source) with the same ink number, not 0, draw alike
  // about their paragraph's origin, in whichever paragraph: a line an edit left as it was keeps
  // its number. 0: nothing said, the line is known by its paragraph and its place in it.
  std::uint32_t ink = 0;
  std::vector<Run> runs;  // in visual order
};

namespace detail {
struct ReleaseQueue;
struct LinePart;
}  // namespace detail

// What a line's place is, as Lines::box reads it without making a moved line.
struct LineBox {
  vorlan_core::text::Range range;
  float advance = 0;
  float top = 0;
  float bottom = 0;
  float baseline = 0;
  std::uint32_t ink = 0;
};

// The lines of a layout. A paragraph set again after an edit shares the lines it keeps of the
// one it was made from rather than copying them: those before the edit as they are, those after
// it as the same lines moved on in the text by a number of bytes, each made the first time it is
// read, a block at a time (on any thread: made lines are immutable once shared). A moved line
// has its place, on the page and in the text, from the line it was moved from, and reads exactly
// as a copy of that line with every range and cluster moved on would.
class Lines {
 public:
  using Iterator = IndexIterator<Lines, const Line&>;

  Lines() = default;
  Lines(std::vector<Line> lines);  // NOLINT: lines are their list

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Line& operator[](std::size_t i) const;
  const Line& at(std::size_t i) const;  // throws std::out_of_range past the end
  const Line& front() const { return (*this)[0]; }
  const Line& back() const { return (*this)[size_ - 1]; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size_}; }
  // Line i's range, advance, top, bottom, baseline and ink, without making it when it is a moved
  // one.
  LineBox box(std::size_t i) const;

  // While the layout is made.
  void reserve(std::size_t lines);
  void push_back(Line line);
  // The lines, to be changed in place: lines shared with another layout are copied first.
  std::span<Line> own();
  // Appends lines [first, last) of `from`, moved `bytes` on in the text, sharing them.
  void append(const Lines& from, std::size_t first, std::size_t last, std::int64_t bytes = 0);
  // Whether lines [first, last) are, in both lists, the same lines taken over, wherever each is
  // moved in its text, and each has an ink number: they draw alike in either paragraph.
  bool drawn_alike(const Lines& other, std::size_t first, std::size_t last) const;
  // Whether lines [first, last) are lines [from, from + last - first) of `other` taken over, each
  // read from the same line as there, wherever it is moved in its text: they stand in the same
  // places down the page.
  bool taken_from(const Lines& other, std::size_t first, std::size_t last, std::size_t from) const;
  // The stretches of lines it holds apart: one for lines made in one go.
  std::size_t parts() const { return parts_.size(); }

 private:
  // The part that holds line i, and i's place in it.
  std::pair<const detail::LinePart*, std::size_t> locate(std::size_t i) const;
  // The last part, when it may take more lines, else a new one.
  detail::LinePart& open_part();
  std::vector<std::shared_ptr<detail::LinePart>> parts_;
  std::vector<std::size_t> ends_;  // each part's end, in lines
  std::size_t size_ = 0;
};

// A copy of `line` moved `bytes` on in the text: its range, its runs' ranges and its glyphs'
// clusters.
Line moved_line(const Line& line, std::int64_t bytes);

struct LayoutRelease {
  std::shared_ptr<detail::ReleaseQueue> queue;
  void operator()(PangoLayout* layout) const;
};

// The Pango layout of one stretch of the text. A paragraph of many lines is
// laid out in pieces cut at its line breaks (a piece's text ends before a
// U+000A that the next one follows), since Pango's work on one layout grows
// with its length times its number of line breaks.
//
// A long paragraph without line breaks, plain Latin (set without Pango's line
// breaking) or set by Pango, is cut at the starts of its lines instead, each
// piece ending where the next starts: its layout then holds its own lines and
// the next two too, so that Pango answers at the edge between two pieces as
// it would inside one. A layout may be shared by the paragraphs an edit made
// one from the other.
struct Piece {
  std::shared_ptr<PangoLayout> pango;  // freed through LayoutRelease
  std::size_t start = 0;               // bytes of Shaped::text that it holds
  std::size_t end = 0;
  std::size_t first_line = 0;  // index in Layout::lines of its first line
};

struct Layout {
  Lines lines;
  // The layouts the copy was made from, in text order, at least one: owner
  // thread only.
  std::vector<Piece> pieces;
  // Added to Pango's x positions to give paragraph x. Lines are broken at the
  // width plus a small tolerance; this takes the tolerance back out of the
  // alignment, so that an end-aligned line ends exactly at the width.
  float pango_dx = 0;
  // What numbered the lines' ink, held so that its address names no other while they live.
  std::shared_ptr<const void> ink_source;
};

struct Shaped {
  std::string text;  // U+200E (or U+200F when rtl) followed by the given text
  Layout layout;
  vorlan_core::emphasis::Marks marks;  // as given: offsets into the text without the mark
  float width = 0;                     // the width it was broken at
  float size = 0;                      // the font size
  float urdu_size = 0;                 // the size of Arabic-script runs
  float urdu_space = 0;                // extra width of a widened space, points
  bool rtl = false;
  Alignment align = Alignment::Start;
  Rgba colour;

  // The widest line's advance, trailing spaces included; 0 without lines. Read from the lines'
  // boxes: no moved line is made for it.
  float natural_width() const;
};

// Bytes of the direction mark at the start of Shaped::text.
inline constexpr std::size_t kMarkBytes = 3;

}  // namespace vorlan_layout::typeset
