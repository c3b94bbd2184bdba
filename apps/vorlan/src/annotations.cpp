/*
 * Gives the day, tells edits from other text actions, strips line feeds, prepares text areas and
 * moves the caret. Only jump_to changes the application: it captures the state, moves the
 * selection, then hands that state to the aftermath step.
 */
#include "annotations.hpp"

#include <vorlan_core/script.hpp>

#include <variant>

#include "editing/aftermath.hpp"
#include "platform/local_time.hpp"

namespace vorlan::annotations {

std::string today(const App& app) {
  return vorlan_core::script::day_string(platform::local_day(app.clock.unix_seconds()));
}

bool is_edit(const TextAction& action) {
  return std::holds_alternative<toolkit::text_action::Edit>(action);
}

std::string without_trailing_breaks(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

area::Content filled(std::string_view text) {
  area::Content content(text);
  content.perform(toolkit::text_action::Move{toolkit::Motion::DocumentEnd});
  return content;
}

// A block past the end leaves the selection alone and returns an empty task.
Task jump_to(App& app, std::size_t block) {
  const auto& blocks = app.editor.script.blocks;
  if (block >= blocks.size()) return Task::none();
  const auto was = editing::before(app);
  app.editor.set_selection(block, 0, block, 0);
  return editing::after_change(app, was);
}

}  // namespace vorlan::annotations
