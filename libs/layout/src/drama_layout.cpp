// The drama form's own rules: its emphasis, the speech set beside its cue and
// split without a repeated cue, and the closing end mark.
#include <vorlan_layout/drama.hpp>

#include "typeset_detail.hpp"

#include <vorlan_core/drama.hpp>
#include <vorlan_core/text.hpp>
#include <vorlan_layout/typeset.hpp>

#include <algorithm>
#include <array>
#include <span>

namespace vorlan_layout::drama {

using vorlan_core::element::ElementKind;
namespace emphasis = vorlan_core::emphasis;

// Marks are byte ranges into `shown`. A cue is bold up to its trailing white space, a blank one
// gets no mark; a scene heading is marked line by line, and other kinds get nothing.
emphasis::Marks form_emphasis(ElementKind kind, std::string_view shown) {
  emphasis::Marks out;
  if (kind == ElementKind::Character) {
    const std::size_t end = vorlan_core::text::trim_end(shown).size();
    if (end > 0) out.push_back({{0, end}, emphasis::kBold});
    return out;
  }
  if (kind != ElementKind::SceneHeading) return out;
  // The labels of a heading's panel lines, each with its colon.
  static constexpr std::array<std::string_view, 3> kLabels = {"کردار:", "مقام:", "وقت:"};
  std::size_t start = 0;
  // With "ab\ncd" the lines are bytes 0 to 2 and 3 to 5, then start becomes 6, past the size of 5,
  // and the loop ends.
  for (bool first = true; start <= shown.size(); first = false) {
    const std::size_t stop = std::min(shown.find('\n', start), shown.size());
    const std::string_view line = shown.substr(start, stop - start);
    if (first) {
      if (!line.empty()) out.push_back({{start, stop}, {true, false, true}});
    } else {
      for (const std::string_view label : kLabels) {
        if (line.starts_with(label)) {
          out.push_back({{start, start + label.size()}, emphasis::kBold});
          break;
        }
      }
    }
    start = stop + 1;
  }
  return out;
}

}  // namespace vorlan_layout::drama

namespace vorlan_layout::typeset::detail {

using vorlan_core::element::ElementKind;

float drama_keep(const Pager& pager, const Unit& unit) {
  const auto entries = body(pager, unit.first, unit.end);
  const std::size_t two = std::min<std::size_t>(entries.size(), 2);
  // The cue and the speech stand side by side, so the taller counts, not their sum.
  return pager.line_h * pager.style(unit.first).space_before +
         std::max(pager.height(unit.first), pager.entries_height(std::span(entries).first(two)));
}

// Each pass sets one page's piece, starting at entry `first`. The cue goes with the first piece
// only, and until then a move to a new page takes it along.
void place_drama_speech(Pager& pager, const Unit& unit, const Unit* next, float keep_next) {
  const std::uint64_t cue = unit.first;
  const auto entries = body(pager, cue, unit.end);
  const std::span all(entries);
  const float cue_x = pager.block_x(cue);
  const bool next_is_transition = next && next->kind == Unit::Kind::Single &&
                                  pager.script.blocks[next->first].kind == ElementKind::Transition;
  bool pending = true;
  std::size_t first = 0;
  for (;;) {
    const bool top = pager.at_top();
    const float space = pending && !top ? pager.line_h * pager.style(cue).space_before : 0;
    const float cue_h = pending ? pager.height(cue) : 0;
    const float rest = body_height(pager, all.subspan(first));
    // A following transition needs `keep_next` free below the speech, or the speech splits or
    // moves; at a page top this demand is dropped.
    const float keep = !top && next_is_transition ? keep_next : 0;
    auto set = [&](std::size_t count) {
      const float y0 = pager.cursor + space;
      if (pending) pager.put(cue, RowKind::Line, cue, 0, pager.line_count(cue), cue_x, y0);
      pager.cursor = y0;
      pager.place_rows(all.subspan(first, count));
      // A cue taller than the lines beside it still pushes down what follows.
      pager.cursor = std::max(pager.cursor, y0 + cue_h);
    };
    if (pager.cursor + space + std::max(cue_h, rest) + keep <= pager.limit()) {
      set(entries.size() - first);
      return;
    }
    const float room = pager.limit() - pager.cursor - space;
    const std::size_t left = entries.size() - first;
    // Every count of lines up to `most` fits, none above it; beside the cue
    // nothing fits when the cue itself does not.
    const std::size_t most = body_fitting(pager, all.subspan(first), room);
    const std::size_t beside_cue = cue_h <= room ? most : 0;
    auto is_paren = [&](std::size_t at) {
      return pager.script.blocks[entries[at].block].kind == ElementKind::Parenthetical;
    };
    std::size_t count = 0;
    // Takes the most lines, at least three, that leave two for the next page and do not end on a
    // parenthetical, which would be parted from the line after it. With 7 left and 6 fitting, c
    // starts at 5.
    for (std::size_t c = std::min(left >= 2 ? left - 2 : 0, beside_cue); c >= 3; --c) {
      if (!is_paren(first + c - 1)) {
        count = c;
        break;
      }
    }
    if (!count && left >= 4 && !is_paren(first + 1) && beside_cue >= 2) count = 2;
    if (!count) {
      if (!top) {
        pager.open_page();
        continue;
      }
      // At a page top a new page would gain nothing, so the rules above give way. `most` ignores
      // the cue's height, and the minimum of one line keeps the loop advancing even when nothing
      // fits.
      const std::size_t c = std::min(left >= 1 ? left - 1 : 0, most);
      count = c >= 1 ? c : 1;
    }
    // What is left is one line on an empty page: finish here rather than
    // open a page that would stay blank.
    if (count >= left) {
      set(left);
      return;
    }
    set(count);
    pager.open_page();
    first += count;
    pending = false;
  }
}

// Sets the closing mark after the last block with text, unless that block is outside the drama
// form or already an end; a script of blank blocks gets none.
void end_mark(Pager& pager) {
  const auto& blocks = pager.script.blocks;
  std::size_t last = blocks.size();
  while (last > 0 && vorlan_core::text::trim(blocks[last - 1].text).empty()) --last;
  if (last == 0) return;
  const std::size_t block = last - 1;
  if (!pager.drama[block] || vorlan_core::drama::is_end(blocks[block])) return;
  // The box is inset 54 on both sides: on a page 600 wide it runs from 54 to 546.
  const std::uint64_t mark = pager.add(pager.typesetter.shape_sized(
      "ختم شد", {}, true, pager.page_width - 108, pager.typesetter.fonts.size, Alignment::Center));
  const float h = pager.height(mark);
  float top = pager.cursor + 2 * pager.line_h;
  if (top + h > pager.limit()) {
    pager.open_page();
    top = pager.margin_top;
  }
  pager.put(mark, RowKind::EndMark, kNoOwner, 0, pager.line_count(mark), 54, top);
  pager.cursor = top + h;
}

}  // namespace vorlan_layout::typeset::detail
