#include "notes.hpp"

#include <algorithm>

namespace vorlan::notes {

std::optional<std::size_t> current_heading(const App& app) {
  const auto& blocks = app.editor.script.blocks;
  if (blocks.empty()) return std::nullopt;
  for (std::size_t i = std::min(app.editor.selection.focus.block, blocks.size() - 1) + 1; i-- > 0;)
    if (blocks[i].kind == vorlan_core::element::ElementKind::SceneHeading) return i;
  return std::nullopt;
}

Task open_note(App& app, std::size_t block) {
  app.close_overlays();
  const auto& blocks = app.editor.script.blocks;
  if (block >= blocks.size() ||
      blocks[block].kind != vorlan_core::element::ElementKind::SceneHeading)
    return Task::none();
  app.note_scene = block;
  app.note_area = blocks[block].note;
  return Task::focus("scene-note");
}

}  // namespace vorlan::notes
