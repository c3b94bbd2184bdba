// A key brings the caret back into view wherever it stands in a long script, through the
// window's runtime: at the script's end, at its start and deep in its middle, each time with the
// pages first scrolled far away from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <toolkit/run.hpp>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "page/aftermath.hpp"
#include "page_fixtures.hpp"
#include "page_input_support.hpp"

namespace vorlan {
namespace {

namespace ev = toolkit::event;
using toolkit::NamedKey;

class Window {
 public:
  explicit Window(vorlan_core::script::Script script) {
    test::qt_app();
    booted_ = test::boot_app();
    std::filesystem::create_directories(booted_->dir.path / "data" / "recovery");
    program_ = std::make_unique<toolkit::Program<App, Message>>(toolkit::Settings{}, [&] {
      App app = std::move(booted_->app);
      test::install(app, std::move(script));
      return std::pair{std::move(app), Task::none()};
    });
    send(ev::WindowResized{{1200, 900}, 1});
  }
  App& app() { return program_->app(); }
  void send(const toolkit::Event& e) {
    program_->runtime().inject(e);
    program_->runtime().pump();
  }

 private:
  std::unique_ptr<test::Booted> booted_;
  std::unique_ptr<toolkit::Program<App, Message>> program_;
};

ev::KeyPressed key(NamedKey k, bool ctrl = false) {
  toolkit::Modifiers m;
  m.control = ctrl;
  return {toolkit::Key::named_key(k), m, "", std::nullopt, false};
}

ev::WheelScrolled wheel(float pixels) {
  return {ev::WheelScrolled::Unit::Pixels, {0, -pixels}, {800, 450}};
}

// The caret's line, top and bottom, in pixels of the pages' scrollable.
std::pair<float, float> caret_line(const App& app) {
  const auto& focus = app.editor.selection.focus;
  const auto caret = app.document.caret(focus.block, focus.offset);
  if (!caret) return {-1, -1};
  const auto g = editing::page_geometry(app);
  return {g.y_of(caret->page, caret->top), g.y_of(caret->page, caret->bottom)};
}

bool caret_shown(const App& app) {
  const auto [top, bottom] = caret_line(app);
  return top >= app.scroll_y && bottom <= app.scroll_y + app.viewport_height;
}

TEST(PageCaretView, AKeyBringsTheCaretBackIntoView) {
  Window w(test::feature_script(3400));
  App& app = w.app();
  ASSERT_GE(app.document.pages.size(), 1000u);
  const float pitch = app.page_pitch();
  struct Case {
    const char* where;
    std::function<void()> place;  // puts the caret there
    float away;                   // then the pages are scrolled this far
  };
  const Case cases[] = {
      {"at the end", [&] { w.send(key(NamedKey::End, true)); }, -300 * pitch},
      {"at the start", [&] { w.send(key(NamedKey::Home, true)); }, 300 * pitch},
      {"in the middle",
       [&] {
         w.send(wheel(500 * pitch));
         w.send(ev::PointerPressed{toolkit::MouseButton::Left, {800, 450}, 1});
         w.send(ev::PointerReleased{toolkit::MouseButton::Left, {800, 450}});
       },
       -200 * pitch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    c.place();
    EXPECT_TRUE(caret_shown(app)) << "the caret placed is in view";
    const auto block = app.editor.selection.focus.block;
    const auto length = app.editor.script.blocks[block].text.size();
    w.send(wheel(c.away));
    ASSERT_FALSE(caret_shown(app)) << "the pages scrolled away from the caret";
    w.send(ev::KeyPressed{toolkit::Key::of("x"), {}, "x", std::nullopt, false});
    EXPECT_EQ(app.editor.script.blocks[block].text.size(), length + 1);
    EXPECT_TRUE(caret_shown(app)) << "caret at " << caret_line(app).first << ", view from "
                                  << app.scroll_y;
  }
  // The middle was deep in the script, away from both ends.
  const auto page = app.document.first_page_of(app.editor.selection.focus.block);
  ASSERT_TRUE(page);
  EXPECT_GT(*page, 300u);
  EXPECT_LT(*page + 300, app.document.pages.size());
}

}  // namespace
}  // namespace vorlan
