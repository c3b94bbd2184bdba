#pragma once
// The window drawn at a real look the way the runtime draws it: laid out at the logical size
// (the window's pixels over the interface size, as the runtime hands it to the application) and
// painted at the interface size times the screen's ratio; its layout checked, each fault naming
// the look. Also the three themes, for tests that go through them once each.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <QImage>

#include <toolkit/event.hpp>
#include <toolkit/layout_check.hpp>

#include "../interface/ui_support.hpp"
#include "../support/real_content.hpp"
#include "app/app.hpp"
#include "interface/face_check.hpp"
#include "interface/faces.hpp"

namespace vorlan::test {

inline float interface_scale(const RealLook& look) {
  return look.scale();
}

// The pages' viewport as their scrollable reports it once drawn: the canvas beside the rail,
// under the top bar.
inline void use_canvas_viewport(App& app, const RealLook& look) {
  const toolkit::Size size = logical_size(look);
  app.viewport_width = size.width - (app.rail_shown ? app.rail_width + 1 : 0);
  app.viewport_height = size.height - 44;
}

// Light, dark and sepia in turn, so that a run over the looks sees every theme.
inline std::uint8_t theme_of(std::size_t look_index) {
  return std::uint8_t(1 + (look_index % 3 + look_index / 3) % 3);
}

inline const char* theme_name(std::uint8_t appearance) {
  return appearance == 1 ? "light" : appearance == 2 ? "dark" : "sepia";
}

inline bool apart(const toolkit::Rect& a, const toolkit::Rect& b) {
  return a.right() <= b.x || b.right() <= a.x || a.bottom() <= b.y || b.bottom() <= a.y;
}

struct Shot {
  // Faults are reported in `region` only, when one is given: what stands elsewhere is other
  // screens' and has tests of its own.
  std::optional<toolkit::Rect> region{};
  // A wheel turned at a point before drawing (logical pixels; a negative delta scrolls on).
  std::optional<std::pair<toolkit::Point, float>> wheel{};
  int passes = 2;
  toolkit::DrawReport* report = nullptr;  // when given, receives what the draw put on screen
  // When given, only the faults it keeps are reported.
  std::function<bool(const toolkit::LayoutFault&)> keep{};
};

inline QImage look_shot(const App& app, const RealLook& look, const Shot& shot = {}) {
  const toolkit::Theme theme = app.theme();
  toolkit::UserInterface ui(text_defaults());
  ui.resize(logical_size(look));
  for (int i = 0; i < shot.passes; ++i) ui.rebuild(app.view());
  if (shot.wheel) {
    using toolkit::event::WheelScrolled;
    ui.dispatch(
        WheelScrolled{WheelScrolled::Unit::Pixels, {0, shot.wheel->second}, shot.wheel->first});
    (void)ui.take_messages();
  }
  const auto& region = shot.region;
  ui.report_draws(true);
  QImage image = to_qimage(ui.render(theme, interface_scale(look) * look.ratio));
  const toolkit::LayoutCheckOptions options = ui::face_check();
  for (const auto& fault : toolkit::check_layout(ui.draw_report(), options))
    if ((!region || !apart(fault.where, *region)) && (!shot.keep || shot.keep(fault)))
      ADD_FAILURE() << look.name() << " layout: " << toolkit::describe(fault);
  if (shot.report) *shot.report = ui.draw_report();
  ui.report_draws(false);
  return image;
}

}  // namespace vorlan::test
