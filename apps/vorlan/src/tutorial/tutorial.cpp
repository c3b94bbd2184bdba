// The tried list and the "Try it" actions of the tutorial.
#include "tutorial/tutorial.hpp"

#include <algorithm>

namespace vorlan::tutorial {

const Lesson* find_lesson(std::string_view id) {
  const auto it = std::ranges::find(LESSONS, id, &Lesson::id);
  return it == LESSONS.end() ? nullptr : &*it;
}

bool tried(const App& app, std::string_view id) {
  return std::ranges::find(app.tried, id) != app.tried.end();
}

// Walks the lessons and looks each one up in the tried list, not the other way round, so an id
// stored twice still counts once.
std::size_t tried_count(const App& app, std::span<const Lesson> lessons) {
  return std::size_t(
      std::ranges::count_if(lessons, [&](const Lesson& lesson) { return tried(app, lesson.id); }));
}

std::optional<Message> code_message(const App& app, Code code) {
  // The command list's codes are the command bar's; past them the tutorial's own.
  if (code.op == kOpenAiSettings) return Message::toggle_ai_settings();
  return app.command_message(commands::Code::byte(code.op, code.payload));
}

Task try_lesson(App& app, std::string_view id) {
  const Lesson* lesson = find_lesson(id);
  if (!lesson) return Task::none();
  // Recorded before the action is chosen, so the lesson counts as tried even when its action finds
  // nothing to act on. The check keeps a second press from adding the id again.
  if (!tried(app, lesson->id)) app.tried.emplace_back(lesson->id);
  switch (lesson->code.op) {
    case kNoAction:
      // The sheet stays open here, since the lesson is just to be read.
      return Task::none();
    case kOpenFirstProfile: {
      // Closed before the characters are looked up: with no character in the script the sheet
      // still goes away and nothing else opens.
      app.tutorial.reset();
      const auto characters = app.editor.characters();
      if (!characters || characters->empty()) return Task::none();
      return app.update(Message::open_profile(characters->front().name));
    }
    case kOpenScriptSettings:
      app.tutorial.reset();
      app.close_overlays();
      app.settings_open = true;
      app.settings_tab = 0;
      return Task::none();
    // Takes the command list's codes and kOpenAiSettings, which code_message turns into a message.
    // A code that yields none still closes the sheet.
    default:
      app.tutorial.reset();
      if (auto message = code_message(app, lesson->code)) return app.update(std::move(*message));
      return Task::none();
  }
}

}  // namespace vorlan::tutorial
