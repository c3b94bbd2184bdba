// The rail's scene list following the pages in the window's runtime: a resize of the window
// leaves its first row in sight where it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <toolkit/run.hpp>

#include "../interface/ui_support.hpp"
#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "rail/rail.hpp"
#include "rail/rail_parts.hpp"

namespace vorlan {
namespace {

namespace ev = toolkit::event;
using vorlan_core::script::Block;
using vorlan_core::script::ElementKind;
using vorlan_core::script::Script;

Script rooms(int scenes) {
  Script s;
  for (int i = 1; i <= scenes; ++i) {
    s.blocks.push_back(
        Block::make(ElementKind::SceneHeading, "INT. ROOM " + std::to_string(i) + " - DAY"));
    s.blocks.push_back(Block::make(ElementKind::Action, "Someone waits by the door."));
  }
  return s;
}

// The list follows the pages to a scene; the window is made shorter, narrower (the pages' zoom
// fitted to it), taller and as it was: the list stays on its rows throughout, every frame, and
// the pages stand where they stood. Scrolled on after that, the list follows the pages again.
TEST(RailFollow, AResizeKeepsTheListOnItsRows) {
  test::qt_app();
  auto booted = test::boot_app();
  toolkit::Settings settings;
  settings.size = {1366, 768};
  settings.show_window = false;
  settings.fit_screen = false;
  toolkit::Program<App, Message> program(settings, [&] {
    App app = std::move(booted->app);
    app.new_script_open = false;
    test::install(app, rooms(300));
    return std::pair{std::move(app), Task::none()};
  });
  auto& rt = program.runtime();
  const App& app = program.app();
  rt.inject(ev::WindowResized{{1366, 768}, 1});
  rt.pump();
  for (const float y : {5000.0f, 12001.0f, 20017.0f}) {
    SCOPED_TRACE(y);
    rt.operate(toolkit::op::ScrollTo{"pages", std::nullopt, y});
    rt.pump();
    rt.pump();
    const float followed = app.rail_scroll_offset;
    ASSERT_GT(followed, 0) << "the list followed the pages";
    for (const toolkit::Size size : {toolkit::Size{1366, 700}, toolkit::Size{1200, 768},
                                     toolkit::Size{1366, 900}, toolkit::Size{1366, 768}}) {
      SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
      rt.inject(ev::WindowResized{size, 1});
      for (int frame = 0; frame < 3; ++frame) {
        rt.pump();
        EXPECT_EQ(app.rail_scroll_offset, followed) << "frame " << frame;
      }
    }
    EXPECT_NEAR(app.scroll_y, y, 1) << "the pages stand where they stood";
  }
  // The writer scrolls the pages on, far past the rows in sight: the list follows.
  const float before = app.rail_scroll_offset;
  rt.operate(toolkit::op::ScrollTo{"pages", std::nullopt, 26000.0f});
  rt.pump();
  rt.pump();
  EXPECT_GT(app.rail_scroll_offset, before + 1000);
}

}  // namespace
}  // namespace vorlan
