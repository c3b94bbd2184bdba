// The report with a feature-length script, in every window size, interface size and language a
// writer uses: every figure, card and control sized to what it holds and to the window.
#include <gtest/gtest.h>

#include <QImage>

#include <vorlan_core/script.hpp>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "../support/real_content.hpp"
#include "platform/local_time.hpp"

namespace vorlan {
namespace {

// A fortnight of writing ending today, so that the chart, the streak and the hours show.
void add_fortnight(App& app) {
  const std::int64_t today = platform::local_day(app.clock.unix_seconds());
  auto& log = app.editor.script.writing;
  for (int i = 0; i < 14; ++i) {
    vorlan_core::script::WritingDay d;
    d.day = vorlan_core::script::day_string(today - 13 + i);
    d.start = 20000;
    d.finish = 20000 + std::uint32_t((i * 337) % 2400);
    d.hours[std::size_t(8 + i % 4)] = d.finish - d.start;
    log.push_back(d);
  }
}

const char* theme_name(std::uint8_t appearance) {
  return appearance == 1 ? "light" : appearance == 2 ? "dark" : "sepia";
}

TEST(ReportRealScreens, EveryLook) {
  test::qt_app();
  std::uint8_t appearance = 1;
  for (const test::RealLook& look : test::real_looks()) {
    SCOPED_TRACE(look.name());
    auto b = test::boot_app();
    App& app = b->app;
    app.new_script_open = false;
    test::use_scaled_look(app, look);
    app.appearance = appearance;
    add_fortnight(app);
    app.daily_goal = 2000;
    app.update(Message::toggle_report());
    ASSERT_TRUE(app.report_open);
    const QImage image = test::scaled_shot_within(app, look, test::beside_rail(app, look));
    test::save_screen(image, "report-real-" + look.name() + "-" + theme_name(appearance));
    appearance = appearance % 3 + 1;
  }
}

}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {

// The column drawn tall enough to hold the cards and the first tables, at the widths where
// room is short: the cast and the scenes' long names and places end with "…" in their cells.
TEST(ReportRealScreens, TheTablesAtNarrowWidths) {
  test::qt_app();
  for (const test::RealLook& base : test::real_looks()) {
    if (base.width > 1366 || base.ratio != 1) continue;
    test::RealLook look = base;
    look.height = 2000;
    SCOPED_TRACE(look.name());
    auto b = test::boot_app();
    App& app = b->app;
    app.new_script_open = false;
    test::use_scaled_look(app, look);
    app.appearance = look.urdu ? 3 : 2;
    add_fortnight(app);
    app.update(Message::toggle_report());
    const QImage image = test::scaled_shot_within(app, look, test::beside_rail(app, look));
    for (int third : {1, 2})
      test::save_screen(
          image.copy(0, third * image.height() / 3, image.width(), image.height() / 3),
          "report-tables-real-" + look.name() + "-" + std::to_string(third));
  }
}

}  // namespace
}  // namespace vorlan
