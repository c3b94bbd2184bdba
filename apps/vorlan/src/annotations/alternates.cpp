#include "annotations/alternates.hpp"

#include <vorlan_core/text.hpp>

#include "annotations/annotations.hpp"
#include "interface/strings/strings.hpp"
#include "page/aftermath.hpp"

namespace vorlan::alternates {
namespace {

std::string pick(const App& app, std::string_view english, std::string_view urdu) {
  return std::string(app.is_urdu() ? urdu : english);
}

}  // namespace

Task add_alternate(App& app) {
  const std::size_t line = app.editor.selection.focus.block;
  const auto& blocks = app.editor.script.blocks;
  if (line >= blocks.size() || vorlan_core::text::trim(blocks[line].text).empty()) {
    app.toast(pick(app, "Write the line first, then keep an alternate of it.",
                   "پہلے سطر لکھیں، پھر اس کا متبادل رکھیں۔"),
              std::nullopt, false);
    return Task::none();
  }
  const auto was = editing::before(app);
  const auto n = app.editor.add_alternate(line).value_or(1);
  app.editor.set_selection(line, 0, line, app.editor.script.blocks[line].text.size());
  app.toast(i18n::strings_for(app.ui_language).alternate_added(app.ui_language, n), std::nullopt,
            true);
  return editing::after_change(app, was);
}

std::optional<Task> step_version(App& app, std::int64_t step) {
  const std::size_t line = app.editor.selection.focus.block;
  const auto& blocks = app.editor.script.blocks;
  if (line >= blocks.size() || blocks[line].alternates.empty()) return std::nullopt;
  const auto was = editing::before(app);
  app.editor.step_version(line, step);
  return editing::after_change(app, was);
}

Task open_alternates(App& app, std::optional<std::size_t> target) {
  const std::size_t line = target.value_or(app.editor.selection.focus.block);
  app.close_overlays();
  const auto& blocks = app.editor.script.blocks;
  if (line < blocks.size() && !blocks[line].alternates.empty()) {
    app.alternates_line = line;
    return annotations::jump_to(app, line);
  }
  app.toast(pick(app, "This line has no alternates. Ctrl Alt L keeps one.",
                 "اس سطر کا کوئی متبادل نہیں۔ \u2066Ctrl Alt L\u2069 سے ایک رکھیں۔"),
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
  if (block >= blocks.size() || blocks[block].alternates.empty()) app.alternates_line.reset();
  return editing::after_change(app, was);
}

}  // namespace vorlan::alternates
