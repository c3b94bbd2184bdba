/*
 * Checks how Enter, Tab and a direct change of kind reshape the blocks of a script. Each test
 * builds a Fixture from one or more blocks, places the caret where its position matters, sends the
 * command and compares kinds, texts, marks or caret. The outcome depends on the block's kind and
 * on where the caret stands: at the start, in the middle, at the end or in an empty block. Offsets
 * count bytes within one block's text.
 */
#include <vorlan_editor/editor.hpp>

#include "support.hpp"

#include <gtest/gtest.h>

namespace vorlan_editor {
namespace {

using namespace testing;
using vorlan_core::emphasis::kBold;
using vorlan_core::emphasis::Marks;
using vorlan_core::script::Alternate;
using vorlan_core::script::Comment;
using K = ElementKind;

TEST(Enter, AtTheEndOpensTheNextKind) {
  const std::pair<K, K> cases[] = {
      {K::SceneHeading, K::Action}, {K::Action, K::Action},
      {K::Character, K::Dialogue},  {K::Parenthetical, K::Dialogue},
      {K::Dialogue, K::Character},  {K::Transition, K::SceneHeading},
      {K::Shot, K::Action},         {K::Centered, K::Action},
      {K::Lyric, K::Lyric},
  };
  for (const auto& [kind, opens] : cases) {
    SCOPED_TRACE(kind);
    Fixture f({block(kind, "text")});
    // Offset 4 is the end of "text", so Enter keeps the block whole and opens an empty one below
    // it, with the caret moved there.
    f.editor.set_focus(0, 4, false);
    f.editor.enter();
    EXPECT_EQ(f.kinds(), (std::vector<K>{kind, opens}));
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"text", ""}));
    EXPECT_EQ(f.editor.selection, caret(1, 0));
    EXPECT_EQ(f.editor.history.undo.back().kind, ChangeKind::Structure);
  }
}

// Enter in an empty Dialogue block turns it into Action without adding a block. The second Enter
// meets an empty Action block, which has no plainer kind to fall back to, so it adds another.
TEST(Enter, OnAnEmptyBlock) {
  Fixture f({block(K::Dialogue, "")});
  f.editor.enter();
  EXPECT_EQ(f.kinds(), std::vector<K>{K::Action});
  f.editor.enter();
  EXPECT_EQ(f.kinds(), (std::vector<K>{K::Action, K::Action}));
}

TEST(Enter, BeforeTheClosingParenthesisKeepsItWhole) {
  Fixture f({block(K::Parenthetical, "(softly)")});
  // "(softly)" is 8 bytes long, so offset 7 lies just before the closing parenthesis. Enter there
  // counts as Enter at the end; a plain split would give "(softly" and ")".
  f.editor.set_focus(0, 7, false);
  f.editor.enter();
  EXPECT_EQ(f.texts(), (std::vector<std::string>{"(softly)", ""}));
  EXPECT_EQ(f.kinds(), (std::vector<K>{K::Parenthetical, K::Dialogue}));
}

TEST(Enter, SplitsInTheMiddle) {
  Block b = block(K::Action, "He runs fast.");
  b.note = "check";
  b.comments = {Comment{"", "c", "", "", false}};
  // Bold covers bytes 3 to 11, "runs fas". The split at 7 cuts it in two: {3, 7} stays in the
  // first block, and the rest moves back by 7 to {0, 4} in the second.
  b.marks = {{{3, 11}, kBold}};
  b.alternates = {Alternate{"He walks.", {}}};
  Fixture f({b});
  f.editor.set_focus(0, 7, false);
  f.editor.enter();
  EXPECT_EQ(f.texts(), (std::vector<std::string>{"He runs", " fast."}));
  EXPECT_EQ(f.kinds(), (std::vector<K>{K::Action, K::Action}));
  EXPECT_EQ(f.at(0).marks, (Marks{{{3, 7}, kBold}}));
  EXPECT_EQ(f.at(1).marks, (Marks{{{0, 4}, kBold}}));
  // The note and the comments stay with the first half and are not copied, while the alternates,
  // being versions of the undivided text, are dropped from both halves.
  EXPECT_EQ(f.at(0).note, "check");
  EXPECT_EQ(f.at(0).comments.size(), 1u);
  EXPECT_TRUE(f.at(1).note.empty());
  EXPECT_TRUE(f.at(1).comments.empty());
  EXPECT_TRUE(f.at(0).alternates.empty());
  EXPECT_TRUE(f.at(1).alternates.empty());
  EXPECT_EQ(f.editor.selection, caret(1, 0));
}

TEST(Enter, AtTheStartMovesTheVersionsDown) {
  Block b = block(K::Dialogue, "Yes.");
  b.alternates = {Alternate{"No.", {}}};
  b.alternate_at = 1;
  Fixture f({b});
  // No focus is set, so this relies on the fixture's caret starting at offset 0. The whole text
  // moves down together with its alternates and the chosen index, and the empty block left above
  // stays Dialogue.
  f.editor.enter();
  EXPECT_EQ(f.texts(), (std::vector<std::string>{"", "Yes."}));
  EXPECT_EQ(f.kinds(), (std::vector<K>{K::Dialogue, K::Dialogue}));
  EXPECT_TRUE(f.at(0).alternates.empty());
  EXPECT_EQ(f.at(1).alternates, b.alternates);
  EXPECT_EQ(f.at(1).alternate_at, 1u);
}

TEST(Enter, OverASelectionDeletesFirst) {
  Fixture f({block(K::Action, "abc"), block(K::Action, "def")});
  // The selection runs from after "a" to before "f". Deleting it joins the blocks as "af" with the
  // caret at 1, and the split then gives "a" and "f", so two undo steps are left.
  f.editor.set_selection(0, 1, 1, 2);
  f.editor.enter();
  EXPECT_EQ(f.texts(), (std::vector<std::string>{"a", "f"}));
  ASSERT_EQ(f.editor.history.undo.size(), 2u);
  EXPECT_EQ(f.editor.history.undo[0].kind, ChangeKind::Delete);
}

TEST(Tab, ChangesKinds) {
  struct Case {
    K kind;
    bool shift;
    K becomes;
  };
  // Tab goes round Action, Character, Transition and back to Action; with shift the same ring runs
  // the other way. Comparing the whole list of kinds also shows that no block is added.
  const Case cases[] = {
      {K::Action, false, K::Character},      {K::Character, false, K::Transition},
      {K::SceneHeading, false, K::Action},   {K::Transition, false, K::Action},
      {K::Lyric, false, K::Action},          {K::Lyric, true, K::Action},
      {K::Action, true, K::Transition},      {K::Transition, true, K::Character},
      {K::Dialogue, true, K::Parenthetical}, {K::Parenthetical, true, K::Dialogue},
      {K::Character, true, K::Action},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.kind << " shift " << c.shift);
    Fixture f({block(c.kind, "X")});
    f.editor.tab(c.shift);
    EXPECT_EQ(f.kinds(), std::vector<K>{c.becomes});
  }
}

TEST(Tab, DialogueAndParentheticals) {
  // Empty dialogue: "()" with the caret inside.
  Fixture empty({block(K::Dialogue, "")});
  empty.editor.tab(false);
  EXPECT_EQ(empty.at(0).kind, K::Parenthetical);
  EXPECT_EQ(empty.at(0).text, "()");
  EXPECT_EQ(empty.editor.selection, caret(0, 1));

  // At the end of a speech: a new "()" block after it.
  Fixture end({block(K::Dialogue, "Go.")});
  // Offset 3 is the end of "Go.", which makes Tab add a block instead of wrapping this one.
  end.editor.set_focus(0, 3, false);
  end.editor.tab(false);
  EXPECT_EQ(end.texts(), (std::vector<std::string>{"Go.", "()"}));
  EXPECT_EQ(end.kinds(), (std::vector<K>{K::Dialogue, K::Parenthetical}));
  EXPECT_EQ(end.editor.selection, caret(1, 1));

  // In the middle: the block is wrapped, marks and caret move right.
  Block b = block(K::Dialogue, "Go now");
  b.marks = {{{0, 2}, kBold}};
  Fixture middle({b});
  middle.editor.set_focus(0, 2, false);
  middle.editor.tab(false);
  EXPECT_EQ(middle.at(0).text, "(Go now)");
  EXPECT_EQ(middle.at(0).marks, (Marks{{{1, 3}, kBold}}));
  EXPECT_EQ(middle.editor.selection, caret(0, 3));

  // And back: unwrapped, caret one byte left.
  middle.editor.tab(false);
  EXPECT_EQ(middle.at(0).kind, K::Dialogue);
  EXPECT_EQ(middle.at(0).text, "Go now");
  EXPECT_EQ(middle.at(0).marks, (Marks{{{0, 2}, kBold}}));
  EXPECT_EQ(middle.editor.selection, caret(0, 2));
}

TEST(SetKind, UnwrapsOnlyWrappedText) {
  struct Case {
    std::string text;
    std::size_t caret;
    std::string becomes;
    std::size_t lands;
  };
  // The caret moves left by one for the removed "(" but stays within the new text: 6 becomes 5 and
  // is then held to 4, the length of "word", while 0 stays 0. Text without both parentheses is
  // left alone.
  const Case cases[] = {
      {"(word)", 6, "word", 4},
      {"(word)", 0, "word", 0},
      {"(word)", 3, "word", 2},
      {"()", 1, "", 0},
      {"not wrapped)", 4, "not wrapped)", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Fixture f({block(K::Parenthetical, c.text)});
    f.editor.set_focus(0, c.caret, false);
    f.editor.set_kind(K::Action);
    EXPECT_EQ(f.at(0).text, c.becomes);
    EXPECT_EQ(f.editor.selection, caret(0, c.lands));
  }
}

TEST(SetKind, ToTheSameKindRecordsNothing) {
  Fixture f({block(K::Action, "x")});
  f.editor.set_kind(K::Action);
  EXPECT_TRUE(f.editor.history.undo.empty());
  // An unchanged revision shows that the call was not counted as an edit.
  EXPECT_EQ(f.editor.revision, 0u);
}

TEST(SetKind, KeepsTheOtherFields) {
  Block b = block(K::Action, "(aside)");
  b.note = "n";
  b.page_lock = vorlan_core::script::PageLock{"4", false};
  Fixture f({b});
  f.editor.set_kind(K::Parenthetical);  // already wrapped: unchanged text
  EXPECT_EQ(f.at(0).text, "(aside)");
  EXPECT_EQ(f.at(0).note, "n");
  EXPECT_EQ(f.at(0).page_lock, b.page_lock);
}

}  // namespace
}  // namespace vorlan_editor
