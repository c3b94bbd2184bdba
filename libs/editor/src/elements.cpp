/*
 * Turns Enter and Tab into changes of the block that holds the caret. The enter method splits that
 * block or opens a new one after it, while tab picks a new kind and mostly ends in set_kind.
 * Changed blocks are built as copies and handed to replace together with the new caret, so
 * script.blocks is not written directly here. Brackets are part of a parenthetical's text, so
 * set_kind adds or strips them as the kind changes.
 */
#include <vorlan_editor/editor.hpp>

#include <array>

namespace vorlan_editor {

namespace emphasis = vorlan_core::emphasis;
namespace element = vorlan_core::element;

namespace {

using K = ElementKind;

// Indexed by the current kind.
constexpr std::array<K, element::kElementKindCount> kEnterOpens = {
    K::Action,       K::Action, K::Dialogue, K::Dialogue, K::Character,
    K::SceneHeading, K::Action, K::Action,   K::Lyric};
constexpr std::array<K, element::kElementKindCount> kShiftTabGives = {
    K::Action,    K::Transition, K::Action, K::Dialogue, K::Parenthetical,
    K::Character, K::Action,     K::Action, K::Action};

bool is_wrapped(std::string_view t) {
  return t.size() >= 2 && t.front() == '(' && t.back() == ')';
}

// A block that starts out with nothing but its kind and text.
Block fresh(ElementKind kind, std::string t = {}) {
  return Block::make(kind, std::move(t));
}

}  // namespace

void Editor::enter() {
  if (!selection.is_collapsed()) delete_selection();
  const Position at = clamped(selection.focus.block, selection.focus.offset);
  const std::size_t c = at.block, p = at.offset;
  const Block& block = script.blocks[c];
  const std::size_t n = block.text.size();
  // Enter on an empty block turns it into action; empty action is let through, since set_kind
  // would return without doing anything.
  if (n == 0 && block.kind != K::Action) {
    set_kind(K::Action);
    return;
  }

  std::vector<Block> blocks;
  // With the caret just before the final bracket, as in "(softly|)", Enter leaves the text whole
  // and opens dialogue instead of splitting off a lone ")".
  const bool closing_paren =
      block.kind == K::Parenthetical && std::string_view(block.text).substr(p) == ")";
  if (p >= n || closing_paren) {
    const K next = closing_paren ? K::Dialogue : kEnterOpens[element::index(block.kind)];
    blocks.push_back(block);
    blocks.push_back(fresh(next));
    replace(c, c + 1, std::move(blocks), c + 1, 0, ChangeKind::Structure);
    return;
  }

  Block upper = block;
  Block lower = fresh(block.kind, block.text.substr(p));
  upper.text.resize(p);
  auto [left, right] = emphasis::split(block.marks, p);
  upper.marks = std::move(left);
  lower.marks = std::move(right);
  // At offset 0 the lower block gets the whole text, and the alternates go with it; any other
  // split drops them from both halves.
  if (p == 0) {
    lower.alternates = std::move(upper.alternates);
    lower.alternate_at = upper.alternate_at;
  }
  upper.alternates.clear();
  upper.alternate_at = 0;
  blocks.push_back(std::move(upper));
  blocks.push_back(std::move(lower));
  replace(c, c + 1, std::move(blocks), c + 1, 0, ChangeKind::Structure);
}

void Editor::tab(bool shift) {
  const Position at = clamped(selection.focus.block, selection.focus.offset);
  const Block& block = script.blocks[at.block];
  if (shift) {
    set_kind(kShiftTabGives[element::index(block.kind)]);
    return;
  }
  switch (block.kind) {
    case K::Action:
      set_kind(K::Character);
      return;
    case K::Character:
      set_kind(K::Transition);
      return;
    case K::Parenthetical:
      set_kind(K::Dialogue);
      return;
    case K::Dialogue:
      if (!block.text.empty() && at.offset >= block.text.size()) {
        std::vector<Block> blocks;
        blocks.push_back(block);
        // The caret goes to offset 1, between the two brackets.
        blocks.push_back(fresh(K::Parenthetical, "()"));
        replace(at.block, at.block + 1, std::move(blocks), at.block + 1, 1, ChangeKind::Structure);
        return;
      }
      set_kind(K::Parenthetical);
      return;
    case K::SceneHeading:
    case K::Transition:
    case K::Shot:
    case K::Centered:
    case K::Lyric:
      set_kind(K::Action);
      return;
  }
}

void Editor::set_kind(ElementKind kind) {
  const Position at = clamped(selection.focus.block, selection.focus.offset);
  const Block& block = script.blocks[at.block];
  if (block.kind == kind) return;
  Block copy = block;
  copy.kind = kind;
  const std::size_t f = at.offset, n = block.text.size();
  std::size_t caret = f;
  if (kind == K::Parenthetical && !is_wrapped(block.text)) {
    copy.text = "(" + block.text + ")";
    copy.marks = emphasis::after_insert(copy.marks, 0, 1);
    caret = f + 1;
  } else if (block.kind == K::Parenthetical && is_wrapped(block.text)) {
    copy.text = block.text.substr(1, n - 2);
    // The closing bracket goes first, while n - 1 is still its offset; removing the opening one
    // first would shift it.
    copy.marks = emphasis::after_delete(copy.marks, n - 1, n);
    copy.marks = emphasis::after_delete(copy.marks, 0, 1);
    // For "(softly)" n is 8: caret 3 becomes 2, and caret 8 becomes min(6, 7) = 6, the end of the
    // bare text.
    caret = f == 0 ? 0 : std::min(n - 2, f - 1);
  }
  std::vector<Block> blocks;
  blocks.push_back(std::move(copy));
  replace(at.block, at.block + 1, std::move(blocks), at.block, caret, ChangeKind::Structure);
}

}  // namespace vorlan_editor
