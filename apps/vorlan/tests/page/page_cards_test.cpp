// The page column builds only the cards near the viewport: through the window's runtime, at the
// top, deep in the middle and at the end of a long script, after typing, clicking and a zoom
// change, the window is drawn pixel for pixel as it is with every card built, scrolls over the
// same range and places the caret where the full column does.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <toolkit/run.hpp>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "page_fixtures.hpp"
#include "page_input_support.hpp"

namespace vorlan {
namespace {

namespace ev = toolkit::event;
using toolkit::NamedKey;

class Window {
 public:
  Window(vorlan_core::script::Script script, bool every_card) {
    test::qt_app();
    booted_ = test::boot_app();
    // The automatic copy runs on the wall clock: its folder is there, as the program makes it
    // at start, so that a copy made during a slow run raises no notice.
    std::filesystem::create_directories(booted_->dir.path / "data" / "recovery");
    program_ = std::make_unique<toolkit::Program<App, Message>>(toolkit::Settings{}, [&] {
      App app = std::move(booted_->app);
      test::install(app, std::move(script));
      app.every_page_card = every_card;
      return std::pair{std::move(app), Task::none()};
    });
    send(ev::WindowResized{{1200, 900}, 1});
  }
  App& app() { return program_->app(); }
  toolkit::Runtime& runtime() { return program_->runtime(); }
  void send(const toolkit::Event& e) {
    runtime().inject(e);
    runtime().pump();
    (void)runtime().grab();
  }

 private:
  std::unique_ptr<test::Booted> booted_;
  std::unique_ptr<toolkit::Program<App, Message>> program_;
};

ev::KeyPressed typed(std::string c, toolkit::Modifiers m = {}) {
  return {toolkit::Key::of(c), m, c, std::nullopt, false};
}

ev::WheelScrolled wheel(float pixels) {
  return {ev::WheelScrolled::Unit::Pixels, {0, -pixels}, {800, 450}};
}

TEST(PageCards, TheWindowIsDrawnAsWithEveryCardBuilt) {
  const auto script = test::feature_script(3400);
  Window few(script, false), all(script, true);
  ASSERT_GE(few.app().document.pages.size(), 1000u);
  const toolkit::Point deep{800, 450};
  const float pitch = few.app().page_pitch();
  const std::pair<std::string, std::function<void(Window&)>> steps[] = {
      {"at the top", [](Window&) {}},
      {"deep in the middle", [&](Window& w) { w.send(wheel(pitch * 611.37f)); }},
      {"a little further",
       [](Window& w) {
         for (int i = 0; i < 3; ++i) w.send(wheel(347));
       }},
      {"after a click there",
       [&](Window& w) {
         w.send(ev::PointerPressed{toolkit::MouseButton::Left, deep, 1});
         w.send(ev::PointerReleased{toolkit::MouseButton::Left, deep});
       }},
      {"after typing",
       [](Window& w) {
         for (const char* c : {"W", "o", "r", "d"}) w.send(typed(c));
         w.send(ev::KeyPressed{toolkit::Key::named_key(NamedKey::Enter), {}, "", std::nullopt});
       }},
      {"after zooming out",
       [](Window& w) {
         toolkit::Modifiers ctrl;
         ctrl.control = true;
         w.send(typed("-", ctrl));
         w.send(typed("-", ctrl));
       }},
      {"at the end", [](Window& w) { w.send(wheel(1e7f)); }},
      {"a page back from the end", [&](Window& w) { w.send(wheel(-pitch * 1.5f)); }},
      {"after a click near the end",
       [&](Window& w) {
         w.send(ev::PointerPressed{toolkit::MouseButton::Left, deep, 1});
         w.send(ev::PointerReleased{toolkit::MouseButton::Left, deep});
         w.send(typed("x"));
       }},
  };
  for (const auto& [when, step] : steps) {
    step(few);
    step(all);
    SCOPED_TRACE(when);
    EXPECT_EQ(few.app().scroll_y, all.app().scroll_y);
    EXPECT_EQ(few.app().editor.selection.focus.block, all.app().editor.selection.focus.block);
    EXPECT_EQ(few.app().editor.selection.focus.offset, all.app().editor.selection.focus.offset);
    // What the window shows with the nearby cards and with every card, drawn from one state at
    // one moment: the caret's blink and the automatic copy's notice run on the wall clock, which
    // two windows do not share.
    few.runtime().repaint_all();
    const auto a = few.runtime().grab();
    few.app().every_page_card = true;
    few.send(ev::WindowFocused{});
    few.runtime().repaint_all();
    const auto b = few.runtime().grab();
    few.app().every_page_card = false;
    few.send(ev::WindowFocused{});
    ASSERT_TRUE(a.is_valid() && b.is_valid());
    EXPECT_TRUE(a.pixels->rgba == b.pixels->rgba);
  }
  // The clicks landed deep in the script, and the typing went there.
  const auto& sel = few.app().editor.selection;
  const auto page = few.app().document.first_page_of(sel.focus.block);
  ASSERT_TRUE(page);
  EXPECT_GT(*page, 900u);
  EXPECT_GT(few.app().scroll_y, 600 * pitch);
  EXPECT_EQ(few.app().editor.script.blocks.size(), all.app().editor.script.blocks.size());
}

}  // namespace
}  // namespace vorlan
