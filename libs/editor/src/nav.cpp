// Caret movement and pointer selection: the one place where the editor reads
// the typeset document. Offsets pass through each block's display map, since
// the shaped text is not the stored text (direction mark, capitals, a
// continued word, drama pieces).
#include <vorlan_editor/editor.hpp>

#include "visual_detail.hpp"

#include <vorlan_layout/document.hpp>
#include <vorlan_layout/locate.hpp>

namespace vorlan_editor {

using nav::MoveUnit;
using vorlan_layout::cursor::Cursor;
using vorlan_layout::typeset::Document;

namespace nav {

std::ostream& operator<<(std::ostream& out, MoveUnit unit) {
  switch (unit) {
    case MoveUnit::Grapheme:
      return out << "Grapheme";
    case MoveUnit::Word:
      return out << "Word";
    case MoveUnit::LineEdge:
      return out << "LineEdge";
  }
  return out << "MoveUnit(" << static_cast<int>(unit) << ")";
}

}  // namespace nav

namespace {

bool block_rtl(const Script& script, std::size_t block) {
  const bool fallback = script.settings.language == vorlan_core::lang::ScriptLanguage::Urdu;
  return script.blocks[block].direction(fallback);
}

// What every caret placement shares: the clamped focus, the anchor with it
// unless extending, no typing style, no merging into the last change.
void place(Editor& editor, Position to, bool extend) {
  editor.selection.focus = editor.clamped(to.block, to.offset);
  if (!extend) editor.selection.anchor = editor.selection.focus;
  editor.typing_style.reset();
  editor.history.mergeable = false;
}

// Whether the remembered affinity puts the caret at `at` with the text
// before it.
bool upstream_at(const Editor& editor, Position at) {
  return editor.affinity && *editor.affinity == Affinity{at.block, at.offset, true};
}

}  // namespace

void Editor::move_horizontal(const Document& document, bool right, MoveUnit unit, bool extend) {
  goal_x.reset();
  const Position focus = clamped(selection.focus.block, selection.focus.offset);
  const std::size_t c = focus.block;
  const bool forward = right != block_rtl(script, c);

  if (!extend && unit == MoveUnit::Grapheme && !selection.is_collapsed()) {
    affinity.reset();
    place(*this, forward ? selection.end() : selection.start(), false);
    return;
  }
  // A layout older than the script may lack the block.
  if (c >= document.display_maps.size() || c >= document.shaped.size() || !document.shaped[c])
    return;
  const auto& map = document.display_maps[c];
  visual::Paragraph paragraph(*document.shaped[c]);
  const Cursor start{map.to_display(focus.offset), upstream_at(*this, focus)};

  Cursor moved = start;
  std::size_t g = focus.offset;
  if (unit == MoveUnit::LineEdge) {
    moved = visual::line_edge(paragraph, start, forward);
    g = map.to_source(moved.index);
  } else {
    // Places that show none of the block's own text (a continued word, an
    // inserted colon) map back to where the caret already is: step on over
    // them rather than take them for the paragraph's edge.
    for (Cursor at = start;;) {
      const Cursor next = unit == MoveUnit::Word ? visual::word_step(paragraph, at, right)
                                                 : visual::step(paragraph, at, right);
      moved = next;
      g = map.to_source(next.index);
      if (g != focus.offset || next == at || next.index == at.index) break;
      at = next;
    }
  }

  Position target{c, g};
  bool stays = true;
  // Not moved in the text, and not merely to the other side of a direction
  // boundary: the caret is at the paragraph's visual edge.
  const bool at_edge = g == focus.offset && unit != MoveUnit::LineEdge &&
                       (moved.upstream == start.upstream || moved.index != start.index);
  if (at_edge) {
    if (forward && c + 1 < script.blocks.size()) {
      target = {c + 1, 0};
      stays = false;
    } else if (!forward && c > 0) {
      target = {c - 1, script.blocks[c - 1].text.size()};
      stays = false;
    }
  }
  place(*this, target, extend);
  affinity.reset();
  if (stays) affinity = Affinity{c, selection.focus.offset, moved.upstream};
}

void Editor::move_to_line_edge(const Document& document, bool end, bool extend) {
  const Position focus = clamped(selection.focus.block, selection.focus.offset);
  move_horizontal(document, end != block_rtl(script, focus.block), MoveUnit::LineEdge, extend);
}

void Editor::move_vertical(const Document& document, bool down, bool extend) {
  const Position focus = clamped(selection.focus.block, selection.focus.offset);
  // The caret as the page draws it: at a line break or direction boundary
  // the remembered side decides which line it is on.
  const auto caret = document.caret_at(focus.block, focus.offset, upstream_at(*this, focus));
  if (!caret) return;
  // The caret box is centred on its position.
  const float goal = goal_x ? *goal_x : caret->x + vorlan_layout::locate::kCaretWidth / 2;
  Position target{0, 0};
  if (const auto line = document.adjacent_line(*caret, down, goal)) {
    const auto at = document.position_in_line(*line, goal);
    target = {at.block, at.offset};
  } else if (down) {
    const std::size_t last = script.blocks.size() - 1;
    target = {last, script.blocks[last].text.size()};
  }
  place(*this, target, extend);
  affinity.reset();
  goal_x = goal;
}

void Editor::move_to_document_edge(bool end, bool extend) {
  const std::size_t last = script.blocks.size() - 1;
  place(*this, end ? Position{last, script.blocks[last].text.size()} : Position{0, 0}, extend);
  affinity.reset();
}

void Editor::click(const Document& document, std::uint64_t page, bool extend, float x, float y) {
  const auto at = document.hit(page, x, y);
  if (!at) return;
  goal_x.reset();
  affinity.reset();
  place(*this, {at->block, at->offset}, extend);
}

void Editor::select_word(const Document& document, std::uint64_t page, float x, float y) {
  const auto word = document.word_at(page, x, y);
  if (!word) return;
  selection.anchor = clamped(word->block, word->range.start);
  selection.focus = clamped(word->block, word->range.end);
  typing_style.reset();
  history.mergeable = false;
}

void Editor::select_paragraph(const Document& document, std::uint64_t page, float x, float y) {
  const auto at = document.hit(page, x, y);
  if (!at) return;
  const Position start = clamped(at->block, 0);
  selection.anchor = start;
  selection.focus = {start.block, script.blocks[start.block].text.size()};
  typing_style.reset();
  history.mergeable = false;
}

}  // namespace vorlan_editor
