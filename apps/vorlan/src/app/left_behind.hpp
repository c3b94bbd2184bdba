#pragma once
// What a document leaves behind when another takes its place: its editor (the script and its
// undo history) and its layout. A long script's hundreds of thousands of blocks and paragraphs
// take long enough to free that the frame showing the new document would wait for them, so
// App::update hands them to a worker once the message that replaced them is handled.
#include <vector>

#include <vorlan_editor/editor.hpp>
#include <vorlan_layout/document.hpp>

namespace vorlan {

struct LeftBehind {
  std::vector<vorlan_editor::Editor> editors;
  std::vector<vorlan_layout::typeset::Document> documents;
};

}  // namespace vorlan
