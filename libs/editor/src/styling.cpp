/*
 * Switches bold, italic and underline on and off, and reports which are on. With a bare caret the
 * script is not touched: the toggled style is kept in typing_style, which is also the first place
 * the caret's style is read from. With a selection the marks are rewritten, and the selection is
 * put back afterwards.
 */
#include <vorlan_editor/editor.hpp>

namespace vorlan_editor {

namespace emphasis = vorlan_core::emphasis;

void Editor::toggle_emphasis(Emphasis style) {
  if (selection.is_collapsed()) {
    Emphasis next = emphasis_at_caret();
    if (style.bold) next.bold = !next.bold;
    if (style.italic) next.italic = !next.italic;
    if (style.underline) next.underline = !next.underline;
    typing_style = next;
    return;
  }
  // Decided once for the whole selection, so that all its blocks are switched the same way.
  const bool on = !selection_has(style);
  const Selection kept = selection;
  const Position s = selection.start(), e = selection.end();
  if (s.block == e.block && s.block < script.blocks.size()) {
    // Within one block: only the marks change, in place.
    const Block& block = script.blocks[s.block];
    const std::size_t n = block.text.size();
    auto marks = s.offset < e.offset
                     ? emphasis::set(block.marks, n, {s.offset, e.offset}, style, on)
                     : block.marks;
    // Deletes nothing and inserts nothing at offset 0, so the text stays and just the marks are
    // swapped.
    edit_block(s.block, 0, 0, "", std::move(marks), false, selection.focus.offset,
               ChangeKind::Edit);
  } else {
    std::vector<Block> copies;
    copies.reserve(e.block - s.block + 1);
    for (std::size_t i = s.block; i <= e.block; ++i) {
      Block copy = script.blocks[std::min(i, script.blocks.size() - 1)];
      const std::size_t n = copy.text.size();
      // From (2, 3) to (4, 5), block 2 is styled from 3 to its end, block 3 whole, and block 4
      // from 0 to 5.
      const std::size_t from = i == s.block ? s.offset : 0;
      const std::size_t to = i == e.block ? e.offset : n;
      // An empty piece, such as a selection ending at offset 0 of its last block, keeps its marks.
      if (from < to) copy.marks = emphasis::set(copy.marks, n, {from, to}, style, on);
      copies.push_back(std::move(copy));
    }
    replace(s.block, e.block + 1, std::move(copies), selection.focus.block, selection.focus.offset,
            ChangeKind::Edit);
  }
  // Still selected, so that the writer can go on styling the same text; the
  // recorded step ends there too, so that redo selects it again.
  selection = kept;
  history.undo.back().after = kept;
}

Emphasis Editor::emphasis_at_caret() const {
  if (typing_style) return *typing_style;
  const Position at = clamped(selection.focus.block, selection.focus.offset);
  const Block& block = script.blocks[at.block];
  // The character before the caret decides: with bold over 0..4, a caret at 4 looks at 3 and is
  // bold. At offset 0 the first character is used.
  const std::size_t q = at.offset > 0 ? at.offset - 1 : 0;
  for (const auto& run : emphasis::runs(block.text.size(), block.marks)) {
    if (run.range.start <= q && q < run.range.end) return run.emphasis;
  }
  return {};
}

Emphasis Editor::styles_on() const {
  if (selection.is_collapsed()) return emphasis_at_caret();
  return {selection_has(emphasis::kBold), selection_has(emphasis::kItalic),
          selection_has(emphasis::kUnderline)};
}

}  // namespace vorlan_editor
