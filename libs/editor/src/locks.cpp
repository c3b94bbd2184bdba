// Production freezes written into the blocks: locked scene numbers, locked
// page labels, and the revision marks of changed blocks.
#include <vorlan_editor/editor.hpp>

#include <vorlan_core/text.hpp>

namespace vorlan_editor {

using K = ElementKind;

namespace {

// Replaces the whole script by `blocks` as one step, unless nothing differs.
// Marking is off meanwhile: these rewrites set revision marks themselves, or
// must leave them alone.
bool rewrite(Editor& editor, std::vector<Block> blocks) {
  // An unchanged list returns before any replace, so locking what is already locked adds no step.
  if (blocks == editor.script.blocks) return false;
  auto& settings = editor.script.settings;
  const bool marking = settings.mark_revisions;
  settings.mark_revisions = false;
  const Position caret = editor.selection.focus;
  editor.replace(0, editor.script.blocks.size(), std::move(blocks), caret.block, caret.offset,
                 ChangeKind::Structure);
  settings.mark_revisions = marking;
  return true;
}

template <class Set>
bool rewrite_each(Editor& editor, Set set) {
  // The setters write to a copy, so the script stays as it was until rewrite compares the two
  // lists and swaps them.
  std::vector<Block> blocks = editor.script.blocks;
  for (std::size_t i = 0; i < blocks.size(); ++i) set(i, blocks[i]);
  return rewrite(editor, std::move(blocks));
}

}  // namespace

bool Editor::lock_scene_numbers() {
  const std::vector<std::string> labels = script.scene_labels();
  std::size_t heading = 0;
  return rewrite_each(*this, [&](std::size_t, Block& b) {
    // Cleared first, so a block that is no longer a heading, or a heading beyond the last label,
    // ends without a number.
    b.scene_number.reset();
    if (b.kind != K::SceneHeading) return;
    // Labels are matched to headings by order, not by block index: with headings at blocks 0 and
    // 5, block 5 takes labels[1].
    if (heading < labels.size()) b.scene_number = labels[heading];
    ++heading;
  });
}

bool Editor::unlock_scene_numbers() {
  return rewrite_each(*this, [](std::size_t, Block& b) { b.scene_number.reset(); });
}

bool Editor::lock_pages(std::span<const structure::PageAnchor> anchors) {
  std::vector<const vorlan_core::script::PageLock*> locks(script.blocks.size(), nullptr);
  for (const auto& [block, lock] : anchors) {
    // The first anchor for a block wins, and one pointing past the last block is ignored.
    if (block < locks.size() && !locks[block]) locks[block] = &lock;
  }
  return rewrite_each(*this, [&](std::size_t i, Block& b) {
    if (locks[i]) {
      b.page_lock = *locks[i];
    } else {
      // A block without an anchor loses the lock it had, so the result holds only the locks passed
      // in.
      b.page_lock.reset();
    }
  });
}

bool Editor::unlock_pages() {
  return rewrite_each(*this, [](std::size_t, Block& b) { b.page_lock.reset(); });
}

bool Editor::clear_revisions() {
  return rewrite_each(*this, [](std::size_t, Block& b) { b.revision.reset(); });
}

vorlan_core::diff::BlockChanges Editor::mark_changes_since(std::span<const Block> old) {
  vorlan_core::diff::BlockChanges changes = vorlan_core::diff::diff(old, script.blocks);
  if (script.settings.revision == 0) {
    // Level 0 is raised to 1 before it is read below, so marks written here are never 0.
    script.settings.revision = 1;
    ++revision;
  }
  const std::uint8_t level = script.settings.revision;
  rewrite_each(*this, [&](std::size_t i, Block& b) {
    const bool changed = i < changes.changed.size() && changes.changed[i];
    if (changed && !vorlan_core::text::trim(b.text).empty()) {
      b.revision = level;
    } else {
      // Unchanged blocks lose marks from earlier revisions, and a changed block that is now blank
      // gets none, though the returned changes still report it.
      b.revision.reset();
    }
  });
  return changes;
}

}  // namespace vorlan_editor
