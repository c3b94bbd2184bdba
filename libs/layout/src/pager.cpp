/*
 * Puts shaped paragraphs on pages as rows and measures the height that runs of their lines take.
 * Rows refer to paragraphs by index in `shaped`, where the stars and scene numbers made here get
 * their slots from `add`. A page must be open before a row is put on it; body rows then go at
 * `cursor`, which moves down by the height of each run. Putting a body row also adds its revision
 * stars, so callers do not place those themselves.
 */
#include <vorlan_layout/pager.hpp>

#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>
#include <vorlan_layout/typeset.hpp>

#include <algorithm>
#include <cassert>

namespace vorlan_layout::typeset {

using vorlan_core::element::ElementKind;
namespace lang = vorlan_core::lang;

namespace {

// The drama form's boxes: a cue column at the right of the page and the
// speech beside it, both measured from the paper's width.
BlockStyle drama_style(ElementKind kind, float page_width) {
  const float inches = page_width / 72;
  const float wide = (inches - 1.5f) * 72;
  // On paper 612 wide, `wide` is 504 and `narrow` 410.4, so speech starting at 147.6 and
  // full-width boxes starting at 54 both end at 558. The extra 1.3 inches are the cue's 82.8 and a
  // gap of 10.8.
  const float narrow = (inches - 1.5f - 1.3f) * 72;
  switch (kind) {
    case ElementKind::SceneHeading:
      return {54, wide, 1.5f, Alignment::Start};
    case ElementKind::Character:
      return {54, 82.8f, 0.75f, Alignment::Start};
    case ElementKind::Parenthetical:
    case ElementKind::Dialogue:
    case ElementKind::Lyric:
      return {147.6f, narrow, 0, Alignment::Start};
    case ElementKind::Transition:
    case ElementKind::Centered:
      return {54, wide, 0.75f, Alignment::Center};
    case ElementKind::Action:
    case ElementKind::Shot:
      break;
  }
  return {54, wide, 0.75f, Alignment::Start};
}

}  // namespace

// Measured from the line's own top, so that paragraphs of different heights can be set on one
// baseline; 0 when there are no lines.
float first_baseline(const Shaped& shaped) {
  if (shaped.layout.lines.empty()) return 0;
  const LineBox line = shaped.layout.lines.box(0);
  return line.baseline - line.top;
}

BlockStyle Pager::style(std::uint64_t block) const {
  const ElementKind kind = script.blocks[block].kind;
  if (drama[block]) return drama_style(kind, page_width);
  return block_style(kind, sides[block]);
}

float Pager::block_x(std::uint64_t block) const {
  const BlockStyle s = style(block);
  // Mirrored for right-to-left blocks: a cue at 54, 82.8 wide, lands at 475.2 on paper 612 wide.
  return rtl[block] ? page_width - s.x - s.width : s.x;
}

void Pager::open_page() {
  ++numbered;
  pages.push_back(Page{{}, std::nullopt, numbered, true});
  cursor = margin_top;
}

// Returns the slot the paragraph took. Unless `extras_end` is kAppend, slots from there on are
// refilled in turn, and a paragraph already in one moves to `displaced` instead of being dropped.
std::uint64_t Pager::add(std::shared_ptr<const Shaped> paragraph) {
  if (extras_end == kAppend) {
    shaped.push_back(std::move(paragraph));
    return shaped.size() - 1;
  }
  if (extras_end < shaped.size()) {
    displaced.push_back(std::move(shaped[extras_end]));
    shaped[extras_end] = std::move(paragraph);
  } else {
    shaped.push_back(std::move(paragraph));
  }
  return extras_end++;
}

float Pager::height(std::uint64_t index) const {
  const auto& lines = shaped[index]->layout.lines;
  if (lines.empty()) return line_h;
  return lines.box(lines.size() - 1).bottom - lines.box(0).top;
}

// The range is half-open and `b` may run past the last line. A paragraph without lines counts as
// one line whatever the range, in step with `line_count`.
float Pager::lines_height(std::uint64_t index, std::uint64_t a, std::uint64_t b) const {
  const auto& lines = shaped[index]->layout.lines;
  if (lines.empty()) return line_h;
  b = std::min<std::uint64_t>(b, lines.size());
  if (a >= b) return 0;
  return lines.box(b - 1).bottom - lines.box(a).top;
}

std::uint64_t Pager::line_count(std::uint64_t index) const {
  return std::max<std::uint64_t>(shaped[index]->layout.lines.size(), 1);
}

float Pager::entries_height(std::span<const BodyEntry> entries) const {
  float total = 0;
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i + 1;
    while (j < entries.size() && entries[j].block == entries[i].block) ++j;
    total += lines_height(entries[i].block, entries[i].line, entries[j - 1].line + 1);
    i = j;
  }
  return total;
}

void Pager::put(std::uint64_t index, RowKind kind, std::uint64_t owner, std::uint64_t line_start,
                std::uint64_t line_end, float x, float y) {
  assert(!pages.empty() && "a page is always open");
  put_on(pages.size() - 1, index, kind, owner, line_start, line_end, x, y);
  // Marks come back through `put` as another kind of row, so this goes no deeper.
  if (kind == RowKind::Line)
    revision_marks(owner, line_start, line_end, pages.back().rows.back().y);
}

void Pager::put_on(std::uint64_t page, std::uint64_t index, RowKind kind, std::uint64_t owner,
                   std::uint64_t line_start, std::uint64_t line_end, float x, float y) {
  const auto& lines = shaped[index]->layout.lines;
  const float top = line_start < lines.size() ? lines.box(line_start).top : 0;
  // The row keeps the paragraph's origin, not the line's top: a line whose box starts at 48,
  // wanted at 300, gives 252.
  pages[page].rows.push_back(PageRow{kind, owner, index, line_start, line_end, x, y - top});
}

void Pager::revision_marks(std::uint64_t block, std::uint64_t line_start, std::uint64_t line_end,
                           float origin) {
  if (block >= script.blocks.size()) return;
  const auto& b = script.blocks[block];
  if (!b.revision || vorlan_core::text::trim(b.text).empty()) return;
  // Shaped at the first mark; later ones share its slot.
  if (!star) {
    star =
        add(typesetter.shape_sized("*", {}, false, 21.6f, typesetter.fonts.size, Alignment::Start));
  }
  const float star_baseline = first_baseline(*shaped[*star]);
  // The star's box, 21.6 wide, stays 18 from the paper's edge on either side.
  const float x = rtl[block] ? 18.0f : page_width - 39.6f;
  // `block` is also the index of the block's own paragraph.
  const auto& lines = shaped[block]->layout.lines;
  const std::uint64_t stop = std::min<std::uint64_t>(line_end, lines.size());
  for (std::uint64_t i = line_start; i < stop; ++i) {
    put(*star, RowKind::RevisionMark, block, 0, 1, x,
        origin + lines.box(i).baseline - star_baseline);
  }
}

void Pager::place_rows(std::span<const BodyEntry> entries) {
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i + 1;
    while (j < entries.size() && entries[j].block == entries[i].block) ++j;
    const std::uint64_t block = entries[i].block;
    const std::uint64_t a = entries[i].line, b = entries[j - 1].line + 1;
    // No page is opened here, so the caller decides what fits.
    put(block, RowKind::Line, block, a, b, block_x(block), cursor);
    cursor += lines_height(block, a, b);
    i = j;
  }
}

void Pager::scene_numbers(std::uint64_t block, float y) {
  if (!script.settings.scene_numbers || drama[block] || !scene_labels[block]) return;
  const std::string text = lang::format_label(script.settings.numerals, *scene_labels[block]);
  const bool right_to_left = rtl[block];
  const float size = typesetter.fonts.size;
  // Both numbers sit on the heading's first baseline, whatever their own line height.
  const float baseline = y + first_baseline(*shaped[block]);
  const std::uint64_t left =
      add(typesetter.shape_sized(text, {}, right_to_left, 61.2f, size, Alignment::End));
  const std::uint64_t right =
      add(typesetter.shape_sized(text, {}, right_to_left, 43.2f, size, Alignment::Start));
  // The boxes swap sides for right-to-left: 36 from one edge, 21.6 from the other.
  put(left, RowKind::SceneNumber, block, 0, 1, right_to_left ? page_width - 97.2f : 36.0f,
      baseline - first_baseline(*shaped[left]));
  put(right, RowKind::SceneNumber, block, 0, 1, right_to_left ? 21.6f : page_width - 64.8f,
      baseline - first_baseline(*shaped[right]));
}

std::string Pager::page_number_text(std::uint64_t index) const {
  const Page& page = pages[index];
  if (script.settings.numerals == lang::NumeralStyle::Urdu) {
    if (page.label) return lang::format_label(lang::NumeralStyle::Urdu, *page.label);
    return lang::format(lang::NumeralStyle::Urdu, page.number);
  }
  return page.printed() + ".";
}

}  // namespace vorlan_layout::typeset
