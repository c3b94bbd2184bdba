#pragma once
// The edits of a single-line field: each changes its value and cursor together.
// An Editor is made for one edit and dropped after it.
#include <string>
#include <string_view>

#include "interface/field/cursor.hpp"
#include "interface/field/value.hpp"

namespace vorlan::field::editor {

class Editor {
 public:
  Editor(value::Value& value, cursor::Cursor& cursor) : value_(value), cursor_(cursor) {}

  // Replaces the selection, if any, with one character.
  void insert(std::string_view character);
  // Replaces the selection, if any, with the graphemes of `text` as they are.
  void paste(const value::Value& text);
  // The selection, else the grapheme before the caret.
  void backspace();
  // The selection, else the grapheme after the caret (the Delete key).
  void forward_delete();
  std::string contents() const { return value_.text(); }

 private:
  void remove_selection();
  value::Value& value_;
  cursor::Cursor& cursor_;
};

}  // namespace vorlan::field::editor
