// The right-click menu: its rows for a selection, a caret in a speech, a scene heading and a cue;
// the kinds it suggests; opening at a pressed point; where it stands; choosing a row; and cut,
// copy and paste through the real clipboard.
#include <gtest/gtest.h>

#include <QTimer>

#include <toolkit/run.hpp>

#include "../interface/ui_support.hpp"
#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "commands/context_menu.hpp"

namespace vorlan {
namespace {

using K = vorlan_core::element::ElementKind;
using Tag = Message::Tag;
using vorlan_core::script::Block;
using vorlan_core::script::Script;
namespace row = context::row;

// Block order follows the list, so a pair's position is the block index that the tests pass to
// set_selection and at.
Script script_of(std::initializer_list<std::pair<K, const char*>> blocks) {
  Script s;
  for (const auto& [kind, text] : blocks) s.blocks.push_back(Block::make(kind, text));
  return s;
}

// The tests address these blocks by number, so inserting or moving one shifts what they check. The
// headings at 0, 5 and 8 stand for a first, a middle and a last scene; 6 holds white space only,
// and 7 is a cue with an extension but no name.
Script story() {
  return script_of({{K::SceneHeading, "INT. HOUSE - NIGHT"},  // 0
                    {K::Action, "Rain on the windows."},      // 1
                    {K::Character, "MAYA (V.O.)"},            // 2
                    {K::Parenthetical, "(quietly)"},          // 3
                    {K::Dialogue, "We leave tonight."},       // 4
                    {K::SceneHeading, "EXT. ROAD - DAY"},     // 5
                    {K::Action, "   "},                       // 6
                    {K::Character, "(CONT'D)"},               // 7
                    {K::SceneHeading, "INT. CAR - DAY"}});    // 8
}

// Flattens a menu to strings so that its whole order can be compared at once. An item gives its
// label and the styles row a fixed mark; whatever else turns up becomes "--", so another row type
// would read as a rule here.
std::vector<std::string> labels(const std::vector<context::Row>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) {
    if (const auto* i = std::get_if<row::Item>(&r))
      out.push_back(i->label);
    else if (std::holds_alternative<row::Styles>(r))
      out.push_back("[styles]");
    else
      out.push_back("--");
  }
  return out;
}

// Returns the first item with exactly this label, or null when there is none. The pointer leads
// into the given vector: with a temporary it lasts only to the end of that statement, so tests
// that keep it hold the rows in a variable first.
const row::Item* item(const std::vector<context::Row>& rows, std::string_view label) {
  for (const auto& r : rows)
    if (const auto* i = std::get_if<row::Item>(&r); i && i->label == label) return i;
  return nullptr;
}

bool has(const std::vector<context::Row>& rows, std::string_view label) {
  return item(rows, label) != nullptr;
}

// Boots a fresh app for each test and installs the story before the body runs. The app reference
// is bound from booted, so booted has to stay declared above it.
struct ContextTest : ::testing::Test {
  std::unique_ptr<test::Booted> booted = test::boot_app();
  App& app = booted->app;
  void SetUp() override { test::install(app, story()); }
  // Collapses the selection to a caret at the given place, then builds the menu for it. The caret
  // stays there afterwards, so a later direct call to context_rows describes the same spot.
  std::vector<context::Row> at(std::size_t block, std::size_t offset = 0) {
    app.editor.set_selection(block, offset, block, offset);
    return context::context_rows(app);
  }
};

TEST_F(ContextTest, TheClipboardRowsFollowTheSelection) {
  auto rows = at(1, 3);
  ASSERT_GE(rows.size(), 4u);
  // A disabled row is still in the list, only without a message; has() therefore can't tell it
  // from an enabled one, and the message has to be looked at.
  EXPECT_FALSE(item(rows, "Cut")->message);
  EXPECT_FALSE(item(rows, "Copy")->message);
  EXPECT_EQ(item(rows, "Cut")->icon, context::Icon::Scissors);  // kept while disabled
  ASSERT_TRUE(item(rows, "Paste")->message);
  // The number says which clipboard action to run: 0 cuts, 1 copies and 2 pastes, as the round
  // trip at the end of this file shows.
  EXPECT_EQ(item(rows, "Paste")->message->get<Tag::Clip>(), 2);
  EXPECT_EQ(item(rows, "Paste")->keys, "Ctrl V");
  // With a bare caret the rule follows Paste directly; once text is selected, the styles row takes
  // this fourth place.
  EXPECT_TRUE(std::holds_alternative<row::Rule>(rows[3]));

  app.editor.set_selection(1, 0, 1, 4);
  app.editor.toggle_emphasis({true, false, false});
  // Rows are a snapshot of the app's state, so they are built again after the selection and its
  // emphasis change.
  rows = context::context_rows(app);
  EXPECT_TRUE(item(rows, "Cut")->message);
  ASSERT_TRUE(std::holds_alternative<row::Styles>(rows[3]));
  EXPECT_TRUE(std::get<row::Styles>(rows[3]).bold);
  EXPECT_FALSE(std::get<row::Styles>(rows[3]).italic);
}

TEST_F(ContextTest, AHeadingOffersItsSceneRowsAndNoLineRows) {
  auto rows = at(0);
  const std::vector<std::string> expected{"Cut",
                                          "Copy",
                                          "Paste",
                                          "--",
                                          "Scene note",
                                          "Bookmark scene",
                                          "Scene colour…",
                                          "New story day here",
                                          "Move scene down",
                                          "--",
                                          "Scene Heading: change element…",
                                          "--",
                                          "Read aloud from here"};
  // Comparing the full list also proves what is absent: no "Move scene up", since block 0 is the
  // first scene, and no comment or version rows.
  EXPECT_EQ(labels(rows), expected);
  EXPECT_EQ(item(rows, "Scene note")->keys, "Ctrl Alt N");
  EXPECT_FALSE(item(rows, "New story day here")->ticked);
  // With no day set yet, the row proposes day 1 for the first heading.
  EXPECT_EQ(item(rows, "New story day here")->message->get<Tag::SetStoryDay>().day, 1);

  // Block 5 has a scene on both sides and can move either way; block 8 is the last, so it can only
  // move up.
  rows = at(5);
  EXPECT_TRUE(has(rows, "Move scene up"));
  EXPECT_TRUE(has(rows, "Move scene down"));
  rows = at(8);
  EXPECT_TRUE(has(rows, "Move scene up"));
  EXPECT_FALSE(has(rows, "Move scene down"));

  // A story day set is ticked and the row clears it; the colour row needs the rail.
  app.editor.set_story_day(8, 3);
  app.rail_shown = false;
  rows = at(8);
  EXPECT_TRUE(item(rows, "New story day here")->ticked);
  // An empty day in the message is what clears the mark.
  EXPECT_EQ(item(rows, "New story day here")->message->get<Tag::SetStoryDay>().day, std::nullopt);
  EXPECT_FALSE(has(rows, "Scene colour…"));
  app.rail_shown = true;
  // The rail is back on, so focus mode alone must hide the colour row here. The caret is still in
  // block 8 from the last call to at.
  app.focus_mode = true;
  EXPECT_FALSE(has(context::context_rows(app), "Scene colour…"));

  // A lone scene has nowhere to go in either direction.
  test::install(app, script_of({{K::SceneHeading, "INT. ONE - DAY"}}));
  rows = at(0);
  EXPECT_FALSE(has(rows, "Move scene up"));
  EXPECT_FALSE(has(rows, "Move scene down"));
}

TEST_F(ContextTest, ACueAndItsSpeechOfferTheCharacterRows) {
  auto rows = at(2);
  // The label wraps the name in Unicode isolate marks (U+2068 and U+2069), which keep its
  // direction apart from the text around it. The cue's "(V.O.)" is dropped from the name.
  const row::Item* profile = item(rows, "\u2068MAYA\u2069’s profile");
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->message->get<Tag::OpenProfile>(), "MAYA");  // the plain name
  EXPECT_TRUE(has(rows, "\u2068MAYA\u2069’s next line"));
  EXPECT_EQ(item(rows, "Rename \u2068MAYA\u2069…")->message->get<Tag::StartRename>(), "MAYA");
  EXPECT_EQ(item(rows, "Dual dialogue")->keys, "Ctrl D");
  EXPECT_TRUE(has(rows, "Comment on this line"));

  // Under a parenthetical under the cue; at the top of a script, none.
  EXPECT_TRUE(has(at(4), "\u2068MAYA\u2069’s profile"));
  rows = at(7);  // only an extension: no name
  EXPECT_TRUE(has(rows, "Dual dialogue"));
  // There is no name to build an exact label from, so this searches the labels for the word
  // itself.
  EXPECT_EQ(std::ranges::count_if(labels(rows),
                                  [](const std::string& l) { return l.find("profile") != l.npos; }),
            0);
  test::install(app, script_of({{K::Dialogue, "Hello."}}));
  // Indexes 0 to 3 are Cut, Copy, Paste and the rule, so index 4 is the first row of the next
  // group.
  EXPECT_EQ(labels(at(0))[4], "Comment on this line");  // no paragraph group before it
}

TEST_F(ContextTest, LineRowsCountCommentsAndVersions) {
  app.editor.add_comment(1, {"", "Too wet?", "A", "2026-01-01"});
  app.editor.add_alternate(1);
  auto rows = at(1);
  EXPECT_TRUE(has(rows, "Comments on this line (1)"));
  // The line's own text counts as a version, so one added alternate makes two.
  EXPECT_TRUE(has(rows, "Versions of this line (2)"));
  EXPECT_EQ(item(rows, "Next version")->message->get<Tag::StepAlternate>(), 1);
  EXPECT_TRUE(item(rows, "Add alternate…")->message);

  rows = at(6);  // white space only
  const row::Item* add = item(rows, "Add alternate…");
  // The row is present but disabled, and it keeps its icon.
  ASSERT_NE(add, nullptr);
  EXPECT_FALSE(add->message);
  EXPECT_EQ(add->icon, context::Icon::Arrows);
}

TEST_F(ContextTest, ShortOneLineSelectionsOfferFindAndReplace) {
  // The string of 41 letters is a temporary that lives to the end of this statement, so its
  // pointer is still good while script_of reads it. The length is one past the longest selection
  // that offers Find.
  test::install(app, script_of({{K::Action, std::string(41, 'a').c_str()}, {K::Action, "b"}}));
  app.editor.set_selection(0, 0, 0, 40);
  auto rows = context::context_rows(app);
  const std::string forty = "\u2068" + std::string(40, 'a') + "\u2069";
  ASSERT_TRUE(has(rows, "Find “" + forty + "”"));
  // True opens the find bar with replacing.
  EXPECT_EQ(item(rows, "Replace “" + forty + "”…")->message->get<Tag::OpenFind>(), true);
  EXPECT_EQ(labels(rows).back(), "Replace “" + forty + "”…");
  // One character more, 41, and both rows go, which leaves "Read aloud from here" last.
  app.editor.set_selection(0, 0, 0, 41);
  EXPECT_EQ(labels(context::context_rows(app)).back(), "Read aloud from here");
  // Only two characters are selected here, the last "a" and the "b", but they lie in two blocks,
  // so length alone doesn't decide.
  app.editor.set_selection(0, 40, 1, 1);
  EXPECT_EQ(labels(context::context_rows(app)).back(), "Read aloud from here");
}

TEST_F(ContextTest, TheAssistantRowsNeedAKeyAndAWrittenLine) {
  app.ai.stored = std::optional<std::string>("test-key");
  auto rows = at(4);  // dialogue in Latin letters: all seven
  EXPECT_TRUE(has(rows, "Roman Urdu to Urdu"));
  EXPECT_TRUE(has(rows, "Make the dialogue natural"));
  // An action line gets the general writing row but not the one for dialogue; the white space of
  // block 6 gets neither, even with a key stored.
  rows = at(1);
  EXPECT_TRUE(has(rows, "Improve the writing"));
  EXPECT_FALSE(has(rows, "Make the dialogue natural"));
  EXPECT_FALSE(has(at(6), "Improve the writing"));
  app.ai.stored = std::optional<std::string>();
  EXPECT_FALSE(has(at(1), "Improve the writing"));
}

TEST_F(ContextTest, UrduLabelsKeepTheirIsolatesAndUrduDigits) {
  app.ui_language = i18n::UiLang::Urdu;
  app.editor.add_alternate(4);
  // The speaker's name comes from the cue in block 2, past the parenthetical between them. Two
  // versions are counted, and the number is written with the Urdu digit.
  auto rows = at(4);
  EXPECT_EQ(labels(rows)[0], "کاٹیں");
  EXPECT_TRUE(has(rows, "\u2068MAYA\u2069 کا خاکہ"));
  EXPECT_TRUE(has(rows, "اس سطر کے نسخے (۲)"));
  EXPECT_TRUE(has(rows, "مکالمہ: سطر کی قسم بدلیں…"));
  EXPECT_TRUE(has(rows, "یہاں سے پڑھ کر سنائیں"));
}

// The answer depends on the paragraph's text, its present kind and what stands before it. "Where?"
// as action under a cue suggests dialogue, while "Hello." as dialogue straight under a heading
// suggests action. Order counts where there are two: "(softly)" gives the parenthetical first,
// then dialogue.
TEST(ContextKinds, SuggestedKindsAreWhatAParagraphLooksLikeButIsNot) {
  struct Case {
    std::vector<std::pair<K, const char*>> blocks;  // the last one is asked about
    std::vector<K> kinds;
  };
  const Case cases[] = {
      {{{K::SceneHeading, "INT. A - DAY"}, {K::Action, "MAYA"}}, {K::Character}},
      {{{K::Action, "CUT TO:"}}, {K::Transition}},
      {{{K::Character, "OMAR"}, {K::Action, "Where?"}}, {K::Dialogue}},
      {{{K::Character, "OMAR"}, {K::Action, "(softly)"}}, {K::Parenthetical, K::Dialogue}},
      {{{K::Action, "INT. HOUSE - DAY"}}, {K::SceneHeading}},
      {{{K::SceneHeading, "INT. A - DAY"}, {K::Dialogue, "Hello."}}, {K::Action}},
      {{{K::Action, "سلیم"}}, {}},  // Urdu letters have no capitals
      {{{K::Action, "  "}}, {}},
      {{{K::Action, "STOP!"}}, {}},
  };
  for (const auto& c : cases) {
    Script s;
    for (const auto& [k, t] : c.blocks) s.blocks.push_back(Block::make(k, t));
    SCOPED_TRACE(c.blocks.back().second);
    EXPECT_EQ(context::suggested_kinds(s, s.blocks.size() - 1), c.kinds);
  }
  // An index past the end gives an empty list, even for a script without blocks.
  EXPECT_TRUE(context::suggested_kinds(Script{}, 3).empty());
}

TEST_F(ContextTest, ARightPressPlacesTheCaretUnlessInsideTheSelection) {
  const auto caret = app.document.caret(4, 3);
  ASSERT_TRUE(caret);
  const auto page = caret->page;
  // A point just right of the caret at offset 3 and halfway down its line, hence within the
  // selection from 0 to 10 set next.
  const toolkit::Point inside{caret->x + 1, (caret->top + caret->bottom) / 2};
  app.editor.set_selection(4, 0, 4, 10);
  (void)app.update(Message::open_context_menu({inside, std::size_t(page)}));
  ASSERT_TRUE(app.context_menu);
  EXPECT_EQ(app.context_menu->page, page);
  EXPECT_FALSE(app.context_menu->highlight);
  EXPECT_EQ(app.editor.selection.end().offset, 10u);  // kept
  EXPECT_TRUE(item(context::context_rows(app), "Cut")->message);

  // At the selection's end it is still inside.
  const auto end = app.document.caret(4, 10);
  (void)app.update(
      Message::open_context_menu({{end->x, (end->top + end->bottom) / 2}, std::size_t(page)}));
  EXPECT_EQ(app.editor.selection.start().offset, 0u);

  const auto outside = app.document.caret(1, 5);
  (void)app.update(Message::open_context_menu(
      {{outside->x, (outside->top + outside->bottom) / 2}, std::size_t(outside->page)}));
  // The press outside drops the selection and puts the caret in block 1, which disables Cut and
  // decides which block the next message changes.
  EXPECT_TRUE(app.editor.selection.is_collapsed());
  EXPECT_EQ(app.editor.selection.focus.block, 1u);
  EXPECT_FALSE(item(context::context_rows(app), "Cut")->message);

  // A row closes the menu, then runs as if sent by itself.
  (void)app.update(
      Message::context_action(Boxed(Message::set_element(std::uint8_t(K::Character)))));
  EXPECT_FALSE(app.context_menu);
  EXPECT_EQ(app.editor.script.blocks[1].kind, K::Character);

  // Past every page: nothing opens, other overlays close.
  app.settings_open = true;
  (void)app.update(Message::open_context_menu({{10, 10}, 999}));
  // The overlays close even though no menu replaces them.
  EXPECT_FALSE(app.context_menu);
  EXPECT_FALSE(app.settings_open);
}

// The menu starts 2 right of the pointer (100 gives 102) or, placed to the left, 274 before it
// (900 gives 626, 500 gives 226). If neither side fits, it stands at 8. Vertically it hangs from
// the pointer, or ends there when there is no room below: 700 less a height of 300 gives 400. If
// that fails too, the top is at 8.
TEST(ContextPlacement, TheMenuOpensWhereItFits) {
  struct Case {
    bool urdu;
    float px, py, w, v, h;
    float x, y;
  };
  const Case cases[] = {
      {false, 100, 100, 1000, 800, 300, 102, 100},  // right of and below the pointer
      {false, 900, 100, 1000, 800, 300, 626, 100},  // near the right edge: to the left
      {false, 100, 700, 1000, 800, 300, 102, 400},  // near the bottom: above
      {false, 100, 100, 280, 800, 300, 8, 100},     // too narrow: at 8
      {true, 500, 100, 1000, 800, 300, 226, 100},   // Urdu prefers the left
      {true, 100, 100, 1000, 800, 300, 102, 100},   // unless it would fall off
      {false, 100, 100, 1000, 200, 300, 102, 8},    // taller than the layer
  };
  for (const auto& c : cases) {
    const auto at = context::menu_origin(c.urdu, c.px, c.py, c.w, c.v, c.h);
    EXPECT_FLOAT_EQ(at.x, c.x) << c.px << "," << c.py;
    EXPECT_FLOAT_EQ(at.y, c.y) << c.px << "," << c.py;
  }
  const std::vector<context::Row> rows{row::Item{}, row::Styles{}, row::Rule{}, row::Item{}};
  // 12 for the menu itself, then 30 for an item, 32 for the styles row and 9 for a rule: 113 for
  // these four rows.
  EXPECT_FLOAT_EQ(context::height_estimate(rows), 12 + 30 + 32 + 9 + 30);
}

// Cut, copy and paste through the toolkit's clipboard tasks on the offscreen platform.
TEST(ContextClipboard, CutCopyAndPasteRoundTripThroughTheClipboard) {
  // Qt's clipboard needs an application object, so this comes first.
  test::qt_app();
  toolkit::Settings settings;
  auto booted = test::boot_app();
  toolkit::Program<App, Message> program(std::move(settings), [&] {
    // The app is moved into the program, so from here on booted->app must not be used; the test
    // reaches the live one through program.app().
    App app = std::move(booted->app);
    test::install(app, script_of({{K::Action, "Rain on the windows."}}));
    return std::pair{std::move(app), Task::none()};
  });
  App& app = program.app();
  app.editor.set_selection(0, 0, 0, 5);  // "Rain "
  program.runtime().post(Message::clip(1));
  // The copy has to run before the next line moves the selection it reads, so each post is pumped
  // at once.
  program.runtime().pump();
  // Offset 20 is the end of the text, so the paste appends.
  app.editor.set_selection(0, 20, 0, 20);
  program.runtime().post(Message::clip(2));
  program.runtime().pump();
  EXPECT_EQ(app.editor.script.blocks[0].text, "Rain on the windows.Rain ");

  app.editor.set_selection(0, 5, 0, 8);  // "on "
  program.runtime().post(Message::clip(0));
  program.runtime().pump();
  EXPECT_EQ(app.editor.script.blocks[0].text, "Rain the windows.Rain ");
  // Pasting at the start shows that the cut replaced the clipboard's earlier "Rain " with "on ".
  app.editor.set_selection(0, 0, 0, 0);
  program.runtime().post(Message::clip(2));
  program.runtime().pump();
  EXPECT_EQ(app.editor.script.blocks[0].text, "on Rain the windows.Rain ");
}

}  // namespace
}  // namespace vorlan
