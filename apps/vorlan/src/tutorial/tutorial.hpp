#pragma once
// The tutorial: five chapters of short lessons, the lessons the writer has tried (kept in the
// preferences under "tried") and the "Try it" action of each lesson, run on the writer's own
// script.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "app/app.hpp"

namespace vorlan::tutorial {

// A command code as a command-bar entry carries it: the operation and its payload byte.
struct Code {
  std::uint8_t op = 0;
  std::uint8_t payload = 0;
  friend bool operator==(const Code&, const Code&) = default;
};

// The tutorial's own operations, past the command list's 72.
inline constexpr std::uint8_t kOpenFirstProfile = 72;
inline constexpr std::uint8_t kOpenScriptSettings = 73;
inline constexpr std::uint8_t kNoAction = 74;
inline constexpr std::uint8_t kOpenAiSettings = 75;

struct Lesson {
  Code code;
  std::string_view id;  // lower-case letters and underscores, unique
  std::string_view title_en;
  std::string_view body_en;
  std::string_view title_ur;
  std::string_view body_ur;
  std::span<const std::string_view> keys;     // shortcut labels with ⌘ ⌥ ⇧
  std::span<const std::string_view> related;  // ids of the commands and settings it names

  bool has_action() const { return code.op != kNoAction; }
};

struct Chapter {
  std::string_view title_en;
  std::string_view title_ur;
  std::span<const Lesson> lessons;  // a consecutive run of LESSONS
};

inline constexpr std::size_t kLessonCount = 26;
extern const std::array<Lesson, kLessonCount> LESSONS;
extern const std::array<Chapter, 5> CHAPTERS;

// By exact id; none for an id the table does not hold.
const Lesson* find_lesson(std::string_view id);
// Whether the id is in the tried list.
bool tried(const App& app, std::string_view id);
// Distinct lessons of the table the tried list names; ids of no lesson are not counted.
std::size_t tried_count(const App& app, std::span<const Lesson> lessons);

// The message a lesson's command code stands for, read from the present state; none for the
// tutorial's own operations and for a code whose state is missing (no scene at the caret).
std::optional<Message> code_message(const App& app, Code code);

// Records the lesson as tried and, for a lesson with an action, closes the sheet and runs it.
// An id of no lesson changes nothing.
Task try_lesson(App& app, std::string_view id);

}  // namespace vorlan::tutorial
