// The find bar through the update loop: seeding, options and scopes over English and Urdu text,
// the current match and wrap-around, the other episodes' counts, replacing one match or all of
// them (across a serial as one step), and a broken episode left alone and reported.
#include <gtest/gtest.h>

#include <map>

#include <vorlan_store/image.hpp>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "../support/controls_support.hpp"
#include "find/find.hpp"
#include "find/find_commands.hpp"
#include "interface/strings/strings.hpp"
#include "page/find_views.hpp"

namespace vorlan {
namespace {

using K = vorlan_core::element::ElementKind;
using vorlan_core::script::Block;
using vorlan_core::script::Script;

Script script_of(std::initializer_list<std::pair<K, const char*>> blocks) {
  Script s;
  for (const auto& [kind, text] : blocks) s.blocks.push_back(Block::make(kind, text));
  return s;
}

Script english() {
  return script_of({{K::SceneHeading, "INT. HOUSE - NIGHT"},
                    {K::Action, "The house is dark. A lamp in the House window."},
                    {K::Character, "HOUSE"},
                    {K::Dialogue, "This house is mine, housemate."},
                    {K::SceneHeading, "EXT. HOUSE - DAY"}});
}

// Urdu with and without vowel marks.
Script urdu() {
  return script_of({{K::SceneHeading, "اندرونی۔ گھر – رات"},
                    {K::Action, "گھَر میں اندھیرا ہے۔ گھروں کی بتیاں بجھی ہیں۔"},
                    {K::Character, "سلیم"},
                    {K::Dialogue, "یہ گھر میرا ہے۔"}});
}

vorlan_store::StoredEpisode stored(std::int64_t id, const Script& s) {
  auto bytes = vorlan_store::episode_bytes(s);
  EXPECT_TRUE(bytes.has_value());
  return vorlan_store::StoredEpisode::make(id, std::move(*bytes));
}

vorlan_store::StoredEpisode broken(std::int64_t id) {
  return vorlan_store::StoredEpisode::make(
      id, vorlan_store::Bytes{'n', 'o', 't', ' ', 'a', ' ', 'd', 'b'});
}

Script episode_with(std::size_t hits) {
  Script s = script_of({{K::SceneHeading, "INT. YARD - DAY"}});
  for (std::size_t i = 0; i < hits; ++i) s.blocks.push_back(Block::make(K::Action, "A house."));
  return s;
}

struct FindTest : ::testing::Test {
  std::unique_ptr<test::Booted> booted = test::boot_app();
  App& app = booted->app;

  void open(Script s) {
    test::install(app, std::move(s));
    (void)app.update(Message::open_find(false));
  }
  void search(std::string query) { (void)app.update(Message::find_input(std::move(query))); }
  std::size_t count() const { return app.find->matches.size(); }
  std::string toast() const { return app.toast_shown ? app.toast_shown->message : ""; }
};

TEST_F(FindTest, OpeningSeedsTheQueryFromAOneLineSelectionAndFocusesItsField) {
  test::install(app, english());
  app.editor.set_selection(0, 0, 0, 10);  // "INT. HOUSE"
  Task t = app.update(Message::open_find(false));
  ASSERT_TRUE(app.find);
  EXPECT_EQ(app.find->query, "INT. HOUSE");
  EXPECT_TRUE(app.find->has_keyboard);
  EXPECT_FALSE(app.find->show_replace);
  EXPECT_EQ(count(), 1u);

  // Across two paragraphs the earlier query stays; the replace row, once shown, stays.
  app.editor.set_selection(0, 0, 1, 3);
  t = app.update(Message::open_find(true));
  EXPECT_EQ(app.find->query, "INT. HOUSE");
  EXPECT_TRUE(app.find->show_replace);
  const auto* focus = test::find_task<Task::Widget>(t);
  ASSERT_NE(focus, nullptr);
  (void)app.update(Message::open_find(false));
  EXPECT_TRUE(app.find->show_replace);

  // Closing drops every option; reopening starts afresh.
  (void)app.update(Message::find_option({true, true, 3}));
  (void)app.update(Message::close_find());
  EXPECT_FALSE(app.find);
  app.editor.set_selection(1, 0, 1, 0);
  (void)app.update(Message::open_find(false));
  EXPECT_FALSE(app.find->match_case);
  EXPECT_FALSE(app.find->whole_words);
  EXPECT_EQ(app.find->scope, 0);
  EXPECT_EQ(app.find->query, "");
}

TEST_F(FindTest, OptionsAndScopesNarrowTheMatchesInEnglishAndUrdu) {
  struct Case {
    bool urdu;
    const char* query;
    FindOptions options;  // match case, whole words, scope
    std::size_t matches;
  };
  const Case cases[] = {
      {false, "house", {false, false, 0}, 7},
      {false, "house", {true, false, 0}, 3},   // "housemate" too
      {false, "house", {false, true, 0}, 6},   // not "housemate"
      {false, "House", {true, true, 0}, 1},    // the window
      {false, "house", {false, false, 1}, 2},  // dialogue
      {false, "house", {false, false, 2}, 2},  // action
      {false, "house", {false, false, 3}, 2},  // headings
      {false, "house", {false, false, 4}, 1},  // names
      {true, "گھر", {false, false, 0}, 3},     // inside "گھروں" too
      {true, "گھر", {false, true, 0}, 2},      // "گھروں" is another word
      {true, "گھَر", {false, false, 0}, 1},     // the one written with its vowel mark
      {true, "گھ", {false, false, 0}, 4},
      {true, "گھ", {false, true, 0}, 0},        // a vowel mark continues the word
      {true, "گھر", {false, false, 3}, 1},      // headings only
      {true, "اندھیرا", {false, false, 1}, 0},  // not in the dialogue
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query + std::string(" scope ") + std::to_string(c.options.scope));
    open(c.urdu ? urdu() : english());
    search(c.query);
    (void)app.update(Message::find_option(c.options));
    EXPECT_EQ(count(), c.matches);
    EXPECT_EQ(app.find->current.has_value(), c.matches > 0);
    (void)app.update(Message::close_find());
  }
}

// The tip of every step button in a tree, by the step it sends.
void step_tips(const toolkit::Element& e, std::map<std::string, std::string>& out) {
  if (std::holds_alternative<toolkit::TooltipProps>(e.props) && e.children.size() == 2)
    for (const auto& c : test::controls(e.children[0]))
      if (c.message.tag == Message::Tag::StepMatch)
        out[test::payload_text(c.message)] = test::text_in(e.children[1]);
  for (const auto& child : e.children) step_tips(child, out);
}

TEST_F(FindTest, TheStepButtonsSayWhichWayTheyGoWithTheirKeys) {
  open(english());
  for (const auto lang : {i18n::UiLang::English, i18n::UiLang::Urdu}) {
    app.ui_language = lang;
    const auto& s = i18n::strings_for(lang);
    const auto bar = view::find_bar(app);
    ASSERT_TRUE(bar);
    std::map<std::string, std::string> tips;
    step_tips(*bar, tips);
    ASSERT_EQ(tips.size(), 2u);
    // The key cap stands at the reading end, so only the pieces are checked.
    EXPECT_TRUE(tips["-1"].contains(s.previous_match)) << tips["-1"];
    EXPECT_TRUE(tips["-1"].contains("Ctrl Shift G")) << tips["-1"];
    EXPECT_TRUE(tips["1"].contains(s.next_match)) << tips["1"];
    EXPECT_FALSE(tips["1"].contains("Shift")) << tips["1"];
  }
}

TEST_F(FindTest, TheCurrentMatchIsTheFirstAfterTheCaretAndSteppingWrapsRound) {
  Script s;
  for (int i = 0; i < 11; ++i)
    s.blocks.push_back(Block::make(K::Action, i == 2 || i == 9 ? "a needle here" : "hay"));
  test::install(app, s);
  app.editor.set_selection(5, 0, 5, 0);
  (void)app.update(Message::open_find(false));
  search("needle");
  ASSERT_EQ(count(), 2u);
  EXPECT_EQ(app.find->current, 1u);
  EXPECT_EQ(app.editor.selection.start().block, 9u);  // selected

  (void)app.update(Message::step_match(1));
  EXPECT_EQ(app.find->current, 0u);
  EXPECT_EQ(app.editor.selection.start().block, 2u);
  (void)app.update(Message::step_match(-1));
  EXPECT_EQ(app.find->current, 1u);

  // With the caret past the last match the first one is current.
  app.editor.set_selection(10, 0, 10, 0);
  (void)app.update(Message::find_option({false, false, 0}));
  EXPECT_EQ(app.find->current, 0u);
}

TEST_F(FindTest, ReplaceOneReplacesTheCurrentMatchAndMovesToTheNext) {
  open(english());
  search("house");
  (void)app.update(Message::find_option({false, true, 0}));
  (void)app.update(Message::replace_input("home"));
  app.find->current = 1;  // the action's "house"
  (void)app.update(Message::replace_one());
  EXPECT_EQ(app.editor.script.blocks[1].text, "The home is dark. A lamp in the House window.");
  EXPECT_EQ(count(), 5u);
  ASSERT_TRUE(app.find->current);
  EXPECT_EQ(app.find->matches[*app.find->current].block, 1u);  // "House window" after the caret
  EXPECT_EQ(app.find->matches[*app.find->current].start, 32u);
}

TEST_F(FindTest, ReplaceAllInOneScriptIsOneUndoStep) {
  open(english());
  search("house");
  (void)app.update(Message::find_option({true, true, 0}));
  (void)app.update(Message::replace_input("home"));
  (void)app.update(Message::replace_all());
  EXPECT_EQ(app.editor.script.blocks[1].text, "The home is dark. A lamp in the House window.");
  EXPECT_EQ(app.editor.script.blocks[3].text, "This home is mine, housemate.");
  EXPECT_EQ(toast(), "Replaced 2");
  EXPECT_EQ(count(), 0u);
  (void)app.update(Message::undo());
  EXPECT_EQ(app.editor.script.blocks[3].text, "This house is mine, housemate.");
  EXPECT_EQ(app.editor.script.blocks[1].text, "The house is dark. A lamp in the House window.");
}

// With the bar open, keys typed on the page, a deletion, a paste in the line, undo and redo: the
// matches are always those of a search of the whole script, though a key in place is followed
// from the matches before it.
TEST_F(FindTest, MatchesFollowTheKeysTypedOnThePage) {
  Script s = english();
  for (int i = 0; i < 40; ++i) s.blocks[1].text += " One house, then the next house.";
  open(s);
  search("house");
  const auto caret = app.document.caret(1, 20);
  ASSERT_TRUE(caret);
  (void)app.update(
      Message::page_press({{caret->x, (caret->top + caret->bottom) / 2}, caret->page}));
  ASSERT_FALSE(app.find->has_keyboard);
  const auto expect_whole = [&](const std::string& step) {
    EXPECT_EQ(app.find->matches,
              vorlan_editor::find::find_all(app.editor.script, "house", options_of(*app.find)))
        << step;
  };
  const std::size_t before = count();
  test::type(app, " house");
  expect_whole("typed");
  EXPECT_EQ(count(), before + 1);
  (void)app.update(test::named(toolkit::NamedKey::Backspace));
  expect_whole("backspace");
  EXPECT_EQ(count(), before);
  (void)app.update(Message::pasted(std::string("hou")));
  expect_whole("pasted");
  for (int k = 0; k < 3; ++k) (void)app.update(Message::undo()), expect_whole("undo");
  (void)app.update(Message::redo());
  expect_whole("redo");
}

struct SerialFindTest : FindTest {
  // Five episodes, the third open: 1 and 2 before, 4 and 5 after.
  void five(std::array<std::size_t, 4> hits, std::size_t here) {
    test::install(app, episode_with(here));
    serial::Episodes eps;
    eps.before = {stored(1, episode_with(hits[0])), stored(2, episode_with(hits[1]))};
    eps.after = {stored(4, episode_with(hits[2])), stored(5, episode_with(hits[3]))};
    eps.open_id = 3;
    eps.next_id = 6;
    app.serial = std::move(eps);
    (void)app.update(Message::open_find(true));
    search("house");
  }
  std::size_t hits_in(const vorlan_store::StoredEpisode& e) {
    auto s = vorlan_store::episode_script(*e.image);
    EXPECT_TRUE(s.has_value());
    return vorlan_editor::find::find_all(*s, "house", {}).size();
  }
};

TEST_F(SerialFindTest, EveryEpisodeCountsTheOtherEpisodesWithoutMovingTheCaret) {
  five({2, 0, 3, 1}, 1);
  EXPECT_TRUE(app.find->elsewhere.empty());  // off until asked for
  const auto selection = app.editor.selection;
  (void)app.update(Message::set_find_scope(true));
  EXPECT_EQ(app.editor.selection, selection);
  using Counts = std::vector<std::pair<std::size_t, std::size_t>>;
  EXPECT_EQ(app.find->elsewhere, (Counts{{0, 2}, {3, 3}, {4, 1}}));
  EXPECT_EQ(count(), 1u);
  // A new query counts again; a query with no match elsewhere empties the list.
  search("yard");
  EXPECT_EQ(app.find->elsewhere, (Counts{{0, 1}, {1, 1}, {3, 1}, {4, 1}}));
  search("nowhere");
  EXPECT_TRUE(app.find->elsewhere.empty());
  (void)app.update(Message::set_find_scope(false));
  search("house");
  EXPECT_TRUE(app.find->elsewhere.empty());
}

TEST(FindCrossing, SteppingPastTheEdgeGoesToTheNextEpisodeWithMatchesRoundTheSerial) {
  using Counts = std::vector<std::pair<std::size_t, std::size_t>>;
  // Episode 4 of 6 open (position 3).
  EXPECT_EQ(find::crossing_target(6, 3, Counts{{4, 1}, {0, 2}}, true), 4u);
  EXPECT_EQ(find::crossing_target(6, 3, Counts{{5, 1}, {0, 2}}, true), 5u);
  EXPECT_EQ(find::crossing_target(6, 3, Counts{{0, 2}, {2, 1}}, true), 0u);
  EXPECT_EQ(find::crossing_target(6, 3, Counts{{0, 2}, {2, 1}}, false), 2u);
  EXPECT_EQ(find::crossing_target(6, 3, Counts{{4, 2}}, false), 4u);
  EXPECT_EQ(find::crossing_target(6, 3, Counts{}, true), std::nullopt);
}

TEST_F(SerialFindTest, ReplaceAllRewritesTheOtherEpisodesAsOneStep) {
  five({0, 4, 0, 0}, 3);
  (void)app.update(Message::set_find_scope(true));
  (void)app.update(Message::replace_input("shed"));
  const auto first = app.serial->before[0];
  (void)app.update(Message::replace_all());
  EXPECT_EQ(toast(), "Replaced 7 times in 2 episodes. Ctrl Z undoes it across the serial.");
  EXPECT_EQ(hits_in(app.serial->before[1]), 0u);
  EXPECT_EQ(app.serial->before[1].id, 2);
  EXPECT_EQ(app.serial->before[0], first);  // nothing to replace: the same image
  EXPECT_EQ(count(), 0u);
  EXPECT_TRUE(app.find->elsewhere.empty());
  EXPECT_EQ(app.editor.script.blocks[1].text, "A shed.");
  EXPECT_NE(app.editor.undo_tag(), 0u);  // the open episode's step is the serial step

  (void)app.update(Message::undo());
  EXPECT_EQ(app.editor.script.blocks[1].text, "A house.");
  EXPECT_EQ(app.editor.script.blocks[3].text, "A house.");
  (void)app.update(Message::redo());
  EXPECT_EQ(app.editor.script.blocks[3].text, "A shed.");
}

TEST_F(SerialFindTest, ReplaceAllOnlyElsewhereLeavesTheOpenScriptAndCountsItsEpisodes) {
  five({3, 0, 4, 0}, 0);
  (void)app.update(Message::set_find_scope(true));
  (void)app.update(Message::replace_input("shed"));
  const auto revision = app.editor.revision;
  (void)app.update(Message::replace_all());
  EXPECT_EQ(toast(), "Replaced 7 times in 2 episodes. Ctrl Z undoes it across the serial.");
  ASSERT_EQ(app.editor.script.blocks.size(), 1u);
  EXPECT_EQ(app.editor.script.blocks[0].text, "INT. YARD - DAY");
  EXPECT_GT(app.editor.revision, revision);  // the document counts as changed

  // Ctrl Z undoes the replacement in every episode it reached, as the notice says.
  (void)app.update(Message::undo());
  EXPECT_EQ(hits_in(app.serial->before[0]), 3u);
  EXPECT_EQ(hits_in(app.serial->after[0]), 4u);
}

TEST_F(SerialFindTest, ReplaceAllUndoesAsOneSerialStepAfterTheWritersOwnTyping) {
  five({0, 0, 1, 0}, 0);
  (void)app.update(Message::close_find());
  app.editor.set_focus(0, 0, false);
  test::type(app, "Z");
  (void)app.update(Message::open_find(true));
  (void)app.update(Message::set_find_scope(true));
  search("house");
  (void)app.update(Message::replace_input("shed"));
  (void)app.update(Message::replace_all());
  EXPECT_EQ(toast(), "Replaced 1 time in 1 episode. Ctrl Z undoes it across the serial.");
  EXPECT_EQ(hits_in(app.serial->after[0]), 0u);
  // The first Ctrl Z takes the replacement back, everywhere; the second the writer's typing.
  (void)app.update(Message::close_find());
  (void)app.update(Message::undo());
  EXPECT_EQ(hits_in(app.serial->after[0]), 1u);
  EXPECT_EQ(app.editor.script.blocks[0].text, "ZINT. YARD - DAY");
  (void)app.update(Message::undo());
  EXPECT_EQ(app.editor.script.blocks[0].text, "INT. YARD - DAY");
  EXPECT_EQ(hits_in(app.serial->after[0]), 1u);

  // In Urdu one place is counted as many are, one episode is "قسط".
  app.ui_language = i18n::UiLang::Urdu;
  (void)app.update(Message::open_find(true));
  (void)app.update(Message::set_find_scope(true));
  search("house");
  (void)app.update(Message::replace_input("shed"));
  (void)app.update(Message::replace_all());
  EXPECT_EQ(toast(),
            "۱ جگہ بدل دیا گیا، ۱ قسط میں۔ \u2066Ctrl Z\u2069 اسے پورے ڈرامے میں واپس کرتا ہے۔");
}

TEST_F(SerialFindTest, AnEpisodeThatCannotBeReadIsLeftAsItWasAndReported) {
  five({2, 0, 1, 0}, 1);
  app.serial->after[1] = broken(5);
  (void)app.update(Message::set_find_scope(true));
  EXPECT_EQ(app.find->elsewhere.size(), 2u);  // the broken one is skipped in counting
  // The broken image is found only when replacing reads every episode again.
  (void)app.update(Message::replace_input("shed"));
  (void)app.update(Message::replace_all());
  EXPECT_EQ(toast(),
            "Replaced 4 times in 3 episodes. Ctrl Z undoes it across the serial. One episode "
            "could not be changed and was left as it was.");
  EXPECT_EQ(app.serial->after[1], broken(5));
  EXPECT_FALSE(app.toast_shown->ok);

  // In Urdu, with Urdu digits.
  app.ui_language = i18n::UiLang::Urdu;
  app.serial->after[0] = broken(4);
  search("yard");
  (void)app.update(Message::replace_input("صحن"));
  (void)app.update(Message::replace_all());
  EXPECT_NE(toast().find("۲ اقساط بدلی نہ جا سکیں"), std::string::npos) << toast();
}

}  // namespace
}  // namespace vorlan
