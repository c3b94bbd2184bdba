// The tried list and the "Try it" actions of the tutorial.
#include "tutorial/tutorial.hpp"

#include <vorlan_core/script.hpp>

#include <algorithm>
#include <limits>

#include "annotations/notes.hpp"

namespace vorlan::tutorial {
namespace {

using vorlan_core::script::ElementKind;

// The day a new story day at this heading carries: the day in effect at the scene before it
// plus one (saturating), or 1 at the first scene or when no earlier scene set a day.
std::uint16_t next_story_day(const App& app, std::size_t block) {
  const auto& script = app.editor.script;
  if (block >= script.blocks.size() || script.blocks[block].kind != ElementKind::SceneHeading)
    return 1;
  std::size_t k = 0;
  for (std::size_t i = 0; i < block; ++i) k += script.blocks[i].kind == ElementKind::SceneHeading;
  if (k == 0) return 1;
  const auto days = script.story_days();
  if (k - 1 >= days.size() || !days[k - 1]) return 1;
  const std::uint16_t before = *days[k - 1];
  return before == std::numeric_limits<std::uint16_t>::max() ? before : before + 1;
}

}  // namespace

const Lesson* find_lesson(std::string_view id) {
  const auto it = std::ranges::find(LESSONS, id, &Lesson::id);
  return it == LESSONS.end() ? nullptr : &*it;
}

bool tried(const App& app, std::string_view id) {
  return std::ranges::find(app.tried, id) != app.tried.end();
}

std::size_t tried_count(const App& app, std::span<const Lesson> lessons) {
  return std::size_t(
      std::ranges::count_if(lessons, [&](const Lesson& lesson) { return tried(app, lesson.id); }));
}

std::optional<Message> code_message(const App& app, Code code) {
  switch (code.op) {
    case 1:
      return Message::toggle_export();
    case 2:
      return Message::toggle_rail();
    case 13:
      return Message::toggle_ai_settings();
    case 26:
      return Message::open_find(code.payload != 0);
    case 27:
      return Message::toggle_urdu_keyboard();
    case 28:
      return Message::toggle_versions();
    case 30:
      return Message::toggle_focus();
    case 36:
      return Message::toggle_board();
    case 37:
      return Message::toggle_report();
    case 38:
      return Message::toggle_home();
    case 39:
      return Message::toggle_checks();
    case 40:
      return Message::read_aloud();
    case 41: {
      const auto heading = notes::current_heading(app);
      if (!heading) return std::nullopt;
      std::optional<std::uint16_t> day;
      if (code.payload != 0) day = next_story_day(app, *heading);
      return Message::set_story_day(StoryDay{*heading, day});
    }
    case 42:
      return Message::open_preferences();
    case 49:
      return Message::open_comments(std::nullopt);
    case 57:
      return Message::toggle_shortcuts();
    case 65:
      return Message::edit_title_page();
    default:
      return std::nullopt;
  }
}

Task try_lesson(App& app, std::string_view id) {
  const Lesson* lesson = find_lesson(id);
  if (!lesson) return Task::none();
  if (!tried(app, lesson->id)) app.tried.emplace_back(lesson->id);
  switch (lesson->code.op) {
    case kNoAction:
      return Task::none();
    case kOpenFirstProfile: {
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
    default:
      app.tutorial.reset();
      if (auto message = code_message(app, lesson->code)) return app.update(std::move(*message));
      return Task::none();
  }
}

}  // namespace vorlan::tutorial
