/*
 * Turns typing and deleting, at the caret or over a selection, into changes of the script's
 * blocks. A change inside one block works out its new marks first and goes through edit_block; one
 * that spans blocks takes the selection out with take_selection, or joins two neighbours, and
 * swaps whole blocks with replace. Backspace and its relatives delete the selection if there is
 * one and otherwise work from the clamped caret. Offsets are byte positions that have to lie on
 * character boundaries.
 */
#include <vorlan_editor/editor.hpp>

#include "heading_detail.hpp"
#include "invariant_detail.hpp"

#include <vorlan_core/text.hpp>
#include <vorlan_editor/segment.hpp>

namespace vorlan_editor {

namespace emphasis = vorlan_core::emphasis;
namespace text = vorlan_core::text;

namespace {

// The selection inside one block: the block, the selected bytes and the block's marks once they
// are gone, as take_selection would leave them.
struct InBlock {
  std::size_t block = 0;
  std::size_t start = 0;
  std::size_t end = 0;
  emphasis::Marks marks;
};

// A collapsed selection counts as an empty range, with its block held to the last one. A selection
// over several blocks, or one starting past the last, gives nullopt, and the callers then turn to
// take_selection. The script must have at least one block, or size() - 1 wraps around.
std::optional<InBlock> selected_in_block(const Editor& editor) {
  const Position s = editor.selection.start(), e = editor.selection.end();
  const auto& blocks = editor.script.blocks;
  const bool collapsed = editor.selection.is_collapsed();
  if (!collapsed && (s.block != e.block || s.block >= blocks.size())) return std::nullopt;
  const std::size_t b = std::min(s.block, blocks.size() - 1);
  const Block& block = blocks[b];
  detail::require(text::is_boundary(block.text, s.offset), "selection start off a boundary");
  if (collapsed) return InBlock{b, s.offset, s.offset, block.marks};
  detail::require(text::is_boundary(block.text, e.offset), "selection end off a boundary");
  auto marks = emphasis::join(emphasis::split(block.marks, s.offset).first,
                              emphasis::split(block.marks, e.offset).second, s.offset);
  return InBlock{b, s.offset, e.offset, std::move(marks)};
}

}  // namespace

void Editor::insert_raw(std::string_view inserted, ChangeKind kind) {
  const std::size_t len = inserted.size();
  // The typed style over the typed bytes of a text `n` bytes long.
  const auto styled = [&](emphasis::Marks marks, std::size_t p, std::size_t n) {
    if (!typing_style) return marks;
    const text::Range range{p, p + len};
    // Each of the three styles is set whether it is on or off, so the typing style decides over
    // whatever after_insert gave the new bytes.
    marks = emphasis::set(marks, n, range, emphasis::kBold, typing_style->bold);
    marks = emphasis::set(marks, n, range, emphasis::kItalic, typing_style->italic);
    return emphasis::set(marks, n, range, emphasis::kUnderline, typing_style->underline);
  };
  if (auto in = selected_in_block(*this)) {
    const std::size_t p = in->start;
    // The length once the selection is gone and the new bytes are in: 10 bytes with 2 to 5
    // selected and 4 typed give 10 - 3 + 4 = 11.
    const std::size_t n = script.blocks[in->block].text.size() - (in->end - p) + len;
    auto marks = styled(emphasis::after_insert(in->marks, p, len), p, n);
    edit_block(in->block, p, in->end, inserted, std::move(marks), true, p + len, kind);
    return;
  }
  Taken taken = take_selection();
  Block& b = taken.block;
  const std::size_t p = taken.offset;
  b.text.insert(p, inserted);
  b.marks = styled(emphasis::after_insert(b.marks, p, len), p, b.text.size());
  // Checked on the finished text and only for Action, so a block of another kind keeps its kind
  // here even when its text reads as a heading.
  if (b.kind == ElementKind::Action && detail::reads_as_heading(script, b.text)) {
    b.kind = ElementKind::SceneHeading;
  }
  std::vector<Block> blocks;
  blocks.push_back(std::move(b));
  replace(taken.first, taken.end, std::move(blocks), taken.first, p + len, kind);
}

void Editor::insert_text(std::string_view inserted) {
  if (inserted.empty()) return;
  if (inserted.find_first_of("\r\n") != std::string_view::npos) {
    paste(inserted);
    return;
  }
  if (inserted == ")" && selection.is_collapsed()) {
    const Position at = clamped(selection.focus.block, selection.focus.offset);
    const Block& block = script.blocks[at.block];
    if (block.kind == ElementKind::Parenthetical && at.offset < block.text.size() &&
        block.text[at.offset] == ')') {
      // Typing the closing parenthesis that is already there moves over it instead of doubling it:
      // in "(beat)" the caret goes from 5 to 6 and the text stays as it is.
      set_focus(at.block, at.offset + 1, false);
      return;
    }
  }
  insert_raw(inserted, ChangeKind::Typing);
}

void Editor::soft_break() {
  // Calls insert_raw directly, because insert_text would hand a newline to paste.
  insert_raw("\n", ChangeKind::Edit);
}

void Editor::replace_text(std::size_t block, std::size_t start, std::size_t end,
                          std::string_view inserted) {
  if (block >= script.blocks.size()) return;
  const Block& b = script.blocks[block];
  const std::size_t s = std::min(start, b.text.size());
  const std::size_t e = std::min(end, b.text.size());
  // Offsets past the end were cut to it above; a reversed range or one that splits a character is
  // dropped silently, whereas delete_range requires a valid one.
  if (e < s || !text::is_boundary(b.text, s) || !text::is_boundary(b.text, e)) return;
  auto marks = emphasis::after_insert(emphasis::after_delete(b.marks, s, e), s, inserted.size());
  edit_block(block, s, e, inserted, std::move(marks), false, s + inserted.size(), ChangeKind::Edit);
}

void Editor::delete_range(std::size_t block, std::size_t start, std::size_t end) {
  block = std::min(block, script.blocks.size() - 1);
  const Block& b = script.blocks[block];
  detail::require(start <= end && end <= b.text.size(), "delete range outside the text");
  detail::require(text::is_boundary(b.text, start) && text::is_boundary(b.text, end),
                  "delete range off a character boundary");
  edit_block(block, start, end, "", emphasis::after_delete(b.marks, start, end), false, start,
             ChangeKind::Delete);
}

void Editor::delete_selection() {
  if (auto in = selected_in_block(*this)) {
    edit_block(in->block, in->start, in->end, "", std::move(in->marks), false, in->start,
               ChangeKind::Delete);
    return;
  }
  Taken taken = take_selection();
  std::vector<Block> blocks;
  blocks.push_back(std::move(taken.block));
  replace(taken.first, taken.end, std::move(blocks), taken.first, taken.offset, ChangeKind::Delete);
}

namespace {

// Block u + 1 joins block u: one deletion over both.
void join_with_next(Editor& editor, std::size_t u) {
  const Block& upper = editor.script.blocks[u];
  const Block& lower = editor.script.blocks[u + 1];
  std::vector<Block> blocks;
  // An empty upper block gives way to the lower one, which keeps its own kind, with the caret at
  // its start.
  if (upper.text.empty()) {
    blocks.push_back(lower);
    editor.replace(u, u + 2, std::move(blocks), u, 0, ChangeKind::Delete);
    return;
  }
  Block joined = upper;
  const std::size_t seam = upper.text.size();
  joined.text += lower.text;
  joined.marks = emphasis::join(upper.marks, lower.marks, seam);
  joined.comments.insert(joined.comments.end(), lower.comments.begin(), lower.comments.end());
  // The alternates are dropped once lower text is added to the block; an empty lower block leaves
  // the upper text, and so its alternates, as they were.
  if (!lower.text.empty()) {
    joined.alternates.clear();
    joined.alternate_at = 0;
  }
  blocks.push_back(std::move(joined));
  editor.replace(u, u + 2, std::move(blocks), u, seam, ChangeKind::Delete);
}

}  // namespace

void Editor::backspace() {
  if (!selection.is_collapsed()) {
    delete_selection();
    return;
  }
  const Position at = clamped(selection.focus.block, selection.focus.offset);
  if (at.offset > 0) {
    const std::string_view before(script.blocks[at.block].text.data(), at.offset);
    delete_range(at.block, segment::last_grapheme_start(before), at.offset);
    return;
  }
  if (at.block > 0) join_with_next(*this, at.block - 1);
}

void Editor::delete_forward() {
  if (!selection.is_collapsed()) {
    delete_selection();
    return;
  }
  const Position at = clamped(selection.focus.block, selection.focus.offset);
  const std::string& t = script.blocks[at.block].text;
  if (at.offset < t.size()) {
    const std::string_view after = std::string_view(t).substr(at.offset);
    delete_range(at.block, at.offset, at.offset + segment::first_grapheme_end(after));
    return;
  }
  if (at.block + 1 < script.blocks.size()) join_with_next(*this, at.block);
}

void Editor::delete_word_backward() {
  if (!selection.is_collapsed()) {
    delete_selection();
    return;
  }
  const Position at = clamped(selection.focus.block, selection.focus.offset);
  if (at.offset == 0) {
    backspace();
    return;
  }
  // Spaces before the caret are trimmed first so that they go together with the word: in "one two
  // " with the caret at 9 the head is "one two", and bytes 4 to 9 are deleted.
  const std::string_view head =
      text::trim_end(std::string_view(script.blocks[at.block].text).substr(0, at.offset));
  delete_range(at.block, segment::last_word_start(head), at.offset);
}

std::string Editor::cut() {
  std::string taken = selected_text();
  if (!taken.empty()) delete_selection();
  return taken;
}

}  // namespace vorlan_editor
