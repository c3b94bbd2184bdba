#pragma once
// Shaped text: UTF-8 in, laid out by Qt (bidirectional, shaped, wrapped), with
// positions in UTF-8 byte offsets. The map between those offsets and Qt's UTF-16
// indices lives in Utf16Map.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <toolkit/geometry.hpp>
#include <toolkit/length.hpp>
#include <toolkit/style.hpp>

class QString;

namespace toolkit {

// Both directions between byte offsets of a UTF-8 text and the UTF-16 indices of
// its decoding. Malformed bytes decode to U+FFFD one byte at a time, exactly as
// to_qstring does, so the two never disagree.
class Utf16Map {
 public:
  explicit Utf16Map(std::string_view utf8);
  // An offset inside a character maps to the character's start.
  std::size_t to_utf16(std::size_t byte) const;
  std::size_t to_utf8(std::size_t index) const;
  std::size_t utf8_size() const { return utf16_of_byte_.size() - 1; }
  std::size_t utf16_size() const { return byte_of_utf16_.size() - 1; }
  const std::u16string& utf16() const { return utf16_; }

 private:
  std::u16string utf16_;
  std::vector<std::uint32_t> utf16_of_byte_;  // utf8_size + 1 entries
  std::vector<std::uint32_t> byte_of_utf16_;  // utf16_size + 1 entries
};

QString to_qstring(std::string_view utf8);

enum class Weight : std::uint16_t {
  Thin = 100,
  ExtraLight = 200,
  Light = 300,
  Normal = 400,
  Medium = 500,
  Semibold = 600,
  Bold = 700,
  ExtraBold = 800,
  Black = 900,
};

struct Font {
  std::string family{};  // empty: the default family of the settings
  Weight weight = Weight::Normal;
  bool italic = false;
  friend bool operator==(const Font&, const Font&) = default;
};

enum class Wrapping : std::uint8_t { None, Word, Glyph, WordOrGlyph };

// Horizontal placement of each line in the text's box. Default is the start
// side of the paragraph's base direction (the right for a right-to-left text).
enum class TextAlign : std::uint8_t { Default, Left, Center, Right };

struct Span {
  std::string text{};
  std::optional<Font> font{};
  std::optional<float> size{};
  std::optional<Color> color{};
  bool underline = false;
  bool strike = false;                // a line through the middle of the glyphs
  std::optional<Color> background{};  // filled behind the span's glyphs, line high
  friend bool operator==(const Span&, const Span&) = default;
};

struct TextSpec {
  std::vector<Span> spans{};  // one span for plain text
  Font font{};                // for spans without a font
  float size = 16;            // pixels, for spans without a size
  float line_height = 1.3f;   // a factor of the largest size on the line
  Wrapping wrapping = Wrapping::Word;
  float max_width = kInfinity;  // the wrap width
  // Lines exactly line_height times the size, even below the font's own height
  // (an editor whose caret and rows keep one pitch); else never below it.
  bool exact_line_height = false;
  // A left-to-right paragraph's lines as tall as its left-to-right runs ask, whatever taller
  // right-to-left words they hold: an English paragraph with Urdu words keeps its pitch.
  bool base_pitch = false;
  friend bool operator==(const TextSpec&, const TextSpec&) = default;
};

// One laid-out line, in the paragraph's own coordinates (before alignment).
struct TextLine {
  std::size_t start = 0;  // byte range in the paragraph's text
  std::size_t end = 0;
  float top = 0;
  float height = 0;
  float width = 0;  // natural width of the line's ink advance
};

struct Caret {
  float x = 0;
  float top = 0;
  float height = 0;
};

// The smallest piece of a laid-out line that glyphs can be told apart by: one
// grapheme cluster, or several when one glyph (a ligature) covers them. Its
// extent is in the paragraph's own coordinates, before alignment.
struct Cluster {
  std::size_t start = 0;  // byte range in the paragraph's text
  std::size_t end = 0;
  float x = 0;
  float width = 0;
  bool rtl = false;           // set right to left (an odd bidirectional level)
  std::size_t graphemes = 1;  // grapheme clusters under the glyphs
  friend bool operator==(const Cluster&, const Cluster&) = default;
};

// Cursor steps over a paragraph, in byte offsets. Graphemes and words go in
// logical order; the visual steps follow the screen (the next grapheme to the
// left or right, across direction changes); line start and end are those of
// the laid-out line holding the offset.
enum class CursorStep : std::uint8_t {
  NextGrapheme,
  PreviousGrapheme,
  NextWord,      // the start of the next word
  PreviousWord,  // the start of this or the previous word
  VisualLeft,
  VisualRight,
  LineStart,
  LineEnd,
};

// Adjacent spans (x, x + width) closer than `gap` merge; the result is sorted
// left to right. Used to turn selected clusters into highlight rectangles.
std::vector<std::pair<float, float>> merge_spans(std::vector<std::pair<float, float>> spans,
                                                 float gap);

// Bytes [start, end) of a paragraph's text inked in their own colour.
struct ColorRun {
  std::size_t start = 0;
  std::size_t end = 0;
  Color color{};
  friend bool operator==(const ColorRun&, const ColorRun&) = default;
};

class Paragraph {
 public:
  // Lays out `spec`; the default family comes from the application settings.
  static std::shared_ptr<const Paragraph> shape(const TextSpec& spec,
                                                const std::string& default_family);
  // This paragraph's layout inked in other colours, shaped no more: the text outside the runs
  // takes the colour it is drawn with.
  std::shared_ptr<const Paragraph> recolored(std::vector<ColorRun> colors) const;
  // This paragraph wrapped at `max_width` (pixels), shaped no more, where its lines hold there as
  // they are: none broken but at a line break, and every line, ink and all, within the width.
  // Null where they would be broken otherwise.
  std::shared_ptr<const Paragraph> rewrapped(float max_width) const;
  // The spans' own colours, in order; empty when the colours are the layout's own.
  const std::vector<ColorRun>& colors() const { return colors_; }
  ~Paragraph();

  const std::string& text() const { return text_; }
  const Utf16Map& map() const { return map_; }
  // Width of the widest line and height of all lines.
  Size size() const { return size_; }
  bool is_rtl() const { return rtl_; }
  // The width its lines were broken to fit, in pixels; infinite when it is not wrapped.
  float wrap_width() const { return wrap_width_; }
  const std::vector<TextLine>& lines() const { return lines_; }
  // The x of each line's left edge inside a box of the given width.
  float line_offset(std::size_t line, float box_width, TextAlign align) const;
  // Byte offset nearest to a point in box coordinates.
  std::size_t hit(Point p, float box_width, TextAlign align) const;
  Caret caret(std::size_t byte, float box_width, TextAlign align) const;
  // The laid-out line holding a byte offset (the last line for the text's end).
  std::size_t line_of(std::size_t byte) const;
  // A line's clusters in visual order, left to right.
  std::vector<Cluster> clusters(std::size_t line) const;
  // Highlight rectangles of the bytes [start, end) in box coordinates: one per
  // visually contiguous piece on each line, so a mixed-direction selection gets
  // several on one line and unselected text between them stays clear.
  std::vector<Rect> selection(std::size_t start, std::size_t end, float box_width,
                              TextAlign align) const;
  // The offset one step away; the same offset where no step is possible.
  std::size_t step(std::size_t byte, CursorStep step) const;

  struct Impl;
  const Impl& impl() const { return *impl_; }

 private:
  Paragraph();
  // Lays out `spec` with its colours in the layout's own formats.
  static std::shared_ptr<const Paragraph> shape_as_given(const TextSpec& spec,
                                                         const std::string& default_family);
  std::vector<Cluster> find_clusters(std::size_t line) const;
  std::string text_{};
  Utf16Map map_{""};
  Size size_{};
  bool rtl_ = false;
  float wrap_width_ = kInfinity;
  std::vector<TextLine> lines_{};
  std::vector<ColorRun> colors_{};
  // Shared by the paragraphs recoloured from one shaping.
  std::shared_ptr<Impl> impl_{};
};

// Registers a font file with the toolkit; false when Qt refuses it.
bool load_font(const std::string& path);
bool load_font_data(const std::vector<std::uint8_t>& bytes);
// Changes whenever a font is registered, so that shaped text kept elsewhere can
// tell it must be shaped again.
std::uint32_t font_generation();

}  // namespace toolkit
