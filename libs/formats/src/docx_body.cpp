/*
 * Turns laid-out pages into WordprocessingML paragraphs and tables, appended in order to one
 * string. The items of a page are sorted from the top down and gathered into rows that overlap
 * vertically; a row of one becomes a paragraph, a row of several a one-row table with paragraphs
 * in its cells. A cursor in twips follows how far down the written content reaches, and the space
 * above an item is its top less that cursor. Inside a paragraph the text is cut by line, emphasis
 * and script, then by font file or by blank, and each piece left becomes one run.
 */
#include <vorlan_formats/docx_body.hpp>

#include "xml_escape.hpp"

#include <vorlan_core/emphasis.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <compare>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace vorlan_formats::docx {
namespace {

using vorlan_core::print::Item;
using vorlan_core::print::Page;
using vorlan_core::print::Print;
namespace text = vorlan_core::text;

// Sums of twips are taken in 64 bits, so that no hostile geometry overflows,
// and saturated back to 32 bits where they are written.
using Tw = std::int64_t;

// Items closer than half a point are taken to share a row or a column.
constexpr Tw kSlack = 10;

// The range is tested before the cast, because converting a double that does not fit the integer
// type is undefined behaviour. NaN goes first, since it would fail both comparisons and reach the
// cast.
std::int32_t saturate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(std::round(v));  // halves away from zero
}

std::int32_t clamp32(Tw v) {
  return static_cast<std::int32_t>(std::clamp<Tw>(v, std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max()));
}

void number(std::string& out, Tw v) {
  // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of room
  // and its error code needs no check.
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  out.append(buffer, end);
}

// `name="value"` with a leading blank.
void attr(std::string& out, std::string_view name, Tw v) {
  out += ' ';
  out += name;
  out += "=\"";
  number(out, v);
  out += '"';
}

Tw left_of(const Item& item) {
  return twips(item.x);
}
// The sum in the layout's own precision, as the layout measured it.
Tw right_of(const Item& item) {
  return twips(item.x + item.width);
}
// Rounds the height of one line and then multiplies, because Word is given that rounded pitch for
// each line. Ten lines of 12.03 pt take 10 × 241 = 2410 twips here, while the unrounded sum would
// be 2406.
Tw height_of(const Item& item) {
  return static_cast<Tw>(twips(item.height)) * static_cast<Tw>(item.lines.size());
}
double bottom_of(const Item& item) {
  return static_cast<double>(item.y) +
         static_cast<double>(item.lines.size()) * static_cast<double>(item.height);
}

// strong_order ranks even NaN and signed zeros, so the sort gets a consistent ordering whatever
// the geometry holds; a plain < would break with NaN. Items at one height go from left to right.
bool before_by_top(const Item* a, const Item* b) {
  const auto by_top = std::strong_order(a->y, b->y);
  if (by_top != 0) return by_top < 0;
  return std::strong_order(a->x, b->x) < 0;
}
bool before_by_left(const Item* a, const Item* b) {
  return std::strong_order(a->x, b->x) < 0;
}
bool above(const Item* a, const Item* b) {
  return std::strong_order(a->y, b->y) < 0;
}

// A character that decides a segment's script; blanks, punctuation and
// symbols follow whatever surrounds them.
bool is_strong(char32_t c) {
  // ASCII digits count as strong, so a "7" between Urdu words ends the Arabic segment and starts
  // one of its own.
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  }
  return (c > 0xA9 && text::is_alphabetic(c)) || (c > 0xB1 && text::is_numeric(c));
}

// What every run of one item shares.
struct RunStyle {
  // Replaced by paragraph() before each styled stretch; the members below keep their values for
  // the whole item.
  vorlan_core::emphasis::Emphasis emphasis;
  Tw size = 0;       // half-points, non-Arabic script
  Tw urdu_size = 0;  // half-points, Arabic script
  Tw blank = 0;      // twips added to each blank of Arabic-script text
  // Borrowed from the caller and not owned. It must be set whenever piece() is called with
  // `extended`.
  const LatinExtension* extension = nullptr;
};

// Writes one run with uniform formatting. The properties follow the order that the
// WordprocessingML schema fixes (fonts, bold, italic, spacing, sizes, underline, rtl), so a new
// one has to go in at its schema position. Both sizes are written each time: w:sz serves ordinary
// text and w:szCs complex scripts such as Arabic.
void piece(std::string& out, std::string_view piece_text, const RunStyle& style, bool arabic,
           bool spaced, bool extended = false) {
  out += "<w:r><w:rPr>";
  if (extended) {
    out += "<w:rFonts w:ascii=\"";
    escape(out, style.extension->family);
    out += "\" w:hAnsi=\"";
    escape(out, style.extension->family);
    out += "\"/>";
  }
  if (style.emphasis.bold) out += "<w:b/><w:bCs/>";
  if (style.emphasis.italic) out += "<w:i/><w:iCs/>";
  if (spaced) {
    out += "<w:spacing";
    attr(out, "w:val", style.blank);
    out += "/>";
  }
  out += "<w:sz";
  attr(out, "w:val", style.size);
  out += "/><w:szCs";
  attr(out, "w:val", style.urdu_size);
  out += "/>";
  if (style.emphasis.underline) out += "<w:u w:val=\"single\"/>";
  if (arabic) out += "<w:rtl/>";
  // Without xml:space="preserve" the blanks at the ends of a piece could be dropped, and pieces
  // are often cut right beside a blank.
  out += "</w:rPr><w:t xml:space=\"preserve\">";
  escape(out, piece_text);
  out += "</w:t></w:r>";
}

// Latin text: stretches of the letters that only the extended file has name it.
void latin(std::string& out, std::string_view seg, const RunStyle& style) {
  const LatinExtension* extension = style.extension;
  if (extension == nullptr || extension->family.empty()) {
    piece(out, seg, style, false, false);
    return;
  }
  std::size_t start = 0;
  bool extended = false;
  for (std::size_t at = 0; at < seg.size();) {
    // text::next moves `at` past the character, so its first byte is kept here as the place to
    // cut.
    const std::size_t here = at;
    const bool supplied = extension->supplies(style.emphasis, text::next(seg, at));
    if (supplied == extended) continue;
    // With "abŁcd", where only the extended file has "Ł", this writes "ab" and then "Ł", and the
    // line after the loop writes "cd". When the very first character is an extended one, `here`
    // equals `start` and no empty run comes out.
    if (here > start) piece(out, seg.substr(start, here - start), style, false, false, extended);
    start = here;
    extended = supplied;
  }
  if (seg.size() > start) piece(out, seg.substr(start), style, false, false, extended);
}

void segment(std::string& out, std::string_view seg, const RunStyle& style, bool arabic) {
  if (!arabic) {
    latin(out, seg, style);
    return;
  }
  if (style.blank <= 0) {
    piece(out, seg, style, arabic, false);
    return;
  }
  // The layout widened each blank between Urdu words; Word gets the same
  // width as letter spacing on the blank alone.
  std::size_t start = 0;
  // Each blank becomes a run of its own, so two in a row give two widened runs. When the text ends
  // in a blank, `start` equals the size; the search then finds nothing and the loop breaks without
  // an empty piece.
  while (start <= seg.size()) {
    const std::size_t blank = seg.find(' ', start);
    const std::size_t end = blank == std::string_view::npos ? seg.size() : blank;
    if (end > start) piece(out, seg.substr(start, end - start), style, true, false);
    if (blank == std::string_view::npos) break;
    piece(out, " ", style, true, true);
    start = blank + 1;
  }
}

// Cuts the text where the script of its strong characters changes. Weak characters stay with the
// strong one before them, and those at the very start join the first strong one: in "(Ali) "
// followed by Urdu, the brackets and the blank all go with the Latin segment. Text with no strong
// character at all is written as Latin.
void run(std::string& out, std::string_view run_text, const RunStyle& style) {
  std::size_t start = 0;
  int script = -1;  // unknown until the first strong character; 1 for Arabic
  std::size_t at = 0;
  while (at < run_text.size()) {
    const std::size_t here = at;
    const char32_t c = text::next(run_text, at);
    if (!is_strong(c)) continue;
    const int found = text::is_arabic_script(c) ? 1 : 0;
    if (script == -1) {
      script = found;
    } else if (found != script) {
      segment(out, run_text.substr(start, here - start), style, script == 1);
      start = here;
      script = found;
    }
  }
  segment(out, run_text.substr(start), style, script == 1);
}

void spacer_tw(std::string& out, Tw height, bool page_break) {
  spacer(out, clamp32(height), page_break);
}

// A row of items standing side by side: a one-row borderless table with one
// cell per column. Returns the row's height.
Tw table(std::string& out, std::vector<const Item*>& row, Tw top, Tw gap, Tw page_width,
         const LatinExtension& extension) {
  // Reorders the caller's vector in place; the column ranges below are indexes into this new
  // order.
  std::stable_sort(row.begin(), row.end(), before_by_left);
  // Columns as ranges of `row`.
  std::vector<std::size_t> starts{0};
  Tw right = right_of(*row.front());
  for (std::size_t i = 1; i < row.size(); ++i) {
    // An item joins the current column when it starts more than kSlack left of the column's right
    // edge. With that edge at 3000, an item starting at 2980 joins and one at 2995 opens a new
    // column.
    if (left_of(*row[i]) < right - kSlack) {
      right = std::max(right, right_of(*row[i]));
    } else {
      starts.push_back(i);
      right = right_of(*row[i]);
    }
  }
  // The end index closes the last range, so column c is always starts[c] up to starts[c + 1].
  starts.push_back(row.size());
  const std::size_t columns = starts.size() - 1;
  for (std::size_t c = 0; c < columns; ++c) {
    std::stable_sort(row.begin() + static_cast<std::ptrdiff_t>(starts[c]),
                     row.begin() + static_cast<std::ptrdiff_t>(starts[c + 1]), above);
  }

  const Tw last = page_width - kSideMargin;
  std::vector<Tw> bounds{kSideMargin};
  for (std::size_t c = 0; c + 1 < columns; ++c) {
    Tw a = std::numeric_limits<Tw>::min();
    for (std::size_t i = starts[c]; i < starts[c + 1]; ++i) a = std::max(a, right_of(*row[i]));
    Tw b = std::numeric_limits<Tw>::max();
    for (std::size_t i = starts[c + 1]; i < starts[c + 2]; ++i) b = std::min(b, left_of(*row[i]));
    // The boundary lies halfway between the rightmost edge of one column and the leftmost edge of
    // the next: 4000 and 5000 give 4500. Holding it between the previous boundary and the right
    // margin keeps cell widths from going negative on a page wider than its two margins.
    bounds.push_back(std::max(bounds.back(), std::min((a + b) / 2, last)));
  }
  bounds.push_back(last);

  // The row is as high as its tallest column, counted from `top`. With top 1000, an item of 480 at
  // 1000 and one of 240 at 1720 leave the cursor at 1960, so the height is 960. The loop that
  // writes the cells repeats these cursor steps, and the two must stay alike: the row height is
  // exact, so content beyond it would be cut off.
  Tw height = 0;
  for (std::size_t c = 0; c < columns; ++c) {
    Tw cursor = top;
    for (std::size_t i = starts[c]; i < starts[c + 1]; ++i) {
      cursor += std::max<Tw>(0, twips(row[i]->y) - cursor) + height_of(*row[i]);
    }
    height = std::max(height, cursor - top);
  }

  // A table has no space-before setting of its own, so the gap above it is a spacer paragraph.
  if (gap > 0) spacer_tw(out, gap, false);
  out += "<w:tbl><w:tblPr><w:tblW";
  attr(out, "w:w", page_width - 2 * kSideMargin);
  // Fixed layout keeps Word from resizing columns to their text, and zero cell margins let the
  // paragraph indents count from the column boundaries themselves.
  out +=
      " w:type=\"dxa\"/><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblBorders>"
      "<w:top w:val=\"none\" w:sz=\"0\" w:space=\"0\" w:color=\"auto\"/>"
      "<w:left w:val=\"none\" w:sz=\"0\" w:space=\"0\" w:color=\"auto\"/>"
      "<w:bottom w:val=\"none\" w:sz=\"0\" w:space=\"0\" w:color=\"auto\"/>"
      "<w:right w:val=\"none\" w:sz=\"0\" w:space=\"0\" w:color=\"auto\"/>"
      "<w:insideH w:val=\"none\" w:sz=\"0\" w:space=\"0\" w:color=\"auto\"/>"
      "<w:insideV w:val=\"none\" w:sz=\"0\" w:space=\"0\" w:color=\"auto\"/>"
      "</w:tblBorders><w:tblLayout w:type=\"fixed\"/><w:tblCellMar>"
      "<w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"0\" w:type=\"dxa\"/>"
      "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"0\" w:type=\"dxa\"/>"
      "</w:tblCellMar></w:tblPr><w:tblGrid>";
  for (std::size_t c = 0; c < columns; ++c) {
    out += "<w:gridCol";
    attr(out, "w:w", bounds[c + 1] - bounds[c]);
    out += "/>";
  }
  out += "</w:tblGrid><w:tr><w:trPr><w:cantSplit/><w:trHeight";
  attr(out, "w:val", clamp32(height));
  out += " w:hRule=\"exact\"/></w:trPr>";
  for (std::size_t c = 0; c < columns; ++c) {
    out += "<w:tc><w:tcPr><w:tcW";
    attr(out, "w:w", bounds[c + 1] - bounds[c]);
    out +=
        " w:type=\"dxa\"/><w:tcBorders>"
        "<w:top w:val=\"none\" w:sz=\"0\" w:space=\"0\" w:color=\"auto\"/>"
        "<w:left w:val=\"none\" w:sz=\"0\" w:space=\"0\" w:color=\"auto\"/>"
        "<w:bottom w:val=\"none\" w:sz=\"0\" w:space=\"0\" w:color=\"auto\"/>"
        "<w:right w:val=\"none\" w:sz=\"0\" w:space=\"0\" w:color=\"auto\"/>"
        "</w:tcBorders><w:vAlign w:val=\"top\"/></w:tcPr>";
    Tw cursor = top;
    for (std::size_t i = starts[c]; i < starts[c + 1]; ++i) {
      const Tw before = std::max<Tw>(0, twips(row[i]->y) - cursor);
      paragraph(out, *row[i], clamp32(before), clamp32(bounds[c]), clamp32(bounds[c + 1]),
                extension);
      cursor += before + height_of(*row[i]);
    }
    out += "</w:tc>";
  }
  out += "</w:tr></w:tbl>";
  return height;
}

// Writes one page. Items without lines are dropped first, as they have no height and would only
// disturb the grouping into rows.
void page(std::string& out, const Page& page, bool first, Tw page_width,
          const LatinExtension& extension) {
  std::vector<const Item*> items;
  items.reserve(page.items.size());
  for (const Item& item : page.items) {
    if (!item.lines.empty()) items.push_back(&item);
  }
  std::stable_sort(items.begin(), items.end(), before_by_top);

  const Tw start = items.empty() ? kTopMargin : twips(items.front()->y);
  // Covers the distance from the top margin to the first item: a top at 72 pt is 1440 twips, which
  // gives 1080. The height is at least 1, even when the first item sits at or above the margin,
  // and the paragraph is written in any case because it carries the page break.
  spacer_tw(out, start - kTopMargin < 2 ? 1 : start - kTopMargin, !first);
  Tw cursor = start;

  std::vector<const Item*> row;
  std::size_t i = 0;
  while (i < items.size()) {
    const Tw top = twips(items[i]->y);
    double bottom = bottom_of(*items[i]);
    std::size_t j = i + 1;
    // Gathers the items that start above the lowest bottom reached so far. As the items are sorted
    // by top, the first one that fails ends the row. `bottom` can grow, so a tall item may draw in
    // later ones that do not overlap the first. With a bottom of 1480, an item at 1475 is within
    // the slack and starts a new row.
    while (j < items.size() && twips(items[j]->y) < twips(bottom) - kSlack) {
      bottom = std::max(bottom, bottom_of(*items[j]));
      ++j;
    }
    // Measured from the item's own position on the page, so rounding in earlier heights is made up
    // here and does not add up down the page. When the content already reaches past `top`, the gap
    // is 0.
    const Tw gap = std::max<Tw>(0, top - cursor);
    Tw height = 0;
    if (j - i == 1) {
      paragraph(out, *items[i], clamp32(gap), kSideMargin, clamp32(page_width - kSideMargin),
                extension);
      height = height_of(*items[i]);
    } else {
      row.assign(items.begin() + static_cast<std::ptrdiff_t>(i),
                 items.begin() + static_cast<std::ptrdiff_t>(j));
      height = table(out, row, top, gap, page_width, extension);
    }
    cursor += gap + height;
    i = j;
  }
}

}  // namespace

std::int32_t twips(double points) {
  return saturate(points * 20.0);
}
std::int32_t half_points(double points) {
  return saturate(points * 2.0);
}

std::string_view style_id(std::uint8_t kind) {
  // Indexed by the numeric value of the kind, so the order of the names is part of the meaning.
  static constexpr std::string_view kStyles[] = {
      "SceneHeading", "Action", "Character", "Parenthetical", "Dialogue",
      "Transition",   "Shot",   "Centered",  "Lyric",         "TitlePage",
  };
  return kind < std::size(kStyles) ? kStyles[kind] : "PageText";
}

bool LatinExtension::supplies(vorlan_core::emphasis::Emphasis style, char32_t c) const {
  const std::size_t face = (style.bold ? 2 : 0) + (style.italic ? 1 : 0);
  // A character that both files have stays with the base file, and so does one that neither has.
  return !family.empty() && extended[face].covers(c) && !base[face].covers(c);
}

void body(std::string& out, const Print& print, const LatinExtension& extension) {
  const Tw page_width = twips(print.page_width);
  for (std::size_t p = 0; p < print.pages.size(); ++p) {
    page(out, print.pages[p], p == 0, page_width, extension);
  }
  // Leaves a paragraph after the last page's content even when that ends in a table.
  spacer(out, 1, false);
}

void paragraph(std::string& out, const Item& item, std::int32_t before, std::int32_t left,
               std::int32_t right, const LatinExtension& extension) {
  // Indents count from the column's boundaries, so an item from 1440 to 9360 in a column from 720
  // to 11520 gets 720 on the left and 2160 on the right. They may turn negative when the item
  // fills its column.
  Tw left_indent = left_of(item) - left;
  Tw right_indent = static_cast<Tw>(right) - right_of(item);
  // Word keeps a sliver of the column free on the aligned side: without it
  // a line of exactly the set width would wrap.
  std::string_view justification = "left";
  switch (item.align) {
    case vorlan_core::print::kAlignRight:
      justification = "right";
      left_indent -= 120;
      break;
    case vorlan_core::print::kAlignCentre:
      justification = "center";
      // Taking the same amount from both sides leaves the centre where it was.
      left_indent -= 60;
      right_indent -= 60;
      break;
    default:
      right_indent -= 120;
      break;
  }

  // In a bidirectional paragraph the word processor reads the indents and
  // the justification from the reading start: "left" is the right edge.
  // The item's sides are the page's, so they are turned round here.
  if (item.rtl) {
    // Carrying on the example of 720 and 2160, left alignment trims the right indent to 2040. For
    // a right-to-left item w:left then becomes 2040, w:right 720 and the justification "right",
    // which still places the text at the left of the page. Centred text needs only the indents
    // swapped.
    std::swap(left_indent, right_indent);
    if (justification == "left") {
      justification = "right";
    } else if (justification == "right") {
      justification = "left";
    }
  }

  out += "<w:p><w:pPr><w:pStyle w:val=\"";
  out += style_id(item.kind);
  out += "\"/><w:widowControl w:val=\"0\"/>";
  if (item.rtl) out += "<w:bidi/>";
  out += "<w:spacing";
  attr(out, "w:before", before);
  out += " w:after=\"0\"";
  // The same rounded pitch that height_of multiplies, so the cursor agrees with what Word sets.
  attr(out, "w:line", twips(item.height));
  out += " w:lineRule=\"exact\"/><w:ind";
  attr(out, "w:left", clamp32(left_indent));
  attr(out, "w:right", clamp32(right_indent));
  out += "/><w:jc w:val=\"";
  out += justification;
  out += "\"/></w:pPr>";

  RunStyle style{
      {}, half_points(item.size), half_points(item.urdu_size), twips(item.urdu_space), &extension};
  for (std::size_t k = 0; k < item.lines.size(); ++k) {
    // The lines stay in one paragraph, with breaks where the layout put them.
    if (k > 0) out += "<w:r><w:br/></w:r>";
    const auto& line = item.lines[k];
    // Only text inside the returned ranges is written, so they have to cover the plain stretches
    // as well. The ranges are byte offsets into the line.
    for (const auto& styled : vorlan_core::emphasis::runs(line.text.size(), line.runs)) {
      if (styled.range.empty()) continue;
      style.emphasis = styled.emphasis;
      run(out, std::string_view(line.text).substr(styled.range.start, styled.range.size()), style);
    }
  }
  out += "</w:p>";
}

void spacer(std::string& out, std::int32_t height, bool page_break) {
  out += "<w:p><w:pPr><w:pStyle w:val=\"Spacer\"/>";
  // The break belongs to the spacer itself, so the spacer is the first thing on the new page and
  // its height counts from the top margin.
  if (page_break) out += "<w:pageBreakBefore/>";
  out += "<w:widowControl w:val=\"0\"/><w:spacing w:before=\"0\" w:after=\"0\"";
  attr(out, "w:line", height);
  out += " w:lineRule=\"exact\"/></w:pPr></w:p>";
}

void escape(std::string& out, std::string_view text) {
  detail::escape_xml(out, text, false);
}

}  // namespace vorlan_formats::docx
