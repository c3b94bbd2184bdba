// The completion list from the keyboard and where it stands under the caret, and renaming a
// character from the rename card: each occurrence in its own letter case, the profile following,
// one undo step, and a blank name refused.
#include <gtest/gtest.h>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "page/find_views.hpp"

namespace vorlan {
namespace {

using K = vorlan_core::element::ElementKind;
using toolkit::NamedKey;
using vorlan_core::script::Block;
using vorlan_core::script::Script;

Script cast() {
  Script s;
  s.blocks = {Block::make(K::SceneHeading, "INT. KITCHEN - NIGHT"),
              Block::make(K::Character, "MAYA"),
              Block::make(K::Dialogue, "Maya is tired."),
              Block::make(K::Character, "MARTIN"),
              Block::make(K::Dialogue, "So is MAYA."),
              Block::make(K::Action, "")};
  return s;
}

struct CompletionTest : ::testing::Test {
  std::unique_ptr<test::Booted> booted = test::boot_app();
  App& app = booted->app;
  void key(NamedKey k) { (void)app.update(test::named(k)); }
  // A new cue at the end of the script, typed as far as `text`.
  void cue(std::string_view text) {
    test::install(app, cast());
    app.editor.set_selection(5, 0, 5, 0);
    app.editor.set_kind(K::Character);
    test::type(app, text);
  }
};

TEST_F(CompletionTest, ACueOffersTheCharactersAndTheKeysChooseAmongThem) {
  cue("MA");
  ASSERT_TRUE(app.completion);
  EXPECT_EQ(app.completion->suggestions, (std::vector<std::string>{"MAYA", "MARTIN"}));
  EXPECT_EQ(app.completion_row, 0u);
  key(NamedKey::ArrowDown);
  EXPECT_EQ(app.completion_row, 1u);
  key(NamedKey::ArrowDown);
  EXPECT_EQ(app.completion_row, 0u);  // round again
  key(NamedKey::ArrowUp);
  EXPECT_EQ(app.completion_row, 1u);
  key(NamedKey::Enter);
  EXPECT_EQ(app.editor.script.blocks[5].text, "MARTIN");
  EXPECT_FALSE(app.completion);

  cue("MA");
  key(NamedKey::Tab);
  EXPECT_EQ(app.editor.script.blocks[5].text, "MAYA");

  cue("MA");
  key(NamedKey::Escape);
  EXPECT_FALSE(app.completion);
  EXPECT_EQ(app.editor.script.blocks[5].text, "MA");

  // A click on a row accepts it.
  cue("M");
  (void)app.update(Message::accept_completion(1));
  EXPECT_EQ(app.editor.script.blocks[5].text, "MARTIN");
}

TEST_F(CompletionTest, AHeadingOffersItsPlacesAndThenTheTimes) {
  test::install(app, cast());
  app.editor.set_selection(5, 0, 5, 0);
  app.editor.set_kind(K::SceneHeading);
  test::type(app, "INT. KI");
  ASSERT_TRUE(app.completion);
  EXPECT_EQ(app.completion->suggestions.front().rfind("KITCHEN", 0), 0u);
  key(NamedKey::Enter);
  EXPECT_EQ(app.editor.script.blocks[5].text, "INT. KITCHEN - ");
  ASSERT_TRUE(app.completion) << "the times follow the place at once";
  test::type(app, "N");
  ASSERT_TRUE(app.completion);
  EXPECT_EQ(app.completion->suggestions.front(), "NIGHT");
}

// Typed in full, a time, a place or a name is finished: Enter ends the paragraph though the list
// offers longer entries starting with it; only a row moved to, or Tab, is taken.
TEST_F(CompletionTest, EnterAfterAWholeEntryEndsTheParagraph) {
  Script s;
  s.blocks = {Block::make(K::SceneHeading, "INT. HOUSE - DAY  [FLASHBACK]"),
              Block::make(K::Character, "ALIYA"),
              Block::make(K::Dialogue, "Tea?"),
              Block::make(K::SceneHeading, "INT. HOUSEBOAT - NIGHT"),
              Block::make(K::SceneHeading, "EXT. HOUSE - NIGHT"),
              Block::make(K::Character, "ALI"),
              Block::make(K::Dialogue, "No."),
              Block::make(K::Action, "")};
  struct Case {
    K kind;
    const char* typed;
    const char* offered;  // the first suggestion
  };
  const Case cases[] = {{K::SceneHeading, "INT. NEW ROOM - DAY", "DAY  [FLASHBACK]"},
                        {K::SceneHeading, "INT. HOUSE", "HOUSEBOAT - "},
                        {K::Character, "ALI", "ALIYA"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    test::install(app, s);
    app.editor.set_selection(7, 0, 7, 0);
    app.editor.set_kind(c.kind);
    test::type(app, c.typed);
    ASSERT_TRUE(app.completion);
    EXPECT_EQ(app.completion->suggestions.front(), c.offered);
    key(NamedKey::Enter);
    test::type(app, "Next.");
    const auto& blocks = app.editor.script.blocks;
    ASSERT_EQ(blocks.size(), 9u);
    EXPECT_EQ(blocks[7].text, c.typed);
    EXPECT_EQ(blocks[8].text, "Next.");

    // Chosen, the suggestion is taken.
    for (const auto chooser : {NamedKey::ArrowDown, NamedKey::Tab}) {
      test::install(app, s);
      app.editor.set_selection(7, 0, 7, 0);
      app.editor.set_kind(c.kind);
      test::type(app, c.typed);
      ASSERT_TRUE(app.completion);
      const auto& offer = *app.completion;
      const std::size_t row = chooser == NamedKey::ArrowDown ? 1 % offer.suggestions.size() : 0;
      const std::string taken =
          std::string(c.typed).substr(0, offer.range.start) + offer.suggestions[row];
      key(chooser);
      if (chooser == NamedKey::ArrowDown) key(NamedKey::Enter);
      EXPECT_EQ(app.editor.script.blocks.size(), 8u);
      EXPECT_EQ(app.editor.script.blocks[7].text, taken);
    }
  }
}

TEST_F(CompletionTest, TheListStandsUnderTheCaretWhereItFits) {
  // Left to right the text starts at the anchor; right to left it ends there.
  EXPECT_FLOAT_EQ(view::completion_left(false, 200, 1000), 185);
  EXPECT_FLOAT_EQ(view::completion_left(true, 500, 1000), 215);
  EXPECT_FLOAT_EQ(view::completion_left(false, 900, 1000), 692);  // the right limit W − 308
  EXPECT_FLOAT_EQ(view::completion_left(false, 100, 300), 8);     // narrower than 316
  EXPECT_FLOAT_EQ(view::completion_left(true, 10, 1000), 8);

  cue("MA");
  EXPECT_TRUE(view::completion_popover(app));
  app.document = {};  // a caret without a laid-out position
  EXPECT_FALSE(view::completion_popover(app));
}

struct RenameTest : ::testing::Test {
  std::unique_ptr<test::Booted> booted = test::boot_app();
  App& app = booted->app;
  void SetUp() override {
    test::install(app, cast());
    app.editor.set_profile("MAYA", "The cook.");
  }
  void rename(std::string from, std::string to) {
    (void)app.update(Message::start_rename(std::move(from)));
    (void)app.update(Message::rename_input(std::move(to)));
    (void)app.update(Message::rename_character());
  }
};

TEST_F(RenameTest, EveryOccurrenceKeepsItsCaseAndTheProfileFollowsInOneStep) {
  EXPECT_TRUE(test::find_task<Task::Widget>(app.update(Message::start_rename("MAYA"))));
  ASSERT_TRUE(app.rename);
  EXPECT_EQ(app.rename->old_name, "MAYA");
  EXPECT_EQ(app.rename->name, "MAYA");
  rename("MAYA", "Lena");
  EXPECT_FALSE(app.rename);
  EXPECT_EQ(app.editor.script.blocks[1].text, "LENA");
  EXPECT_EQ(app.editor.script.blocks[2].text, "Lena is tired.");
  EXPECT_EQ(app.editor.script.blocks[4].text, "So is LENA.");
  ASSERT_EQ(app.editor.script.profiles.size(), 1u);
  EXPECT_EQ(app.editor.script.profiles[0].name, "Lena") << "the profile takes the name as typed";

  (void)app.update(Message::undo());
  EXPECT_EQ(app.editor.script.blocks[1].text, "MAYA");
  EXPECT_EQ(app.editor.script.blocks[2].text, "Maya is tired.");
  EXPECT_EQ(app.editor.script.blocks[4].text, "So is MAYA.");
  EXPECT_EQ(app.editor.script.profiles[0].name, "MAYA");
}

TEST_F(RenameTest, ABlankNameIsRefusedAndChangesNothing) {
  for (const char* blank : {"", "   ", "\u00a0\t"}) {
    SCOPED_TRACE(std::string("'") + blank + "'");
    const auto revision = app.editor.revision;
    const auto undo_depth = app.editor.history.undo.size();
    rename("MAYA", blank);
    EXPECT_EQ(app.editor.revision, revision);
    EXPECT_EQ(app.editor.history.undo.size(), undo_depth);
    EXPECT_EQ(app.editor.script.blocks[1].text, "MAYA");
    ASSERT_TRUE(app.rename);  // the card stays for a real name
    EXPECT_EQ(app.rename->old_name, "MAYA");
    (void)app.update(Message::close_overlays());
  }
}

}  // namespace
}  // namespace vorlan
