/*
 * Changes the versions of a line through the editor and keeps the popover's `alternates_line` in
 * step. The handlers that change the script or the selection capture the state with
 * editing::before first and pass it to after_change last, so nothing may be changed ahead of that
 * capture. Lines that can't be acted on end in a toast, an empty task or nullopt.
 */
#include "annotations/alternates.hpp"

#include <vorlan_core/text.hpp>

#include "annotations/annotations.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "page/aftermath.hpp"

namespace vorlan::alternates {

Task add_alternate(App& app) {
  const std::size_t line = app.editor.selection.focus.block;
  const auto& blocks = app.editor.script.blocks;
  if (line >= blocks.size() || vorlan_core::text::trim(blocks[line].text).empty()) {
    app.toast(std::string(i18n::view_strings_for(app.is_urdu()).annotations.write_line_first),
              std::nullopt, false);
    return Task::none();
  }
  const auto was = editing::before(app);
  // The number is used only in the toast; 1 stands in when the editor returns none.
  const auto n = app.editor.add_alternate(line).value_or(1);
  // Selects the whole line, from offset 0 to its length in bytes.
  app.editor.set_selection(line, 0, line, app.editor.script.blocks[line].text.size());
  app.toast(i18n::strings_for(app.ui_language).alternate_added(app.ui_language, n), std::nullopt,
            true);
  return editing::after_change(app, was);
}

std::optional<Task> step_version(App& app, std::int64_t step) {
  const std::size_t line = app.editor.selection.focus.block;
  const auto& blocks = app.editor.script.blocks;
  // Nullopt, unlike an empty task, lets the caller tell that there was nothing to step through.
  if (line >= blocks.size() || blocks[line].alternates.empty()) return std::nullopt;
  const auto was = editing::before(app);
  app.editor.step_version(line, step);
  return editing::after_change(app, was);
}

Task open_alternates(App& app, std::optional<std::size_t> target) {
  const std::size_t line = target.value_or(app.editor.selection.focus.block);
  // The overlays close even when the line has no alternates and only the toast follows.
  app.close_overlays();
  const auto& blocks = app.editor.script.blocks;
  if (line < blocks.size() && !blocks[line].alternates.empty()) {
    app.alternates_line = line;
    return annotations::jump_to(app, line);
  }
  app.toast(std::string(i18n::view_strings_for(app.is_urdu()).annotations.none_yet_keep_one),
            std::nullopt, false);
  return Task::none();
}

Task use_version(App& app, std::size_t block, std::size_t version) {
  const auto was = editing::before(app);
  app.editor.use_version(block, version);
  return editing::after_change(app, was);
}

Task remove_version(App& app, std::size_t block, std::size_t version) {
  const auto was = editing::before(app);
  app.editor.remove_version(block, version);
  const auto& blocks = app.editor.script.blocks;
  // Once the last alternate is gone the popover has nothing to choose from, so its line is
  // cleared.
  if (block >= blocks.size() || blocks[block].alternates.empty()) app.alternates_line.reset();
  return editing::after_change(app, was);
}

}  // namespace vorlan::alternates
