#pragma once
// Driving the application's own widgets headless: keys and pointer presses.
#include <string>

#include <toolkit/event.hpp>
#include <toolkit/text.hpp>
#include <toolkit/ui.hpp>

#include "../interface/ui_support.hpp"

namespace vorlan::testing {

// The process's one QApplication, with the interface fonts.
inline QApplication& qt_app() {
  return test::qt_app();
}

inline toolkit::event::KeyPressed typed(std::string text) {
  return {toolkit::Key::of(text), {}, text, std::nullopt, false};
}

inline toolkit::event::KeyPressed named(toolkit::NamedKey k, toolkit::Modifiers m = {}) {
  return {toolkit::Key::named_key(k), m, "", std::nullopt, false};
}

// Control (and other modifiers) with a letter key; the layout may give any
// character, the physical key is `latin`.
inline toolkit::event::KeyPressed shortcut(char latin, toolkit::Modifiers m = {.control = true},
                                           std::string character = {}) {
  if (character.empty()) character = std::string(1, latin);
  return {toolkit::Key::of(character), m, std::string(1, char(latin & 0x1F)), latin, false};
}

inline void press(toolkit::UserInterface& ui, toolkit::Point p) {
  ui.dispatch(toolkit::event::PointerMoved{p});
  ui.dispatch(toolkit::event::PointerPressed{toolkit::MouseButton::Left, p, 1});
  ui.dispatch(toolkit::event::PointerReleased{toolkit::MouseButton::Left, p});
}

}  // namespace vorlan::testing
