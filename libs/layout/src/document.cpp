/*
 * Answers questions about laid-out pages: where a block first appears, how that page's number
 * prints, and which block anchors a numbered page. The block lookup by printed number goes through
 * first_page_of, which does the bounds checks. It and page_anchors both take their text from
 * Page::printed, so a label replaces the number in both.
 */
#include <vorlan_layout/document.hpp>

#include <array>
#include <string_view>

namespace vorlan_layout::typeset {

bool has_owner(RowKind kind) {
  switch (kind) {
    case RowKind::Line:
    case RowKind::More:
    case RowKind::Cue:
    case RowKind::SceneNumber:
    case RowKind::TitleField:
    case RowKind::RevisionMark:
      return true;
    case RowKind::PageNumber:
    case RowKind::RevisionLabel:
    case RowKind::Header:
    case RowKind::EndMark:
      return false;
  }
  return false;
}

std::string Page::printed() const {
  if (label) return *label;
  return std::to_string(number);
}

// A Cue row counts here, though page_anchors passes over it.
bool Page::holds_block_lines() const {
  for (const PageRow& row : rows) {
    if (row.kind == RowKind::Line || row.kind == RowKind::Cue) return true;
  }
  return false;
}

// An entry that is no valid index into pages means the block has no page, so a returned value can
// index pages directly.
std::optional<std::uint64_t> Document::first_page_of(std::uint64_t block) const {
  if (block >= first_pages.size()) return std::nullopt;
  const std::uint64_t page = first_pages[block];
  if (page >= pages.size()) return std::nullopt;
  return page;
}

std::optional<std::string> Document::printed_page_of_block(std::uint64_t block) const {
  const auto page = first_page_of(block);
  if (!page) return std::nullopt;
  return pages[*page].printed();
}

std::vector<std::pair<std::uint64_t, vorlan_core::script::PageLock>> Document::page_anchors()
    const {
  std::vector<std::pair<std::uint64_t, vorlan_core::script::PageLock>> out;
  for (const Page& page : pages) {
    if (!page.numbered) continue;
    for (const PageRow& row : page.rows) {
      if (row.kind != RowKind::Line) continue;
      out.emplace_back(row.owner,
                       vorlan_core::script::PageLock{page.printed(), row.line_start > 0});
      break;
    }
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, RowKind kind) {
  // Indexed by the enumerator's value, so the names must keep RowKind's order; a value of 10
  // prints as RowKind(10).
  static constexpr std::array<std::string_view, 10> kNames = {
      "Line",       "More",         "Cue",           "SceneNumber", "PageNumber",
      "TitleField", "RevisionMark", "RevisionLabel", "Header",      "EndMark"};
  const auto at = static_cast<std::size_t>(kind);
  if (at < kNames.size()) return out << kNames[at];
  return out << "RowKind(" << at << ")";
}

std::ostream& operator<<(std::ostream& out, const PageRow& row) {
  out << row.kind;
  if (has_owner(row.kind)) out << "(" << row.owner << ")";
  return out << " shaped " << row.shaped << " lines " << row.line_start << ".." << row.line_end
             << " at (" << row.x << ", " << row.y << ")";
}

}  // namespace vorlan_layout::typeset
