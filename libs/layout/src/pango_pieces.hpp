#pragma once
// Paragraphs set by Pango: the attributes a stretch of one is given, the copy of the lines Pango
// broke, and a long paragraph laid out in pieces of whole lines, set again after an edit only
// around the edit.
//
// A long paragraph is cut only at the start of a line that follows a plain space and begins with
// a letter of a strong direction, with no bracket or quote open across the cut: nothing before
// such a cut changes how Pango itemizes, shapes, breaks or orders by direction what follows it
// (the rules that look back, for numbers after Arabic letters and for neutrals, meet that letter
// first). Each piece's layout holds its own lines and text past them, at least two lines more
// and the start of the next, as they are in the paragraph (past those, a piece cut short after
// an edit may hold the text as it was before), so that its last line breaks as it would in the
// whole paragraph and Pango answers at the edge between two pieces as it would inside one.
// White space and dashes that may hang past a line's end are set in each piece as one layout of
// the whole sets them: as Pango does where its lines stand everywhere, else all of them given no
// width where they hang. A paragraph with a line separator, an explicit direction control, a
// control character, a bracket closed over another left open, a tab, or, set right to left or
// holding an Arabic-script letter, white space or a dash that may hang, is laid out whole
// instead.
#include <vorlan_core/emphasis.hpp>
#include <vorlan_core/text.hpp>
#include <vorlan_layout/shaped.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
typedef struct _PangoAttribute PangoAttribute;
typedef struct _PangoLayout PangoLayout;
}

namespace vorlan_layout::typeset {
struct Typesetter;
}

namespace vorlan_layout::typeset::detail {

// What every layout of one paragraph is set with.
struct PangoSetting {
  std::string_view laid;   // Shaped::text
  std::string_view given;  // the text without the mark
  const vorlan_core::emphasis::Marks* marks = nullptr;
  bool rtl = false;
  int alignment = 0;     // PangoAlignment
  bool wraps = true;     // broken at `width_units`
  int width_units = -1;  // 1/1024 pt, the break tolerance included
  float dx = 0;          // added to Pango's x
  Rgba colour;
  bool arabic = false;  // whether the laid text holds an Arabic-script character
  float factor = 1;     // the line height over the size
  float size = 0;       // Shaped::size and urdu_size: what a run's height is reckoned from
  float urdu_size = 0;
  int size_units = 0;  // what Pango is given: the sizes and line heights
  int urdu_units = 0;
  int line_units = 0;
  int urdu_line_units = 0;
  int urdu_space_units = 0;  // the widening of a space between Urdu words
  std::string family;
  std::string urdu_family;
  std::size_t chunk = 0;  // characters an item of Pango's holds at most
};

// The attributes of `window` of the laid text, at offsets from its start, sorted by their starts
// (to be destroyed by the caller); with `item_bounds`, item boundaries every `chunk` characters.
// `stretches`: the stretches of Urdu size, `spaces` the widened spaces, in offsets of the laid
// text.
struct Gathered {
  std::vector<PangoAttribute*> attributes;
  std::vector<vorlan_core::text::Range> stretches;
  std::vector<vorlan_core::text::Range> spaces;
};
Gathered gather_attributes(const PangoSetting& setting, vorlan_core::text::Range window,
                           bool item_bounds);

// Pango stops at a NUL byte and warns about invalid UTF-8; both become "?" in the copy it is
// given, which keeps every byte offset.
std::string for_pango(std::string_view laid);

// Appends to `lines` the first `most` lines of `layout`, whose text `pango_text` stands at
// `shift` of the laid text, from `y` down; `hanging`: the white space given no width (offsets of
// the layout's text). Returns the bottom of the last line; `overflowed` is set when a line is too
// wide for Pango's own extents.
float copy_lines(Typesetter& typesetter, const PangoSetting& setting, PangoLayout* layout,
                 std::string_view pango_text, std::size_t shift, const Gathered& gathered,
                 const std::vector<vorlan_core::text::Range>& hanging, float y, std::size_t most,
                 Lines& lines, bool& overflowed);

// Where `old` and `now` differ: old [start, old_end) became now [start, now_end), on character
// boundaries.
struct EditSpan {
  std::size_t start = 0;
  std::size_t old_end = 0;
  std::size_t now_end = 0;
};
EditSpan edit_span(std::string_view old, std::string_view now);

// Where the styles of the text (of `old_size` bytes with `old` marks) changed once an edit made it
// `now_size` bytes with `now`, beyond the `delta` bytes the edit added or took away: the styles
// before the range are as they were, and those after it as they were `delta` bytes earlier.
// Nothing when none changed.
std::optional<vorlan_core::text::Range> emphasis_difference(const vorlan_core::emphasis::Marks& old,
                                                            std::size_t old_size,
                                                            const vorlan_core::emphasis::Marks& now,
                                                            std::size_t now_size,
                                                            std::ptrdiff_t delta);

// Whether `laid`, the text an edit made of `before`'s, holds an Arabic-script character, told
// from the edit alone where `before` held none (its span then kept in `span`, for
// set_in_pieces_again); nothing when `before` was not set in pieces.
std::optional<bool> arabic_after_edit(const Shaped& before, std::string_view laid,
                                      std::optional<EditSpan>& span);

// Whether a paragraph of `bytes` is laid out in pieces of whole lines.
bool long_for_pieces(std::size_t bytes);

// Sets out.layout of a long paragraph in pieces of whole lines. False, with nothing changed,
// when the paragraph is to be laid out whole.
bool set_in_pieces(Typesetter& typesetter, Shaped& out, const PangoSetting& setting);

// The same for `out`, the paragraph an edit made of `before`, when `before` was set in pieces
// with the same setting: the lines are laid out again from the last cut that stands at least
// two whole lines before the edit's line (the old piece that holds it cut short there,
// its layout holding those lines past its own as they were), each new piece given the text to
// reach the next old piece start with the lines it must hold past it, until one ends, past the
// edit, where one of `before` began; the pieces and lines before and after them are those of
// `before` (moved on by what the edit added or took away). Where white space hangs and only a
// kept piece whose layout holds text that has since changed tells that any must, the layout
// starts again from that piece's start instead. False, with nothing changed, when `before` was
// set otherwise or the path does not take the text. `span`, when known, is the
// edit's span of the text (edit_span).
bool set_in_pieces_again(Typesetter& typesetter, Shaped& out, const Shaped& before,
                         const PangoSetting& setting, std::optional<EditSpan> span);

// What marks the layout of a piece of a paragraph set in pieces (empty for any other), and
// marking one so (a layout made again from another's text and attributes, on another thread's
// hand-over).
std::string pieces_mark(PangoLayout* layout);
void mark_pieces(PangoLayout* layout, const std::string& mark);

// Appends to `lines` the lines [from, to) of `old`, moved `delta` bytes on in the text and down
// so that the first starts at `y`. Returns the bottom of the last.
float splice_lines(Lines& lines, const Lines& old, std::size_t from, std::size_t to,
                   std::ptrdiff_t delta, float y);

}  // namespace vorlan_layout::typeset::detail
