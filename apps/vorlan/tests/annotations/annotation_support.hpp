#pragma once
// Scripts and text-area actions for the comments, notes, profiles and alternates tests.
#include <time.h>
#include <cstdlib>
#include <string>

#include <vorlan_core/script.hpp>

#include "../page/page_input_support.hpp"

namespace vorlan::test {

using vorlan_core::script::Block;

// Two scenes: a heading, an action line and a speech in each.
inline vorlan_core::script::Script two_scenes() {
  using K = vorlan_core::element::ElementKind;
  vorlan_core::script::Script s;
  s.blocks = {Block::make(K::SceneHeading, "INT. KITCHEN - DAY"),
              Block::make(K::Action, "Rain against the window."),
              Block::make(K::Character, "SARA"),
              Block::make(K::Dialogue, "It will not stop."),
              Block::make(K::SceneHeading, "EXT. ROOF - NIGHT"),
              Block::make(K::Action, "Wind."),
              Block::make(K::Character, "AHMED"),
              Block::make(K::Dialogue, "Then we wait.")};
  return s;
}

inline TextAction paste(std::string text) {
  return toolkit::text_action::Edit{toolkit::text_edit::Paste{std::move(text)}};
}
inline TextAction backspace() {
  return toolkit::text_action::Edit{toolkit::text_edit::Backspace{}};
}
inline TextAction select_all() {
  return toolkit::text_action::SelectAll{};
}

// Sets TZ for the scope and puts the old value back.
struct TimeZone {
  std::string old;
  bool had = false;
  explicit TimeZone(const char* tz) {
    if (const char* v = std::getenv("TZ")) old = v, had = true;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (had)
      ::setenv("TZ", old.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
};

// 2027-01-15 00:30 at five hours east of UTC; still the 14th in UTC.
inline constexpr std::int64_t kHalfPastMidnightEast = 1'799'955'000;

inline void caret_at(App& app, std::size_t block, std::size_t offset = 0) {
  app.editor.set_selection(block, offset, block, offset);
}

}  // namespace vorlan::test
