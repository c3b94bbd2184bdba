// What hangs on one block besides its text: comments, versions, the note,
// the scene marks of a heading, and the dual flag of a cue.
#include <vorlan_editor/editor.hpp>

#include <algorithm>

namespace vorlan_editor {

using K = ElementKind;

namespace {

// The kinds that can stand under a character cue; toggle_dual walks back over them to find the cue
// they belong to.
bool is_speech(ElementKind kind) {
  return kind == K::Parenthetical || kind == K::Dialogue || kind == K::Lyric;
}

// The place of the live text among the versions: a stored index past the
// alternates means the live text comes last.
std::size_t live_at(const Block& block) {
  // With n alternates a block has n + 1 versions, numbered 0 to n, and the live text takes one of
  // those numbers. For two alternates and a stored index of 7 this gives 2, the last place.
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(block.alternate_at, block.alternates.size()));
}

}  // namespace

namespace {

// Hands one changed copy of block `i` to the replace, caret left in place.
void put_back(Editor& editor, std::size_t i, Block copy, ChangeKind kind) {
  // Only the focus is handed on, not the anchor.
  const Position caret = editor.selection.focus;
  editor.replace(i, i + 1, {std::move(copy)}, caret.block, caret.offset, kind);
}

}  // namespace

std::optional<std::size_t> Editor::add_comment(std::size_t block, Comment comment) {
  if (block >= script.blocks.size()) return std::nullopt;
  Block copy = script.blocks[block];
  // Taken before the push, so it is the index of the new comment.
  const std::size_t at = copy.comments.size();
  copy.comments.push_back(std::move(comment));
  put_back(*this, block, std::move(copy), ChangeKind::Structure);
  return at;
}

void Editor::remove_comment(std::size_t block, std::size_t comment) {
  if (block >= script.blocks.size() || comment >= script.blocks[block].comments.size()) return;
  Block copy = script.blocks[block];
  copy.comments.erase(copy.comments.begin() + static_cast<std::ptrdiff_t>(comment));
  put_back(*this, block, std::move(copy), ChangeKind::Structure);
}

void Editor::change_comment(std::size_t block, std::size_t comment,
                            const std::function<void(Comment&)>& edit) {
  if (block >= script.blocks.size() || comment >= script.blocks[block].comments.size()) return;
  Block copy = script.blocks[block];
  // The callback works on the copy, so its reference must not be kept after it returns.
  edit(copy.comments[comment]);
  // An edit that changed nothing ends here, before any replace.
  if (copy.comments[comment] == script.blocks[block].comments[comment]) return;
  put_back(*this, block, std::move(copy), ChangeKind::Structure);
}

std::optional<std::size_t> Editor::add_alternate(std::size_t block) {
  if (block >= script.blocks.size()) return std::nullopt;
  Block copy = script.blocks[block];
  const std::size_t n = copy.alternates.size();
  const std::size_t at = live_at(copy);
  // The live text is stored just ahead of itself and stays live one place later. With alternates A
  // and C around a live B, the list becomes A, B, C and the live index goes from 1 to 2.
  copy.alternates.insert(copy.alternates.begin() + static_cast<std::ptrdiff_t>(at),
                         vorlan_core::script::Alternate{copy.text, copy.marks});
  copy.alternate_at = at + 1;
  put_back(*this, block, std::move(copy), ChangeKind::Structure);
  // The number of versions now: the old n alternates, the new one and the live text.
  return n + 2;
}

void Editor::use_version(std::size_t block, std::uint64_t version) {
  if (block >= script.blocks.size()) return;
  const Block& current = script.blocks[block];
  const std::size_t n = current.alternates.size();
  // Version numbers wrap at n + 1, so with two alternates version 4 means version 1. Asking for
  // the version already live does nothing.
  if (n == 0 || version % (n + 1) == live_at(current)) return;
  Block copy = current.with_version(version);
  Position caret = selection.focus;
  // The old offset belongs to the text being swapped out and may not fit the new one, so a caret
  // in this block goes to its end.
  if (caret.block == block) caret.offset = copy.text.size();
  replace(block, block + 1, {std::move(copy)}, caret.block, caret.offset, ChangeKind::Structure);
}

void Editor::step_version(std::size_t block, std::int64_t step) {
  if (block >= script.blocks.size()) return;
  const Block& current = script.blocks[block];
  const auto count = static_cast<std::int64_t>(current.alternates.size() + 1);
  // Wraps both ways: back from the first version is the last.
  const std::int64_t v =
      (static_cast<std::int64_t>(live_at(current)) + step % count + count) % count;
  // For three versions with the first live, a step of -1 gives (0 - 1 + 3) % 3 = 2. A block
  // without alternates always gives 0, which use_version ignores.
  use_version(block, static_cast<std::uint64_t>(v));
}

void Editor::remove_version(std::size_t block, std::uint64_t version) {
  if (block >= script.blocks.size()) return;
  const Block& current = script.blocks[block];
  const std::size_t n = current.alternates.size();
  const std::size_t at = live_at(current);
  // The live text cannot be removed, only an alternate.
  if (version == at || version > n) return;
  Block copy = current;
  // Versions after the live one sit one place lower in the alternates, which do not hold the live
  // text. With the live text at 1, version 3 is alternate 2.
  const auto gone = version < at ? version : version - 1;
  copy.alternates.erase(copy.alternates.begin() + static_cast<std::ptrdiff_t>(gone));
  // Losing an earlier version moves the live text down by one; at is at least 1 here.
  if (version < at) copy.alternate_at = at - 1;
  if (copy.alternates.empty()) copy.alternate_at = 0;
  put_back(*this, block, std::move(copy), ChangeKind::Structure);
}

void Editor::set_note(std::size_t block, std::string_view note) {
  if (block >= script.blocks.size() || script.blocks[block].note == note) return;
  Block copy = script.blocks[block];
  copy.note = std::string(note);
  // Recorded as typing, the kind the history can merge into one undo step.
  put_back(*this, block, std::move(copy), ChangeKind::Typing);
}

namespace {

// Scene marks go on headings only.
template <class Field, class Value>
void set_scene_mark(Editor& editor, std::size_t block, Field field, const Value& value) {
  // Field is a pointer to a member of Block, so one body serves the tag, the bookmark and the
  // story day.
  if (block >= editor.script.blocks.size()) return;
  const Block& current = editor.script.blocks[block];
  if (current.kind != K::SceneHeading || current.*field == value) return;
  Block copy = current;
  copy.*field = value;
  put_back(editor, block, std::move(copy), ChangeKind::Edit);
}

}  // namespace

void Editor::set_tag(std::size_t block, std::optional<SceneTag> tag) {
  set_scene_mark(*this, block, &Block::tag, tag);
}

void Editor::set_bookmark(std::size_t block, bool bookmark) {
  set_scene_mark(*this, block, &Block::bookmark, bookmark);
}

void Editor::set_story_day(std::size_t block, std::optional<std::uint16_t> day) {
  set_scene_mark(*this, block, &Block::story_day, day);
}

// Finds the cue of the speech at the caret and flips its dual flag; returns false when nothing was
// changed. Clearing the flag needs no check of the speech above, setting it does.
bool Editor::toggle_dual() {
  const auto& list = script.blocks;
  std::size_t c = std::min(selection.focus.block, list.size() - 1);
  while (is_speech(list[c].kind)) {
    // Speech reaching back to the first block has no cue.
    if (c == 0) return false;
    --c;
  }
  if (list[c].kind != K::Character) return false;

  Block cue = list[c];
  if (cue.dual) {
    cue.dual = false;
  } else {
    // Only the second speaker of a pair: a speech right above, and an
    // earlier cue that is not itself dual.
    if (c == 0 || !is_speech(list[c - 1].kind)) return false;
    // For cue, dialogue, cue, dialogue with the caret in block 3, c is 2 and k goes from 1 to 0,
    // the first speaker's cue.
    std::size_t k = c - 1;
    while (k > 0 && list[k].kind != K::Character) --k;
    // The walk can also stop at block 0 without having met a cue, so the kind is tested again.
    if (list[k].kind != K::Character || list[k].dual) return false;
    cue.dual = true;
  }
  put_back(*this, c, std::move(cue), ChangeKind::Edit);
  return true;
}

}  // namespace vorlan_editor
