/*
 * Serves the annotation handlers with dates, text area helpers and the caret jump. Text waiting in
 * `pending_text` is replayed into one of three areas as single edits, while jump_to captures the
 * state, moves the selection and lets the aftermath step follow up.
 */
#include "annotations/annotations.hpp"

#include <vorlan_core/script.hpp>

#include <variant>

#include "page/aftermath.hpp"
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
  // The caret is moved explicitly so that typing continues after the text.
  content.perform(toolkit::text_action::Move{toolkit::Motion::DocumentEnd});
  return content;
}

void type_pending(App& app) {
  if (!app.pending_text) return;
  const App::PendingText pending = std::move(*app.pending_text);
  // Moving from the value leaves the optional filled, so it is reset here; otherwise the next call
  // would type again.
  app.pending_text.reset();
  // 0 is the note, 1 the profile, 2 the comment; with another number the text is dropped.
  area::Content* target = pending.area == 0   ? &app.note_area
                          : pending.area == 1 ? &app.profile_area
                          : pending.area == 2 ? &app.comment_area
                                              : nullptr;
  if (!target) return;
  const std::string_view text = pending.text;
  for (std::size_t i = 0; i < text.size();) {
    // Takes one whole UTF-8 character per edit by adding its continuation bytes (10xxxxxx). For
    // "é", bytes C3 A9, end moves from i + 1 to i + 2, so no insert holds half a character.
    std::size_t end = i + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    if (text[i] == '\n')
      target->perform(toolkit::text_action::Edit{toolkit::text_edit::Enter{}});
    else
      target->perform(toolkit::text_action::Edit{
          toolkit::text_edit::Insert{std::string(text.substr(i, end - i))}});
    i = end;
  }
}

Task jump_to(App& app, std::size_t block) {
  const auto& blocks = app.editor.script.blocks;
  if (block >= blocks.size()) return Task::none();
  const auto was = editing::before(app);
  app.editor.set_selection(block, 0, block, 0);
  return editing::after_change(app, was);
}

}  // namespace vorlan::annotations
