/*
 * Finds the scene heading the caret falls under, works out the day that would follow the previous
 * scene's, and opens a heading's note by setting the app's note state and asking for focus.
 */
#include "notes.hpp"

#include <algorithm>

namespace vorlan::notes {

std::optional<std::size_t> current_heading(const App& app) {
  const auto& blocks = app.editor.script.blocks;
  if (blocks.empty()) return std::nullopt;
  // The index starts one past the clamped focus and drops inside the condition, so block 0 is
  // still tested and the unsigned count never wraps.
  for (std::size_t i = std::min(app.editor.selection.focus.block, blocks.size() - 1) + 1; i-- > 0;)
    if (blocks[i].kind == vorlan_core::element::ElementKind::SceneHeading) return i;
  return std::nullopt;
}

std::uint16_t next_story_day(const App& app, std::size_t block) {
  const auto& script = app.editor.script;
  if (block >= script.blocks.size() ||
      script.blocks[block].kind != vorlan_core::element::ElementKind::SceneHeading)
    return 1;
  // With k headings before this one, the previous scene's day is entry k - 1.
  std::size_t k = 0;
  for (std::size_t i = 0; i < block; ++i)
    if (script.blocks[i].kind == vorlan_core::element::ElementKind::SceneHeading) ++k;
  if (k == 0) return 1;
  const auto days = script.story_days();
  if (k - 1 >= days.size() || !days[k - 1]) return 1;
  return *days[k - 1] == 65535 ? 65535 : std::uint16_t(*days[k - 1] + 1);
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
