#pragma once
// Laying a document aside: the line breaks, glyph strings and character facts
// that Pango keeps for each of its paragraphs take about half of what a laid-out
// script holds, and a document that is only kept for later needs none of them.
// Pango lays a paragraph out again, the same way, when it is next queried.
// Part of the typeset module.
#include <vorlan_layout/document.hpp>

namespace vorlan_layout::typeset {

// Frees what Pango keeps of the lines of every paragraph of the document. The
// plain copy of lines, runs and glyphs stays, and every query gives what it
// gave before. Only on the thread of the Typesetter that made the document.
void idle_lines(const Document& document);

}  // namespace vorlan_layout::typeset
