#pragma once
// Plain Latin paragraphs set without Pango's line breaking: most of an English script is short
// runs of ASCII letters, digits and a few marks in one face whose shaping is a table (no
// substitution or positioning applies to it), broken where Pango breaks it: after spaces, and
// after ". , ; :" before a digit that no number leads up to ("PK.|302"). Such a paragraph
// is set here from the face's own glyphs and advances, greedily at its width with the space at a
// line's end uncounted, as Pango breaks it, and its Pango layout is given the text and
// attributes it would have had, to be laid out by Pango only should something query it.
#include <vorlan_layout/shaped.hpp>

extern "C" {
typedef struct _PangoAttrList PangoAttrList;
typedef struct _PangoLayout PangoLayout;
}

namespace vorlan_layout::typeset {
struct Typesetter;
}

namespace vorlan_layout::typeset::detail {

// Whether `laid` (Shaped::text: the direction mark, then the text) is for the plain path as far
// as its characters go: a left-to-right mark, then printable ASCII of the set the path breaks
// alike, no space at either end, and no dash but between spaces.
bool plain_latin_text(std::string_view laid);

// What a paragraph is set with beside its text: `family` at `size_units` (1/1024 pt), broken at
// `width_units` with the line factor `factor`, aligned to its alignment's edge with `dx` added to
// Pango's x. Its Pango layout is cut into pieces (shaped.hpp) of whole lines, each piece's own
// lines up to `piece_chars` bytes (one line at least), so that no item of Pango's passes what an
// item may hold.
struct PlainRequest {
  const char* family = nullptr;
  int size_units = 0;
  int width_units = 0;
  float factor = 1;
  float dx = 0;
  std::size_t piece_chars = 0;
};

// Sets out.layout (lines and pieces) for a paragraph whose text passed plain_latin_text, its
// Pango layouts given `attributes` (a list of its own, handed over). False, with nothing changed
// and `attributes` released, when the face or the width does not allow it (a word wider than the
// width, a character of another face): Pango then sets the paragraph.
bool set_plain_latin(Typesetter& typesetter, Shaped& out, const PlainRequest& request,
                     PangoAttrList* attributes);

// The same for `out`, the paragraph an edit made of `before` (its text, width, size, alignment
// and colour set as for shaping), when `before` was set by this path with the same request: only
// the lines from the one before the edit up to where, past the edit, a line starts where one
// started before are set; the lines before and after them are those of `before` (moved on by
// what the edit added or took away), and so are the pieces that hold none of the lines set again.
// The result is what set_plain_latin gives but for where its pieces are cut. False, with nothing
// changed and `attributes` released, when the path does not take the text or `before` was set
// otherwise.
bool set_plain_latin_again(Typesetter& typesetter, Shaped& out, const Shaped& before,
                           const PlainRequest& request, PangoAttrList* attributes);

// Whether `shaped` was set by set_plain_latin: one left-to-right run a line, a glyph for each
// byte after the mark but the final space of a line wrapped at one, each glyph as wide as Pango's,
// so that caret positions and hits can be read from its lines without laying out its Pango
// layouts.
bool set_as_plain_latin(const Shaped& shaped);
// Whether a Pango layout is that of a paragraph set by set_plain_latin, and marking one as such
// (a layout made again from another's text and attributes, on another thread's hand-over).
bool plain_latin_layout(PangoLayout* layout);
void mark_plain_latin(PangoLayout* layout);

}  // namespace vorlan_layout::typeset::detail
