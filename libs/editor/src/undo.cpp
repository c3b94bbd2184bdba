/*
 * Moves changes between the undo and redo stacks and puts tags on steps. Undo and redo are one
 * operation with the stacks swapped: step pops the newest change, applies it to the blocks and
 * pushes the inverse that history::apply returns onto the other stack. Around that it brings the
 * editor's word counts, selection and revision into line.
 */
#include <vorlan_editor/editor.hpp>

#include <vorlan_core/text.hpp>

namespace vorlan_editor {

namespace text = vorlan_core::text;

namespace {

// Moves the newest change of `from` onto `to` as its inverse and returns the
// selection the step leads to.
bool step(Editor& editor, std::deque<history::Change>& from, std::deque<history::Change>& to) {
  if (from.empty()) return false;
  history::Change change = std::move(from.back());
  from.pop_back();
  // Copied out here, like the selection and index, because change is moved into history::apply
  // below.
  const std::optional<history::Rename> rename = change.rename;
  const Selection target = change.before;
  const std::size_t index = change.index;
  auto& blocks = editor.script.blocks;
  // A block put back in place has its words counted around the edit, as the edit had.
  const bool in_place = change.edit && index < blocks.size();
  // Words and kind have to be read before history::apply alters the block.
  const auto was_words = in_place ? editor.words_before_edit(index) : std::nullopt;
  const ElementKind was_kind = in_place ? blocks[index].kind : ElementKind::Action;
  editor.note_splice(index, change.count, change.puts(), rename.has_value());
  const std::size_t at = std::min<std::size_t>(index, blocks.size());
  editor.touch(at, at + change.count, blocks.size());
  to.push_back(history::apply(std::move(change), blocks));
  const auto& edit = to.back().edit;
  if (was_words && edit) {
    editor.note_reworded(index, was_words, was_kind, blocks[index], edit->at, edit->text,
                         edit->length);
  }
  editor.last_edit.reset();
  if (edit && blocks[index].kind == was_kind) {
    // The increment below leads to revision + 1, so the edit is recorded against the revision it
    // produces.
    editor.last_edit = {editor.revision + 1,
                        find::BlockEdit{index, edit->at, edit->text.size(), edit->length}};
  }
  editor.history.mergeable = false;
  Editor::rename_profile_back(editor.script.profiles, rename);
  editor.selection = target;
  ++editor.revision;
  editor.goal_x.reset();
  return true;
}

}  // namespace

bool Editor::undo() {
  return step(*this, history.undo, history.redo);
}

bool Editor::redo() {
  return step(*this, history.redo, history.undo);
}

std::uint64_t Editor::undo_tag() const {
  // 0 stands for an empty stack, so a step tagged 0 can't be told from no step.
  return history.undo.empty() ? 0 : history.undo.back().tag;
}

std::uint64_t Editor::redo_tag() const {
  return history.redo.empty() ? 0 : history.redo.back().tag;
}

void Editor::tag_step(std::uint64_t tag, std::uint64_t since) {
  // When the revision still equals `since` there is no new step to tag, so an empty change is
  // recorded to carry the tag; otherwise the newest step gets it.
  if (revision == since) {
    history::Change empty;
    empty.time = clock();
    empty.before = selection;
    empty.after = selection;
    empty.tag = tag;
    empty.kind = ChangeKind::Structure;
    history.record(std::move(empty));
    note_splice(0, 0, 0);
    raise_revision_outside_blocks();
  }
  if (!history.undo.empty()) history.undo.back().tag = tag;
  history.mergeable = false;
}

void Editor::restore_history(history::History restored) {
  history = std::move(restored);
}

void Editor::rename_profile_back(std::vector<vorlan_core::script::Profile>& profiles,
                                 const std::optional<history::Rename>& rename) {
  if (!rename) return;
  const std::string key = text::to_upper(rename->from);
  // Names are compared in upper case, and only the first profile that matches is renamed.
  for (auto& profile : profiles) {
    if (text::to_upper(profile.name) == key) {
      profile.name = rename->to;
      return;
    }
  }
}

}  // namespace vorlan_editor
