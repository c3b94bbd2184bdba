// Line alternates through the update loop: keeping, stepping, choosing and removing versions.
#include <gtest/gtest.h>

#include "annotation_support.hpp"

namespace vorlan {
namespace {

// Drives a booted app with messages and key presses and reads the result back from its script.
// Each test starts from the two-scene script, where block 3 is the speech "It will not stop.";
// SetUp has to boot before it installs that script. Keeping an alternate stores the line and
// selects it, so what is typed next becomes a new version, and stepping or choosing then swaps the
// version shown. An unchanged editor revision is the sign that a message did nothing.
class Alternates : public ::testing::Test {
 protected:
  void SetUp() override {
    booted = test::boot_app();
    test::install(app(), test::two_scenes());
  }
  App& app() { return booted->app; }
  // Looks the block up afresh on each call, so a check after an update reads the current text.
  const test::Block& line(std::size_t b) { return app().editor.script.blocks[b]; }
  std::string toast() { return app().toast_shown ? app().toast_shown->message : ""; }
  // Keeps the line's text as an alternate and writes `text` over it.
  void keep_and_write(std::size_t b, std::string_view text) {
    // The message names no line, so the caret has to be there first. It leaves the whole line
    // selected, which is why typing replaces the text and doesn't add to it.
    test::caret_at(app(), b);
    (void)app().update(Message::add_alternate());
    test::type(app(), text);
  }
  std::unique_ptr<test::Booted> booted;
};

TEST_F(Alternates, KeepingOneSelectsTheLineAndUndoes) {
  // The caret starts inside the line, at offset 2, to show that the selection afterwards still
  // runs from its start to its end.
  test::caret_at(app(), 3, 2);
  (void)app().update(Message::add_alternate());
  ASSERT_EQ(line(3).alternates.size(), 1u);
  EXPECT_EQ(line(3).text, "It will not stop.");
  // The count takes in the line itself: the kept text is the first version, the one about to be
  // written the second.
  EXPECT_EQ(toast(), "Kept as alternate 1 of 2. Write the new one over it.");
  EXPECT_EQ(app().editor.selection.start(), (vorlan_editor::Position{3, 0}));
  EXPECT_EQ(app().editor.selection.end(), (vorlan_editor::Position{3, line(3).text.size()}));
  (void)app().update(Message::undo());
  EXPECT_TRUE(line(3).alternates.empty());
}

TEST_F(Alternates, ABlankLineKeepsNothing) {
  auto script = test::two_scenes();
  script.blocks[1].text = "   ";
  test::install(app(), std::move(script));
  test::caret_at(app(), 1);
  const auto revision = app().editor.revision;
  (void)app().update(Message::add_alternate());
  EXPECT_EQ(app().editor.revision, revision);
  EXPECT_EQ(toast(), "Write the line first, then keep an alternate of it.");
}

TEST_F(Alternates, SteppingWrapsAndIsOneUndoStep) {
  keep_and_write(3, "Rain.");
  ASSERT_EQ(line(3).text, "Rain.");
  ASSERT_EQ(line(3).versions().size(), 2u);
  (void)app().update(Message::step_alternate(1));  // from the last version to the first
  EXPECT_EQ(line(3).text, "It will not stop.");
  (void)app().update(Message::step_alternate(1));
  EXPECT_EQ(line(3).text, "Rain.");
  (void)app().update(Message::step_alternate(-1));
  EXPECT_EQ(line(3).text, "It will not stop.");
  (void)app().update(Message::undo());
  // Three steps were made and one undo takes back just the last, returning to "Rain." and not to
  // the state before the stepping.
  EXPECT_EQ(line(3).text, "Rain.");

  // On a line without alternates nothing happens.
  test::caret_at(app(), 1);
  const auto revision = app().editor.revision;
  (void)app().update(Message::step_alternate(1));
  EXPECT_EQ(app().editor.revision, revision);
}

// A line kept in two scripts steps one way round all its versions, whichever script the version
// shown is written in: the line's own direction (its first version, here Urdu) sets the way.
TEST_F(Alternates, TheArrowsStepRoundALineInTwoScripts) {
  auto script = test::two_scenes();
  auto& b = script.blocks[3];
  b.text = "C";
  // The alternates leave out the text being shown; alternate_at gives its place among the
  // versions. Here the order is the Urdu line, B, then C at index 2.
  b.alternates = {{"چائے؟", {}}, {"B", {}}};
  b.alternate_at = 2;
  test::install(app(), std::move(script));
  test::caret_at(app(), 3);
  std::vector<std::string> shown;
  // The Urdu first version makes the right arrow go backwards: from C at 2 to B at 1, to the Urdu
  // line at 0, then round to C. A direction taken from the version shown would change partway.
  for (int k = 0; k < 3; ++k) {
    (void)app().update(test::named(toolkit::NamedKey::ArrowRight, test::mods(true, false, true)));
    shown.push_back(line(3).text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"B", "چائے؟", "C"}));
  for (int k = 0; k < 3; ++k)
    (void)app().update(test::named(toolkit::NamedKey::ArrowLeft, test::mods(true, false, true)));
  EXPECT_EQ(line(3).text, "C");
}

TEST_F(Alternates, PopoverUsesAndRemovesVersions) {
  keep_and_write(3, "Rain.");
  keep_and_write(3, "Wait.");
  ASSERT_EQ(line(3).versions().size(), 3u);
  test::caret_at(app(), 0);
  (void)app().update(Message::open_alternates(3));
  EXPECT_EQ(app().alternates_line, 3u);
  EXPECT_EQ(app().editor.selection.focus, (vorlan_editor::Position{3, 0}));

  (void)app().update(Message::use_alternate({3, 0}));
  EXPECT_EQ(line(3).text, "It will not stop.");
  EXPECT_EQ(app().alternates_line, 3u) << "using a version keeps the popover";
  (void)app().update(Message::remove_alternate({3, 1}));
  // The versions were "It will not stop.", "Rain." and "Wait."; removing index 1 took "Rain." out
  // and moved "Wait." down to 1. That is why the next message uses the same index again.
  EXPECT_EQ(line(3).versions().size(), 2u);
  EXPECT_EQ(app().alternates_line, 3u);
  (void)app().update(Message::remove_alternate({3, 1}));
  EXPECT_TRUE(line(3).alternates.empty());
  EXPECT_FALSE(app().alternates_line) << "the last alternate gone closes the popover";
}

TEST_F(Alternates, OpeningOnALineWithoutAlternatesShowsTheNotice) {
  // Opened beforehand to show that the request closes the settings even when it ends in a notice
  // and no popover.
  app().settings_open = true;
  test::caret_at(app(), 1);
  (void)app().update(Message::open_alternates(std::nullopt));
  EXPECT_FALSE(app().alternates_line);
  EXPECT_FALSE(app().settings_open);
  EXPECT_EQ(toast(), "This line has no alternates. Ctrl Alt L keeps one.");
}

}  // namespace
}  // namespace vorlan
