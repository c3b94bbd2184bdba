/*
 * Opens the note and profile popovers and carries what is typed there into the script. Opening
 * sets which heading or character is shown, fills its text area and focuses it; the edit functions
 * do nothing until that is set. Each action goes to the area first, and only an edit is then
 * written through the editor. Changes to notes and story days are wrapped in a before/after pair,
 * so the state before must be taken ahead of the change.
 */
#include "annotations/notes.hpp"

#include <algorithm>

#include "annotations/annotations.hpp"
#include "page/aftermath.hpp"

namespace vorlan::notes {

std::optional<std::size_t> current_heading(const App& app) {
  const auto& blocks = app.editor.script.blocks;
  if (blocks.empty()) return std::nullopt;
  // The caret's block is clamped to the last one, and the index is lowered before the body runs,
  // so block 0 is still visited without the unsigned index wrapping. With 5 blocks and the caret
  // at 7, the search starts at block 4.
  for (std::size_t i = std::min(app.editor.selection.focus.block, blocks.size() - 1) + 1; i-- > 0;)
    if (blocks[i].kind == vorlan_core::element::ElementKind::SceneHeading) return i;
  return std::nullopt;
}

std::uint16_t next_story_day(const App& app, std::size_t block) {
  const auto& script = app.editor.script;
  if (block >= script.blocks.size() ||
      script.blocks[block].kind != vorlan_core::element::ElementKind::SceneHeading)
    return 1;
  std::size_t k = 0;
  for (std::size_t i = 0; i < block; ++i)
    if (script.blocks[i].kind == vorlan_core::element::ElementKind::SceneHeading) ++k;
  if (k == 0) return 1;
  const auto days = script.story_days();
  // k counts the headings before this one, so k - 1 is the scene before it. For the third heading
  // k is 2, and a day 3 in days[1] gives 4.
  if (k - 1 >= days.size() || !days[k - 1]) return 1;
  return *days[k - 1] == 65535 ? 65535 : std::uint16_t(*days[k - 1] + 1);
}

// The overlays close even when the block turns out not to be a heading.
Task open_note(App& app, std::size_t block) {
  app.close_overlays();
  const auto& blocks = app.editor.script.blocks;
  if (block >= blocks.size() ||
      blocks[block].kind != vorlan_core::element::ElementKind::SceneHeading)
    return Task::none();
  app.note_scene = block;
  app.note_area = annotations::filled(blocks[block].note);
  // The name must match the id note_view gives its text area, or the focus finds nothing.
  return Task::focus("scene-note");
}

Task edit_note(App& app, const TextAction& action) {
  if (!app.note_scene) return Task::none();
  app.note_area.perform(action);
  // Actions that are not edits change the area but leave the script alone.
  if (!annotations::is_edit(action)) return Task::none();
  const auto was = editing::before(app);
  app.editor.set_note(*app.note_scene, annotations::without_trailing_breaks(app.note_area.text()));
  return editing::after_panel_change(app, was);
}

Task set_story_day(App& app, std::size_t block, std::optional<std::uint16_t> day) {
  const auto was = editing::before(app);
  app.editor.set_story_day(block, day);
  return editing::after_change(app, was);
}

// The name is taken by value because reload_profile passes the open profile's own name: the copy
// stays good whatever closing the overlays does to that field.
Task open_profile(App& app, std::string name) {
  app.close_overlays();
  const auto& script = app.editor.script;
  std::string canonical(script.who(name));
  const auto* profile = script.profile(canonical);
  // A character with no profile record yet opens with an empty area.
  app.profile_area = annotations::filled(profile ? std::string_view(profile->note) : "");
  app.profile = std::move(canonical);
  return Task::focus("character-profile");
}

Task edit_profile(App& app, const TextAction& action) {
  if (!app.profile) return Task::none();
  app.profile_area.perform(action);
  if (!annotations::is_edit(action)) return Task::none();
  app.editor.set_profile(*app.profile,
                         annotations::without_trailing_breaks(app.profile_area.text()));
  return Task::none();
}

Task reload_profile(App& app) {
  if (!app.profile) return Task::none();
  return open_profile(app, *app.profile);
}

// The link is made first, so that both the new typesetting and the reopened profile, whose name is
// looked up again, see it.
Task link_name(App& app, const std::string& character, const std::string& other) {
  app.editor.link_name(character, other);
  app.retypeset();
  return reload_profile(app);
}

Task unlink_name(App& app, const std::string& character, const std::string& other) {
  app.editor.unlink_name(character, other);
  app.retypeset();
  return reload_profile(app);
}

}  // namespace vorlan::notes
