/*
 * Moves the selection, reads what lies under it and applies edits to the script's blocks. Both
 * replace and edit_block read the old word count and call touch first, then change the blocks,
 * place the caret, call note_splice, raise the revision and give history the old content. That
 * order matters because touch and note_splice record the change as leading to revision + 1. A
 * record whose revision does not match the current one is treated as unknown. The constructor and
 * replace make sure that a block remains, which the clamping code relies on.
 */
#include <vorlan_editor/editor.hpp>

#include "heading_detail.hpp"
#include "invariant_detail.hpp"

#include <vorlan_core/text.hpp>

#include <algorithm>
#include <iterator>
#include <utility>

namespace vorlan_editor {

namespace emphasis = vorlan_core::emphasis;
namespace text = vorlan_core::text;
using vorlan_core::script::PageLock;

Editor::Editor(Script s) : script(std::move(s)) {
  // Without a block, the size() - 1 used in clamping would wrap around to a huge index.
  if (script.blocks.empty()) script.blocks.push_back(Block::make(ElementKind::SceneHeading, ""));
}

// Turns any pair of numbers into a position in the script: a block past the end becomes the last
// one, and floor_boundary keeps the offset from splitting a character.
Position Editor::clamped(std::size_t block, std::size_t offset) const {
  const std::size_t b = std::min(block, script.blocks.size() - 1);
  const std::string& t = script.blocks[b].text;
  return {b, text::floor_boundary(t, offset)};
}

void Editor::set_selection(std::size_t anchor_block, std::size_t anchor_offset,
                           std::size_t focus_block, std::size_t focus_offset) {
  selection = {clamped(anchor_block, anchor_offset), clamped(focus_block, focus_offset)};
  typing_style.reset();
  history.mergeable = false;
}

void Editor::set_focus(std::size_t block, std::size_t offset, bool extend) {
  selection.focus = clamped(block, offset);
  // When extending, the anchor stays where it was and only the focus moves; otherwise both meet
  // and the selection collapses.
  if (!extend) selection.anchor = selection.focus;
  typing_style.reset();
  affinity.reset();
  history.mergeable = false;
}

void Editor::select_all() {
  const std::size_t last = script.blocks.size() - 1;
  selection = {{0, 0}, {last, script.blocks[last].text.size()}};
  typing_style.reset();
  history.mergeable = false;
}

// Joins the selected parts with one line break between blocks: from offset 1 of "ab" to offset 1
// of "cd" gives "b" and "c" on two lines.
std::string Editor::selected_text() const {
  if (selection.is_collapsed()) return {};
  const Position s = selection.start(), e = selection.end();
  std::string out;
  for (std::size_t b = s.block; b <= e.block && b < script.blocks.size(); ++b) {
    const std::string& t = script.blocks[b].text;
    // The offsets are capped to the text, since std::string::append throws when its start lies
    // past the end.
    const std::size_t from = b == s.block ? std::min(s.offset, t.size()) : 0;
    const std::size_t to = b == e.block ? std::min(e.offset, t.size()) : t.size();
    // Added before the test for an empty part, so an empty block still yields its line.
    if (b != s.block) out += '\n';
    if (to > from) out.append(t, from, to - from);
  }
  return out;
}

// Builds the block that would remain if the selection were deleted, with the half-open block range
// it stands for and the caret offset; the script itself is not changed. From offset 2 of "Hello"
// to offset 3 of "World" the remaining text is "Held".
Taken Editor::take_selection() const {
  const Position s = selection.start(), e = selection.end();
  const std::size_t last = script.blocks.size() - 1;
  const std::size_t sb = std::min(s.block, last);
  const Block& first = script.blocks[sb];
  detail::require(text::is_boundary(first.text, s.offset), "selection start off a boundary");
  if (selection.is_collapsed()) return {first, sb, sb + 1, s.offset};

  const std::size_t eb = std::min(e.block, last);
  const Block& lower = script.blocks[eb];
  detail::require(text::is_boundary(lower.text, e.offset), "selection end off a boundary");

  Taken taken{first, sb, eb + 1, s.offset};
  Block& b = taken.block;
  // The marks are cut at the same offsets as the text. join is given s.offset, the length of the
  // left text, as the place where the right part begins.
  auto left = emphasis::split(first.marks, s.offset).first;
  auto right = emphasis::split(lower.marks, e.offset).second;
  b.marks = emphasis::join(left, right, s.offset);
  b.text = first.text.substr(0, s.offset) + lower.text.substr(e.offset);
  // The copy already has the first block's comments; within a single block, adding them again
  // would double them.
  if (eb != sb) {
    b.comments.insert(b.comments.end(), lower.comments.begin(), lower.comments.end());
  }
  // Alternates belong to a whole text. With both ends at offset 0 the remaining text is exactly
  // the lower block's, so its alternates are taken; any other joined text that differs from the
  // first block's has none.
  if (selection.anchor.block != selection.focus.block && b.text != first.text) {
    if (selection.anchor.offset == 0 && selection.focus.offset == 0) {
      b.alternates = lower.alternates;
      b.alternate_at = lower.alternate_at;
    } else {
      b.alternates.clear();
      b.alternate_at = 0;
    }
  }
  return taken;
}

// Whether each selected character has the style. Stretches without characters are passed over, so
// a collapsed selection answers true, and a selection ending at offset 0 of a block does not ask
// that block.
bool Editor::selection_has(Emphasis style) const {
  if (selection.is_collapsed()) return true;
  const Position s = selection.start(), e = selection.end();
  for (std::size_t b = s.block; b < e.block && b < script.blocks.size(); ++b) {
    const Block& block = script.blocks[b];
    const std::size_t from = b == s.block ? s.offset : 0;
    if (from >= block.text.size()) continue;
    if (!emphasis::covers(block.marks, block.text.size(), {from, block.text.size()}, style)) {
      return false;
    }
  }
  const Block& block = script.blocks[std::min(e.block, script.blocks.size() - 1)];
  const std::size_t from = s.block == e.block ? s.offset : 0;
  if (e.offset <= from) return true;
  return emphasis::covers(block.marks, block.text.size(), {from, e.offset}, style);
}

// Takes the block of the focus, the moving end, which may be the upper or the lower end of the
// selection.
ElementKind Editor::current_kind() const {
  return script.blocks[std::min(selection.focus.block, script.blocks.size() - 1)].kind;
}

// Hands over the block changes gathered since the last take and starts afresh. If the record does
// not reach the current revision, the answer is a default Touched, which promises nothing, unlike
// none(), which says that nothing changed.
vorlan_layout::typeset::Touched Editor::take_touched() {
  const vorlan_layout::typeset::Touched known =
      touched_to == revision ? touched : vorlan_layout::typeset::Touched{};
  touched = vorlan_layout::typeset::Touched::none();
  touched_to = revision;
  return known;
}

// A second record of the same changes, so that taking one does not empty the other.
vorlan_layout::typeset::Touched Editor::take_copied() {
  const vorlan_layout::typeset::Touched known =
      copied_to == revision ? copied : vorlan_layout::typeset::Touched{};
  copied = vorlan_layout::typeset::Touched::none();
  copied_to = revision;
  return known;
}

// Call once per change, before the revision is raised, with the old block range and the old block
// count. At revision 7 the record is set to 8 and matches again once the edit raises the revision.
// A second call at 7 would find 8 and discard what was gathered.
void Editor::touch(std::size_t start, std::size_t end, std::size_t size) {
  // A change went by that nobody recorded: nothing can be promised until the
  // next take.
  if (touched_to != revision) touched = {};
  touched.splice(start, end, size);
  touched_to = revision + 1;
  if (copied_to != revision) copied = {};
  copied.splice(start, end, size);
  copied_to = revision + 1;
}

// Only a record that is up to date moves along with the revision. One that is already behind stays
// behind, so it cannot pass for complete.
void Editor::raise_revision_outside_blocks() {
  if (touched_to == revision) touched_to = revision + 1;
  if (copied_to == revision) copied_to = revision + 1;
  ++revision;
}

namespace {

bool carries(const std::vector<Block>& blocks, const PageLock& lock) {
  return std::any_of(blocks.begin(), blocks.end(),
                     [&](const Block& b) { return b.page_lock && *b.page_lock == lock; });
}

}  // namespace

// Replaces blocks start..end, end excluded, with `blocks`; an empty range inserts and an empty
// list deletes. The range may first be widened to hold a moved page lock. caret_block counts in
// the finished list and stays right, since widening takes in as many blocks as it puts back.
void Editor::replace(std::size_t start, std::size_t end, std::vector<Block> blocks,
                     std::size_t caret_block, std::size_t caret_offset, ChangeKind kind) {
  auto& list = script.blocks;
  const std::size_t n = list.size();
  detail::require(start <= end && end <= n, "replace range outside the blocks");
  detail::require(n - (end - start) + blocks.size() > 0, "replace would leave no block");

  // Page-lock labels of replaced blocks that the new blocks do not carry move
  // to the next unlocked block, or join the nearest earlier lock.
  const PageLock* first_lost = nullptr;
  // Both point into the list, which is not altered until the labels have been combined into a
  // string of their own.
  const PageLock* last_lost = nullptr;
  for (std::size_t i = start; i < end; ++i) {
    const auto& lock = list[i].page_lock;
    if (!lock || carries(blocks, *lock)) continue;
    if (!first_lost) first_lost = &*lock;
    last_lost = &*lock;
  }
  if (first_lost) {
    std::string label = vorlan_core::script::combined_label(first_lost->label, last_lost->label);
    // The block after the range is free to take the label. A copy with the lock joins the new
    // blocks and the range grows by one, so history records that block's old state too.
    if (end < n && !list[end].page_lock) {
      Block next = list[end];
      next.page_lock = PageLock{std::move(label), false};
      blocks.push_back(std::move(next));
      ++end;
    } else {
      // Steps back to the nearest locked block. With start 5 and a lock on block 3, k stops at 4
      // and is then lowered to 3; if it reaches 0, there is no earlier lock.
      std::size_t k = start;
      while (k > 0 && !list[k - 1].page_lock) --k;
      if (k > 0) {
        --k;
        // The locked block and those up to the range are copied in front of the new blocks, which
        // keeps the replaced range in one piece.
        std::vector<Block> carried(list.begin() + static_cast<std::ptrdiff_t>(k),
                                   list.begin() + static_cast<std::ptrdiff_t>(start));
        auto& lock = *carried.front().page_lock;
        lock.label = vorlan_core::script::combined_label(lock.label, label);
        blocks.insert(blocks.begin(), std::make_move_iterator(carried.begin()),
                      std::make_move_iterator(carried.end()));
        start = k;
      }
    }
  }

  const auto& settings = script.settings;
  if (settings.mark_revisions && settings.revision != 0) {
    for (Block& b : blocks) {
      // A new block that prints like one of the replaced blocks keeps its revision mark. This has
      // to be asked while the old blocks are still in the list.
      const bool unchanged = std::any_of(list.begin() + static_cast<std::ptrdiff_t>(start),
                                         list.begin() + static_cast<std::ptrdiff_t>(end),
                                         [&](const Block& old) { return old.prints_like(b); });
      if (!unchanged) b.revision = settings.revision;
    }
  }

  const Selection before = selection;
  const std::size_t count = blocks.size();
  // Worked out before the blocks are moved from; it replaces the wider splice that note_splice
  // adds below.
  const auto followed =
      splices ? std::optional(trimmed(start, std::span(list).subspan(start, end - start), blocks))
              : std::nullopt;
  // A word count can be carried over only from one block to one block, and has to be read before
  // note_splice alters the pending change.
  const auto was_words = end - start == 1 && count == 1 ? words_before_edit(start) : std::nullopt;
  touch(start, end, n);
  history::Change change;
  change.blocks.reserve(end - start);
  // Overwrite in place where the lengths overlap, so that an edit of one block
  // moves no other block.
  const std::size_t common = std::min(end - start, count);
  // The old blocks are moved into the change and the new ones into their places, so no text is
  // copied.
  for (std::size_t i = 0; i < common; ++i) {
    change.blocks.push_back(std::move(list[start + i]));
    list[start + i] = std::move(blocks[i]);
  }
  const auto tail = list.begin() + static_cast<std::ptrdiff_t>(start + common);
  // Here more blocks went than came, and the surplus goes to history before being erased.
  // Otherwise the remaining new blocks are inserted, which may be none.
  if (end - start > count) {
    const auto stop = list.begin() + static_cast<std::ptrdiff_t>(end);
    change.blocks.insert(change.blocks.end(), std::make_move_iterator(tail),
                         std::make_move_iterator(stop));
    list.erase(tail, stop);
  } else {
    list.insert(tail, std::make_move_iterator(blocks.begin() + static_cast<std::ptrdiff_t>(common)),
                std::make_move_iterator(blocks.end()));
  }

  affinity.reset();
  // clamped reads the script, so the caret can be placed only now that the new blocks are in.
  selection = Selection::caret(clamped(caret_block, caret_offset));
  goal_x.reset();
  note_splice(start, end - start, count);
  // Must follow note_splice, which clears the reworded count and sets up the pending change that
  // note_reworded checks.
  if (was_words) note_reworded(start, was_words, change.blocks.front(), list[start]);
  if (followed) splices->back() = *followed;
  ++revision;

  change.time = clock();
  change.index = start;
  change.count = count;
  change.before = before;
  change.after = selection;
  change.kind = kind;
  history.record(std::move(change), script.blocks);
}

// Replaces the bytes start..end of one block's text in place. History then needs only the reverse
// text edit, not a copy of the block.
void Editor::edit_block(std::size_t index, std::size_t start, std::size_t end,
                        std::string_view inserted, vorlan_core::script::Marks marks,
                        bool to_heading, std::size_t caret_offset, ChangeKind kind) {
  auto& list = script.blocks;
  const std::size_t n = list.size();
  detail::require(index < n, "edit outside the blocks");
  Block& block = list[index];
  detail::require(start <= end && end <= block.text.size(), "edit outside the text");

  const Selection before = selection;
  // Compared before the edit is applied, while the old text is still there.
  const bool same_text = std::string_view(block.text).substr(start, end - start) == inserted;
  const auto was_words = words_before_edit(index);
  touch(index, index + 1, n);
  // Applies the edit and returns its reverse, which holds the old kind, marks, revision and
  // removed text that the steps below compare with.
  history::TextEdit back = history::apply(
      {start, end - start, std::string(inserted), std::move(marks), block.kind, block.revision},
      block);
  // Asked after the edit, as it is the new text that has to read as a heading; only an action
  // block is turned.
  if (to_heading && block.kind == ElementKind::Action &&
      detail::reads_as_heading(script, block.text)) {
    block.kind = ElementKind::SceneHeading;
  }
  const bool prints_same = same_text && block.kind == back.kind && block.marks == back.marks;
  const auto& settings = script.settings;
  // An edit that leaves text, kind and marks as they were does not get the current revision mark.
  if (settings.mark_revisions && settings.revision != 0 && !prints_same) {
    block.revision = settings.revision;
  }
  const bool same = prints_same && block.revision == back.revision;

  affinity.reset();
  selection = Selection::caret(clamped(index, caret_offset));
  goal_x.reset();
  note_splice(index, 1, 1);
  if (was_words) {
    note_reworded(index, was_words, back.kind, block, start, back.text, inserted.size());
  }
  // A block that came out as it went in is no part of the splice.
  if (splices && same) splices->back() = Splice{index + 1, 0, 0};
  ++revision;
  // The edit is kept with the raised revision it led to, and only if the kind stayed the same.
  // Typing one byte at offset 4 gives start 4, removed 0, inserted 1.
  last_edit.reset();
  if (block.kind == back.kind)
    last_edit = {revision, find::BlockEdit{index, start, end - start, inserted.size()}};

  history::Change change;
  change.edit = std::move(back);
  change.time = clock();
  change.index = index;
  change.count = 1;
  change.before = before;
  change.after = selection;
  change.kind = kind;
  // Recorded last, when the blocks, the selection and the revision all have their new state.
  history.record(std::move(change), script.blocks);
}

}  // namespace vorlan_editor
