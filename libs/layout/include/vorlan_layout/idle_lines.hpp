#pragma once
// Laying a document aside: the line breaks, glyph strings and character facts
// that Pango keeps for each of its paragraphs take about half of what a laid-out
// script holds, and a document that is only kept for later needs none of them.
// Pango lays a paragraph out again, the same way, when it is next queried.
// Part of the typeset module.
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/shaped.hpp>

#include <cstdint>

namespace vorlan_layout::typeset {

// Frees what Pango keeps of the lines of every paragraph of the document. The
// plain copy of lines, runs and glyphs stays, and every query gives what it
// gave before. Only on the thread of the Typesetter that made the document.
void idle_lines(const Document& document);
// The same for one paragraph.
void idle_lines(const Shaped& shaped);
// The same for every paragraph that no row of the pages from `first_page` up
// to `end_page` (exclusive) draws: an open document keeps Pango's lines only
// near the pages in view. Walks every paragraph once.
void idle_lines_apart(const Document& document, std::uint64_t first_page, std::uint64_t end_page);

}  // namespace vorlan_layout::typeset
