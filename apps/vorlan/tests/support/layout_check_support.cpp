// The layout check every screen test runs on what it draws.
#include <gtest/gtest.h>

#include <toolkit/layout_check.hpp>

#include "../interface/ui_support.hpp"
#include "interface/face_check.hpp"
#include "interface/faces.hpp"

namespace vorlan::test {

QImage checked_render(toolkit::UserInterface& ui, const toolkit::Theme& theme) {
  ui.report_draws(true);
  QImage image = to_qimage(ui.render(theme));
  const toolkit::LayoutCheckOptions options = ui::face_check();
  for (const auto& fault : toolkit::check_layout(ui.draw_report(), options))
    ADD_FAILURE() << "layout: " << toolkit::describe(fault);
  ui.report_draws(false);
  return image;
}

}  // namespace vorlan::test
