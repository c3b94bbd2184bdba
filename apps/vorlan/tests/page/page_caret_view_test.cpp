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
#include "../support/controls_support.hpp"
#include "interface/strings/element_names.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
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
  const toolkit::Element& root() { return program_->runtime().ui().root(); }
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

// The colour of the first text of the tree that says `said`, kept subtrees included.
std::optional<toolkit::Color> colour_of(const toolkit::Element& e, std::string_view said) {
  if (const auto* t = std::get_if<toolkit::TextData>(&e.props)) {
    std::string text;
    for (const auto& span : t->spans) text += span.text;
    if (text == said) return t->props.color;
  }
  for (const auto& child : e.children)
    if (auto c = colour_of(child, said)) return c;
  if (const auto* kept = std::get_if<toolkit::ResponsiveData>(&e.props); kept && kept->content)
    return colour_of(*kept->content, said);
  return std::nullopt;
}

// The format bar and the rail's tab strip are kept from frame to frame: key after key through the
// runtime, the bar still names the caret's element, in the interface's language, in the colours
// of its look, and the tabs are named in that language.
TEST(PageCaretView, TheKeptFormatBarFollowsTheCaretTheLanguageAndTheLook) {
  using vorlan_core::script::Block;
  using vorlan_core::script::ElementKind;
  vorlan_core::script::Script script;
  script.blocks.push_back(Block::make(ElementKind::Action, "Rain on the roof."));
  script.blocks.push_back(Block::make(ElementKind::Character, "SARA"));
  script.blocks.push_back(Block::make(ElementKind::Dialogue, "Then we wait."));
  Window w(std::move(script));
  App& app = w.app();
  const auto says = [&](std::string_view word) {
    return test::text_in(w.root()).find(word) != std::string::npos;
  };
  w.send(key(NamedKey::Home, true));
  w.send(key(NamedKey::ArrowRight));
  ASSERT_EQ(app.editor.current_kind(), ElementKind::Action);
  EXPECT_TRUE(says("Action"));
  w.send(key(NamedKey::ArrowDown));
  w.send(key(NamedKey::ArrowDown));
  ASSERT_EQ(app.editor.current_kind(), ElementKind::Dialogue);
  EXPECT_TRUE(says("Dialogue"));
  EXPECT_FALSE(says("Action"));
  EXPECT_TRUE(says(i18n::EN.scenes));  // the rail's kept tab strip

  app.ui_language = i18n::UiLang::Urdu;
  w.send(key(NamedKey::ArrowRight));
  ASSERT_EQ(app.editor.current_kind(), ElementKind::Dialogue);
  EXPECT_TRUE(says(element_name(true, ElementKind::Dialogue)));
  EXPECT_FALSE(says("Dialogue"));
  EXPECT_FALSE(says(i18n::EN.scenes));
  app.ui_language = i18n::UiLang::English;

  const auto mode = theme::MODE;
  for (const std::uint8_t look : {0, 1, 2}) {
    theme::MODE = look;
    w.send(key(NamedKey::ArrowRight));
    EXPECT_EQ(colour_of(w.root(), "Dialogue"), theme::p().text) << int(look);
  }
  theme::MODE = mode;
}

}  // namespace
}  // namespace vorlan
