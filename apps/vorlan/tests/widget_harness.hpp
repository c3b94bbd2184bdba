#pragma once
// Driving the application's own widgets headless: one offscreen QApplication
// with the interface fonts, and small helpers for keys and pointer presses.
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <toolkit/event.hpp>
#include <toolkit/text.hpp>
#include <toolkit/ui.hpp>

namespace vorlan::testing {

inline QApplication& qt_app() {
  static int argc = 1;
  static char name[] = "vorlan_app_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto* a = new QApplication(argc, argv);
    const std::filesystem::path fonts = VORLAN_FONTS_DIR;
    for (const char* f : {"ui/Figtree-Regular.ttf", "ui/NotoSansArabic-Regular.ttf"})
      toolkit::load_font((fonts / f).string());
    return a;
  }();
  return *instance;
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
