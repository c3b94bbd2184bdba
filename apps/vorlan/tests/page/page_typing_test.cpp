// Typing a scene on the page view through App::update: element kinds by Enter and Tab, the
// completion list, undo and redo, emphasis, an Urdu keyboard layout and phonetic Urdu typing.
#include <gtest/gtest.h>

#include <vorlan_core/keyboard.hpp>

#include "editing/keyboard.hpp"
#include "page_input_support.hpp"

namespace vorlan {
namespace {

using K = vorlan_core::element::ElementKind;
using toolkit::NamedKey;

struct Expected {
  K kind;
  std::string text;
};

void expect_blocks(const App& app, const std::vector<Expected>& expected) {
  const auto& blocks = app.editor.script.blocks;
  ASSERT_EQ(blocks.size(), expected.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i].kind, expected[i].kind) << "block " << i;
    EXPECT_EQ(blocks[i].text, expected[i].text) << "block " << i;
  }
}

// Every block stands on a typeset page.
void expect_typeset(const App& app) {
  ASSERT_FALSE(app.document.pages.empty());
  for (std::size_t i = 0; i < app.editor.script.blocks.size(); ++i)
    EXPECT_TRUE(app.document.first_page_of(i)) << "block " << i << " is on no page";
  EXPECT_EQ(app.page_lines.size(), app.document.pages.size());
}

TEST(PageTyping, TypesAScene) {
  auto booted = test::boot_app();
  App& app = booted->app;
  test::install(app, {});
  auto enter = [&] { (void)app.update(test::named(NamedKey::Enter)); };
  auto tab = [&] { (void)app.update(test::named(NamedKey::Tab)); };

  test::type(app, "INT. KITCHEN - NIGHT");
  enter();
  test::type(app, "Rain on the window.");
  enter();
  tab();
  test::type(app, "MAYA");
  enter();
  test::type(app, "Not again.");
  tab();  // a parenthetical after the speech
  test::type(app, "quietly");
  enter();  // past the closing parenthesis: back to the speech
  test::type(app, "Go.");
  enter();
  test::type(app, "MA");
  ASSERT_TRUE(app.completion);
  EXPECT_EQ(app.completion->suggestions.front(), "MAYA");
  tab();  // accepts the suggestion
  EXPECT_FALSE(app.completion && app.completion->block == 6 &&
               app.editor.script.blocks[6].text == "MA");
  enter();
  test::type(app, "Fine.");

  expect_blocks(app, {{K::SceneHeading, "INT. KITCHEN - NIGHT"},
                      {K::Action, "Rain on the window."},
                      {K::Character, "MAYA"},
                      {K::Dialogue, "Not again."},
                      {K::Parenthetical, "(quietly)"},
                      {K::Dialogue, "Go."},
                      {K::Character, "MAYA"},
                      {K::Dialogue, "Fine."}});
  EXPECT_EQ(app.editor.selection, vorlan_editor::Selection::caret({7, 5}));
  expect_typeset(app);

  // Ctrl+Shift+Left selects the last word; Ctrl+B bolds it.
  (void)app.update(test::named(NamedKey::ArrowLeft, test::mods(true, true)));
  EXPECT_FALSE(app.editor.selection.is_collapsed());
  (void)app.update(test::ctrl("b"));
  const auto& marks = app.editor.script.blocks[7].marks;
  ASSERT_FALSE(marks.empty());
  EXPECT_TRUE(marks.front().emphasis.bold);

  // Undo takes the bold off and then the typing; redo brings them back.
  (void)app.update(test::ctrl("z"));
  EXPECT_TRUE(app.editor.script.blocks[7].marks.empty());
  (void)app.update(test::ctrl("z"));
  EXPECT_NE(app.editor.script.blocks.back().text, "Fine.");
  (void)app.update(test::ctrl("z", true));
  (void)app.update(test::ctrl("z", true));
  EXPECT_EQ(app.editor.script.blocks[7].text, "Fine.");
  EXPECT_FALSE(app.editor.script.blocks[7].marks.empty());
  expect_typeset(app);
}

TEST(PageTyping, EnterAndTabCycleTheKinds) {
  auto booted = test::boot_app();
  App& app = booted->app;
  test::install(app, {});
  const auto kind = [&] { return app.editor.current_kind(); };
  (void)app.update(test::named(NamedKey::Tab));
  EXPECT_EQ(kind(), K::Action);
  (void)app.update(test::named(NamedKey::Tab));
  EXPECT_EQ(kind(), K::Character);
  (void)app.update(test::named(NamedKey::Tab));
  EXPECT_EQ(kind(), K::Transition);
  (void)app.update(test::named(NamedKey::Tab, test::mods(false, true)));
  EXPECT_EQ(kind(), K::Character);
  (void)app.update(test::ctrl("1"));  // Ctrl+1: scene heading
  EXPECT_EQ(kind(), K::SceneHeading);
  const float zoom = app.zoom;
  (void)app.update(test::ctrl("0"));  // Ctrl+0 resets the zoom, not the element
  EXPECT_EQ(kind(), K::SceneHeading);
  EXPECT_EQ(app.zoom, 1.0f);
  (void)zoom;
}

// A key as an Urdu layout delivers it: the Urdu letter, with the physical key's Latin letter.
Message urdu_key(std::string letter, char latin, toolkit::Modifiers m = {}) {
  const auto message = editing::keyboard_event(
      toolkit::event::KeyPressed{toolkit::Key::of(letter), m, letter, latin});
  EXPECT_TRUE(message);
  return *message;
}

TEST(PageTyping, UrduLayoutTypesLettersAndKeepsShortcuts) {
  auto booted = test::boot_app();
  App& app = booted->app;
  test::install(app, {});
  (void)app.update(test::named(NamedKey::Tab));  // an action
  for (const auto& [letter, latin] :
       std::vector<std::pair<std::string, char>>{{"س", 's'}, {"ل", 'l'}, {"ا", 'a'}, {"م", 'm'}})
    (void)app.update(urdu_key(letter, latin));
  EXPECT_EQ(app.editor.script.blocks[0].text, "سلام");

  // With Ctrl held the key arrives as its Latin letter and the text is never typed.
  const auto select_all = urdu_key("ش", 'a', test::mods(true));
  EXPECT_EQ(select_all.get<Message::Tag::KeyPressed>().key.character, "a");
  (void)app.update(select_all);
  EXPECT_EQ(app.editor.selection.start(), (vorlan_editor::Position{0, 0}));
  EXPECT_EQ(app.editor.selection.end().offset, std::string("سلام").size());
  (void)app.update(urdu_key("ب", 'b', test::mods(true)));
  ASSERT_FALSE(app.editor.script.blocks[0].marks.empty());
  EXPECT_TRUE(app.editor.script.blocks[0].marks.front().emphasis.bold);
  (void)app.update(urdu_key("ز", 'z', test::mods(true)));
  EXPECT_TRUE(app.editor.script.blocks[0].marks.empty());
  EXPECT_EQ(app.editor.script.blocks[0].text, "سلام");
}

TEST(PageTyping, PhoneticUrduTyping) {
  auto booted = test::boot_app();
  App& app = booted->app;
  test::install(app, {});
  (void)app.update(test::named(NamedKey::Tab));
  (void)app.update(test::ctrl("u", true));  // Ctrl+Shift+U: phonetic typing on
  ASSERT_TRUE(app.urdu_keys);
  test::type(app, "salam 2");
  // SEEN ALEF LAM ALEF MEEM; the first layer leaves digits as typed.
  EXPECT_EQ(app.editor.script.blocks[0].text, "سالام 2");

  // The InPage-style layout consults the second layer: Urdu digits.
  (void)app.update(Message::set_urdu_layout(1));
  test::type(app, "4");
  EXPECT_EQ(app.editor.script.blocks[0].text, "سالام 2۴");
}

TEST(PageTyping, ControlTextAndCtrlTextTypeNothing) {
  auto booted = test::boot_app();
  App& app = booted->app;
  test::install(app, {});
  (void)app.update(test::character("\t"));
  (void)app.update(test::character("a\x7f"));
  (void)app.update(test::character("\xC2\x85"));
  (void)app.update(test::ctrl("q"));
  EXPECT_EQ(app.editor.script.blocks[0].text, "");
  // AltGr (Ctrl+Alt) characters are typed.
  (void)app.update(test::character("@", test::mods(true, false, true)));
  EXPECT_EQ(app.editor.script.blocks[0].text, "@");
}

// Alt with a key no command takes types nothing, with Shift or without.
TEST(PageTyping, AltChordsTypeNothing) {
  auto booted = test::boot_app();
  App& app = booted->app;
  vorlan_core::script::Script s;
  s.blocks = {vorlan_core::script::Block::make(vorlan_core::element::ElementKind::Action, "Rain.")};
  test::install(app, s);
  app.editor.set_focus(0, 5, false);
  for (const char* c : {"x", "[", "]", "X", "7"}) {
    (void)app.update(test::character(c, test::mods(false, false, true)));
    (void)app.update(test::character(c, test::mods(false, true, true)));
  }
  EXPECT_EQ(app.editor.script.blocks[0].text, "Rain.");
  test::type(app, "x");
  EXPECT_EQ(app.editor.script.blocks[0].text, "Rain.x");
}

}  // namespace
}  // namespace vorlan
