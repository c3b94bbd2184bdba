/*
 * Turns a typeset document into the print model, page by page and row by row. print walks the
 * pages in order and has item_of build an item from each row, which takes its kind from kind_of,
 * its text and emphasis from line_of and its side from side_of. A row that points at a missing
 * paragraph, line or block gives no item, and the rest of its page goes on. A page left without
 * items is still kept, so page indexes match the document's.
 */
#include <vorlan_layout/print.hpp>

#include <vorlan_core/text.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vorlan_layout::print {

namespace core = vorlan_core::print;
using typeset::Alignment;
using typeset::RowKind;
using typeset::Shaped;

namespace {

// The owner is used as an index into the script's blocks for Line rows alone, so only they can
// fail here.
std::optional<std::uint8_t> kind_of(const typeset::PageRow& row,
                                    const vorlan_core::script::Script& script) {
  switch (row.kind) {
    case RowKind::TitleField:
      return core::kTitleField;
    case RowKind::Line:
      if (row.owner >= script.blocks.size()) return std::nullopt;
      return core::kind_code(script.blocks[row.owner].kind);
    default:
      return core::kPageText;
  }
}

// Start and end follow the paragraph's direction; the print model wants sides.
std::uint8_t side_of(Alignment align, bool rtl) {
  switch (align) {
    case Alignment::Start:
      return rtl ? core::kAlignRight : core::kAlignLeft;
    case Alignment::End:
      return rtl ? core::kAlignLeft : core::kAlignRight;
    case Alignment::Center:
      return core::kAlignCentre;
  }
  return core::kAlignLeft;
}

// Line i of a paragraph as shown: without the direction mark and trailing
// white space, with the paragraph's marks cut to it.
core::Line line_of(const Shaped& shaped, std::size_t i) {
  const auto& range = shaped.layout.lines[i].range;
  // Moves a first line's start past the direction mark and keeps end from falling below start,
  // since the unsigned length given to substr would wrap.
  const std::size_t start =
      std::min(std::max(range.start, typeset::kMarkBytes), shaped.text.size());
  const std::size_t end = std::min(std::max(range.end, start), shaped.text.size());
  core::Line out;
  out.text = std::string(
      vorlan_core::text::trim_end(std::string_view(shaped.text).substr(start, end - start)));
  // Marks are counted from after the direction mark, line ranges from before it. With ls 10 and le
  // 16, a mark over 8 to 13 becomes 0 to 3 of this line; le comes from the trimmed text, so no run
  // reaches into dropped space.
  const std::size_t ls = start - typeset::kMarkBytes;
  const std::size_t le = ls + out.text.size();
  for (const auto& mark : shaped.marks) {
    const std::size_t s = std::max(mark.range.start, ls);
    const std::size_t e = std::min(mark.range.end, le);
    if (s < e) out.runs.push_back({{s - ls, e - ls}, mark.emphasis});
  }
  return out;
}

std::optional<core::Item> item_of(const typeset::Document& doc, const typeset::PageRow& row,
                                  const vorlan_core::script::Script& script) {
  if (row.shaped >= doc.shaped.size() || !doc.shaped[row.shaped]) return std::nullopt;
  const Shaped& shaped = *doc.shaped[row.shaped];
  const auto& lines = shaped.layout.lines;
  if (row.line_start >= lines.size()) return std::nullopt;
  const auto kind = kind_of(row, script);
  if (!kind) return std::nullopt;

  core::Item item;
  const std::size_t last = std::min<std::size_t>(row.line_end, lines.size());
  for (std::size_t i = row.line_start; i < last; ++i) item.lines.push_back(line_of(shaped, i));
  const auto& first = lines[row.line_start];
  item.x = row.x;
  // The top and height are those of the row's first shown line, not of the whole paragraph: row.y
  // 100 with a line from 24 to 36 gives y 124 and height 12.
  item.y = row.y + first.top;
  item.height = first.bottom - first.top;
  // A paragraph set without a width limit has no finite width to hand on, so its natural one is
  // used.
  item.width = std::isfinite(shaped.width) ? shaped.width : shaped.natural_width();
  item.size = shaped.size;
  item.urdu_size = shaped.urdu_size;
  item.urdu_space = shaped.urdu_space;
  item.rtl = shaped.rtl;
  item.align = side_of(shaped.align, shaped.rtl);
  item.kind = *kind;
  return item;
}

}  // namespace

core::Print print(const typeset::Document& document, const vorlan_core::script::Script& script) {
  core::Print out;
  out.page_width = document.page_width;
  out.page_height = document.page_height;
  out.pages.reserve(document.pages.size());
  for (const auto& page : document.pages) {
    core::Page& printed = out.pages.emplace_back();
    printed.items.reserve(page.rows.size());
    for (const auto& row : page.rows) {
      if (auto item = item_of(document, row, script)) printed.items.push_back(std::move(*item));
    }
  }
  return out;
}

}  // namespace vorlan_layout::print
