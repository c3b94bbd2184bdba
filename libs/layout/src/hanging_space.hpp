#pragma once
// White space at the end of a line hangs past the line's width, and so does a
// final "-" or "--" right after a word: it is set past the column rather
// than taking its word down to the next line. Pango lets
// at most the last white character before a break go uncounted (none where
// the white space is an item of its own), so a line that fills its width and
// is followed by two spaces broke a word early. The breaking is therefore
// worked out here from Pango's own widths and break opportunities, greedily
// at the width with the white space at a line's end free; the white space
// that would pass the width is given no width, after which Pango breaks the
// same lines.
#include <vorlan_core/text.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

extern "C" {
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFont PangoFont;
}

namespace vorlan_layout::typeset::detail {

// One character of a paragraph as Pango measured it, in 1/1024 pt.
struct BreakChar {
  std::int64_t width = 0;
  std::int64_t hyphen = 0;      // a hyphen inserted after it
  bool white = false;           // white space
  bool line_break = false;      // a line may end before it
  bool char_break = false;      // a word that fits no line may be cut before it
  bool inserts_hyphen = false;  // a cut before it adds a hyphen
  bool dash = false;            // a hyphen-minus, which hangs at a line's end after a word
};

// Characters start..end (indices), white space or dashes that end a line.
struct CharRange {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const CharRange&, const CharRange&) = default;
};

// The white space and final dashes of the paragraph `chars` (a text that
// breaks only by width) to set at zero width when it is broken at `width`.
std::vector<CharRange> hanging_spaces(std::span<const BreakChar> chars, std::int64_t width);

// Two white characters in a row, or with `dashes` a "-" right after
// another character than white space: a line of `text` may end in more than
// Pango lets hang. A text that holds a tab, whose width depends on where it
// stands, is left to Pango.
bool may_hang(std::string_view text, bool dashes);

// The white space to give no width (byte ranges) when the text that `layout`
// holds, with no letter spacing, is broken at `width` Pango units. `widened`
// are the spaces between Urdu words, which have `spacing` added when they
// are shaped for breaking. Pango trims and moves letter spacing about a
// line's ends once the line is set, so widths read from a layout with letter
// spacing would not be those its breaking counts. The layout may be wrapped
// already, at any width: none when Pango broke one of its lines inside a
// word, whose hyphen would count in the widths, or a white character's width
// cannot be told.
// `set_by_pango`: the layout's lines are already those of that breaking,
// and each white character to hang is one Pango gave no width at the end of
// a wrapped line, so that the layout stands as it is.
struct Hanging {
  std::vector<vorlan_core::text::Range> ranges;
  bool set_by_pango = false;
};
// With `dashes`, final dashes hang too (left to right text).
std::optional<Hanging> hanging_ranges(PangoLayout* layout, int width,
                                      const std::vector<vorlan_core::text::Range>& widened,
                                      int spacing, bool dashes);

// Whether the lines of `layout` (wrapped, no letter spacing) are those the
// breaking above gives, with nothing to hang but the white character Pango
// gave no width, told from its break opportunities and white space alone:
// every wrapped line ends at a break opportunity in one run, a white
// character at its end has no width, and the next break opportunity after it
// follows at most one white character. Pango counts all white space at a
// line's end but the last, the breaking above none, so only a break after
// two or more white characters can fit by the one rule and not the other.
// With `dashes`, a wrapped line followed by a word that ends in a dash does
// not stand either: the word may fit with its dash hanging.
// False means nothing: `hanging_ranges` then decides.
bool lines_stand(PangoLayout* layout, bool dashes);

// The glyph of a hyphen-minus in `font` and its advance (Pango units), which a
// hanging dash is drawn with: the layout gives it none.
struct DashGlyph {
  std::uint32_t glyph = 0;
  std::int64_t advance = 0;
};
std::optional<DashGlyph> hanging_dash(PangoFont* font);

// Whether each stretch of hanging white space ends a line of the layout.
bool all_end_lines(PangoLayout* layout, const std::vector<vorlan_core::text::Range>& hanging);

}  // namespace vorlan_layout::typeset::detail
