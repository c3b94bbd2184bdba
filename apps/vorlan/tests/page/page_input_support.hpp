#pragma once
// Key presses, page points and task lookups for the page-editing tests.
#include <string>
#include <string_view>

#include <toolkit/event.hpp>
#include <vorlan_core/text.hpp>

#include "../support/app_support.hpp"
#include "page/aftermath.hpp"

namespace vorlan::test {

inline toolkit::Modifiers mods(bool ctrl = false, bool shift = false, bool alt = false) {
  toolkit::Modifiers m;
  m.control = ctrl;
  m.shift = shift;
  m.alt = alt;
  return m;
}

inline Message named(toolkit::NamedKey key, toolkit::Modifiers m = {}, std::string text = {}) {
  return Message::key_pressed({toolkit::Key::named_key(key), m, std::move(text), std::nullopt});
}

// A character key as a layout gives it; with Ctrl the text stays what the layout types.
inline Message character(std::string c, toolkit::Modifiers m = {}) {
  return Message::key_pressed({toolkit::Key::of(c), m, c, std::nullopt});
}

inline Message ctrl(std::string c, bool shift = false, bool alt = false) {
  return character(std::move(c), mods(true, shift, alt));
}

// Types the text key by key, a space as the Space key.
inline void type(App& app, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t next = i;
    vorlan_core::text::next(text, next);
    const std::string c(text.substr(i, next - i));
    if (c == " ")
      (void)app.update(named(toolkit::NamedKey::Space, {}, " "));
    else
      (void)app.update(character(c));
    i = next;
  }
}

// The app over this script, laid out, nothing open, every band drawn.
inline void install(App& app, vorlan_core::script::Script script) {
  app.close_overlays();
  app.new_script_open = false;
  app.editor = vorlan_editor::Editor(std::move(script));
  app.editor.saved_revision = app.editor.revision;
  app.document = app.typesetter->typeset(app.editor.script);
  app.invalidate_pages();
  for (auto& slot : app.page_slots) slot.dirty.fill(false);
}

template <class T>
const T* find_task(const Task& task) {
  if (const auto* t = task.get<T>()) return t;
  if (const auto* batch = task.get<Task::Batch>())
    for (const auto& inner : batch->tasks)
      if (const auto* t = find_task<T>(inner)) return t;
  return nullptr;
}

}  // namespace vorlan::test
