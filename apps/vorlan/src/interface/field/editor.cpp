// Edits of a single-line field's value and cursor.
#include "interface/field/editor.hpp"

namespace vorlan::field::editor {

// Edits the value and cursor in step, clearing a selection first so that insertions land at its
// lower edge.
void Editor::remove_selection() {
  if (auto sel = cursor_.selection(value_)) {
    cursor_.move_left(value_);
    value_.remove_many(sel->first, sel->second);
  }
}

void Editor::insert(std::string_view character) {
  remove_selection();
  value_.insert(cursor_.end(value_), character);
  cursor_.move_right(value_);
}

void Editor::paste(const value::Value& text) {
  remove_selection();
  value_.insert_many(cursor_.end(value_), text);
  cursor_.move_right_by_amount(value_, text.len());
}

void Editor::backspace() {
  if (cursor_.selection(value_)) {
    remove_selection();
    return;
  }
  const std::size_t at = cursor_.start(value_);
  if (at == 0) return;
  // The caret moves before the removal because readings clamp to the length: at 3 of 3, removing
  // first would clamp it to 2, and the move would then leave it at 1.
  cursor_.move_left(value_);
  value_.remove(at - 1);
}

void Editor::forward_delete() {
  if (cursor_.selection(value_)) {
    remove_selection();
    return;
  }
  const std::size_t at = cursor_.end(value_);
  if (at < value_.len()) value_.remove(at);
}

}  // namespace vorlan::field::editor
