#pragma once
// The application's whole window drawn offscreen, for the screen tests.
#include <QImage>

#include "../interface/ui_support.hpp"
#include "app/app.hpp"

namespace vorlan::test {

// The whole window drawn offscreen at the given size, its layout checked. Some views (the board's
// columns) know their layout only after a first pass: `passes` builds the tree that many times.
inline QImage window_shot(const App& app, int width, int height, int passes = 1) {
  const toolkit::Theme theme = app.theme();
  toolkit::UserInterface ui(text_defaults());
  ui.resize({float(width), float(height)});
  for (int i = 0; i < passes; ++i) ui.rebuild(app.view());
  return checked_render(ui, theme);
}

}  // namespace vorlan::test
