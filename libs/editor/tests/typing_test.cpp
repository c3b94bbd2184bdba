/*
 * Covers typing, replacing and deleting text, within one block and across block joins. Tests place
 * the caret or selection first, make one or more edits, then compare text, marks, caret and the
 * newest undo entry. The entry's kind depends on the operation: insert_text records Typing,
 * soft_break and replace_text record Edit, and backspace and cut record Delete. Offsets are bytes,
 * so cases with accents and Urdu check that edits respect whole characters.
 */
#include <vorlan_editor/editor.hpp>

#include "support.hpp"

#include <gtest/gtest.h>

namespace vorlan_editor {
namespace {

using namespace testing;
using vorlan_core::emphasis::Emphasis;
using vorlan_core::emphasis::kBold;
using vorlan_core::emphasis::kItalic;
using vorlan_core::emphasis::Marks;
using vorlan_core::script::Alternate;
using vorlan_core::script::Comment;
using K = ElementKind;

TEST(Typing, InsertsAtTheCaretAndReplacesASelection) {
  Fixture f({block(K::Action, "one"), block(K::Action, "two"), block(K::Action, "three")});
  f.editor.set_focus(0, 1, false);
  f.editor.insert_text("X");
  EXPECT_EQ(f.texts(), (std::vector<std::string>{"oXne", "two", "three"}));
  EXPECT_EQ(f.editor.selection, caret(0, 2));
  EXPECT_EQ(f.editor.history.undo.back().kind, ChangeKind::Typing);

  // The selection takes the "e" of "oXne", all of "two" and the "th" of "three". What remains
  // joins around the new text as "oXn", "Y", "ree", with the caret at 4, just after the "Y".
  f.editor.set_selection(0, 3, 2, 2);
  f.editor.insert_text("Y");
  EXPECT_EQ(f.texts(), (std::vector<std::string>{"oXnYree"}));
  EXPECT_EQ(f.editor.selection, caret(0, 4));
  // Empty text adds no undo entry, so the count stays at the two edits above.
  f.editor.insert_text("");
  EXPECT_EQ(f.editor.history.undo.size(), 2u);
}

TEST(Typing, ClosingParenthesisStepsOver) {
  Fixture f({block(K::Parenthetical, "(quietly)"), block(K::Dialogue, "(no)")});
  // Offset 8 is just before the closing parenthesis. Typing another one there only moves the caret
  // to 9, with no text change and no undo entry.
  f.editor.set_focus(0, 8, false);
  f.editor.insert_text(")");
  EXPECT_EQ(f.at(0).text, "(quietly)");
  EXPECT_EQ(f.editor.selection, caret(0, 9));
  EXPECT_TRUE(f.editor.history.undo.empty());

  f.editor.insert_text(")");  // at the end: nothing to step over
  EXPECT_EQ(f.at(0).text, "(quietly))");
  f.editor.set_focus(1, 3, false);
  f.editor.insert_text(")");  // not a parenthetical
  EXPECT_EQ(f.at(1).text, "(no))");
}

TEST(Typing, AnActionThatReadsAsAHeadingBecomesOne) {
  for (const K kind : {K::Action, K::Dialogue}) {
    SCOPED_TRACE(kind);
    Fixture f({block(kind, "")});
    // Letters go in one at a time because the kind is judged as the text grows: "INT" stays as it
    // was, and the full stop turns an Action into a heading. Dialogue keeps its kind throughout.
    for (const char* c : {"I", "N", "T"}) f.editor.insert_text(c);
    EXPECT_EQ(f.at(0).kind, kind);
    f.editor.insert_text(".");
    EXPECT_EQ(f.at(0).kind, kind == K::Action ? K::SceneHeading : kind);
    f.editor.insert_text(" HOUSE");
    EXPECT_EQ(f.at(0).text, "INT. HOUSE");
  }
}

TEST(Typing, TypingStyle) {
  Block b = block(K::Action, "abcd");
  b.marks = {{{0, 4}, kItalic}};
  {
    // Without a typing style the mark grows over the new text.
    Fixture f({b});
    f.editor.set_focus(0, 2, false);
    f.editor.insert_text("xy");
    EXPECT_EQ(f.at(0).marks, (Marks{{{0, 6}, kItalic}}));
  }
  {
    Fixture f({b});
    f.editor.set_focus(0, 2, false);
    // Set after set_focus, because moving the caret drops the typing style.
    f.editor.typing_style = kBold;
    f.editor.insert_text("xy");
    EXPECT_EQ(f.at(0).text, "abxycd");
    // The typing style replaces the surrounding italic instead of adding to it, so the one mark
    // splits in two around the bold bytes [2, 4).
    EXPECT_EQ(f.at(0).marks, (Marks{{{0, 2}, kItalic}, {{2, 4}, kBold}, {{4, 6}, kItalic}}));
    EXPECT_EQ(f.editor.typing_style, kBold);  // stays for the next keystroke
  }
}

TEST(Typing, SoftBreakStaysInTheBlock) {
  Fixture f({block(K::Dialogue, "ab")});
  f.editor.set_focus(0, 1, false);
  f.editor.soft_break();
  EXPECT_EQ(f.texts(), std::vector<std::string>{"a\nb"});
  EXPECT_EQ(f.editor.history.undo.back().kind, ChangeKind::Edit);
}

TEST(Typing, ReplaceText) {
  Block b = block(K::Action, "caf\xC3\xA9 noir");
  b.marks = {{{5, 10}, kBold}};
  Fixture f({b, block(K::Action, "x")});
  f.editor.replace_text(0, 3, 5, "e");  // é is bytes 3..5
  EXPECT_EQ(f.at(0).text, "cafe noir");
  // Two bytes became one, so the mark on " noir" moves back from [5, 10) to [4, 9), and the caret
  // lands after the new letter at 4.
  EXPECT_EQ(f.at(0).marks, (Marks{{{4, 9}, kBold}}));
  EXPECT_EQ(f.editor.selection, caret(0, 4));
  EXPECT_EQ(f.editor.history.undo.back().kind, ChangeKind::Edit);

  Fixture g({b});
  // Bad positions make replace_text do nothing, without an undo entry, whereas delete_range ends
  // the process on them.
  g.editor.replace_text(0, 4, 5, "e");  // inside é
  g.editor.replace_text(1, 0, 0, "e");  // no such block
  g.editor.replace_text(0, 5, 3, "e");  // backwards
  EXPECT_EQ(g.at(0), b);
  EXPECT_TRUE(g.editor.history.undo.empty());
}

TEST(Deleting, BackspaceRemovesWholeGraphemes) {
  struct Case {
    std::string_view name;
    std::string text;
    std::string left;
  };
  // In each case the removed part is a single grapheme made of several code points; the flag alone
  // takes 8 bytes.
  const Case cases[] = {
      {"combining accent", "ae\xCC\x81", "a"},
      {"flag", "a\xF0\x9F\x87\xB5\xF0\x9F\x87\xB0", "a"},
      // Urdu: meem, then beh with kasra and shadda.
      {"letter with diacritics", "\xD9\x85\xD8\xA8\xD9\x90\xD9\x91", "\xD9\x85"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f({block(K::Action, c.text)});
    f.editor.set_focus(0, c.text.size(), false);
    f.editor.backspace();
    EXPECT_EQ(f.at(0).text, c.left);
    EXPECT_EQ(f.editor.history.undo.back().kind, ChangeKind::Delete);

    Fixture g({block(K::Action, c.text)});
    // The remaining text is a prefix of the original, so its size is where the last grapheme
    // starts. Deleting forward from there must remove the same bytes as backspace from the end.
    g.editor.set_focus(0, c.left.size(), false);
    g.editor.delete_forward();
    EXPECT_EQ(g.at(0).text, c.left);
  }
}

TEST(Deleting, BackspaceJoinsBlocks) {
  Block note = block(K::Character, "AHMED");
  note.note = "lead";
  note.comments = {Comment{"", "one", "", "", false}};
  Block speech = block(K::Dialogue, "Hi.");
  speech.marks = {{{0, 3}, kBold}};
  speech.note = "gone";
  speech.comments = {Comment{"", "two", "", "", false}};
  Fixture f({note, speech});
  f.editor.set_focus(1, 0, false);
  // The upper block's kind and note win and the lower note is lost, but comments from both are
  // kept. "AHMED" is 5 bytes long, so the mark moves from [0, 3) to [5, 8) and the caret rests at
  // the join.
  f.editor.backspace();
  ASSERT_EQ(f.editor.script.blocks.size(), 1u);
  EXPECT_EQ(f.at(0).kind, K::Character);
  EXPECT_EQ(f.at(0).text, "AHMEDHi.");
  EXPECT_EQ(f.at(0).marks, (Marks{{{5, 8}, kBold}}));
  EXPECT_EQ(f.at(0).note, "lead");
  EXPECT_EQ(f.at(0).comments.size(), 2u);
  EXPECT_EQ(f.editor.selection, caret(0, 5));

  // An empty block before the caret goes; the caret's block keeps its kind.
  Fixture g({block(K::Action, ""), speech});
  g.editor.set_focus(1, 0, false);
  g.editor.backspace();
  // The lower block comes through whole, with its marks, note and comments, not folded into the
  // empty one.
  EXPECT_EQ(g.editor.script.blocks, std::vector<Block>{speech});
  EXPECT_EQ(g.editor.selection, caret(0, 0));

  // At the very start nothing happens.
  g.editor.set_focus(0, 0, false);
  g.editor.backspace();
  EXPECT_EQ(g.editor.history.undo.size(), 1u);
}

TEST(Deleting, DeleteForwardJoinsAndKeepsVersionsOnlyBeforeAnEmptyBlock) {
  Block upper = block(K::Dialogue, "live");
  upper.alternates = {Alternate{"other", {}}};
  upper.alternate_at = 1;
  for (const bool lower_empty : {false, true}) {
    SCOPED_TRACE(lower_empty);
    Fixture f({upper, block(K::Dialogue, lower_empty ? "" : "more")});
    f.editor.set_focus(0, 4, false);
    f.editor.delete_forward();
    ASSERT_EQ(f.editor.script.blocks.size(), 1u);
    // Joining real text drops the upper block's alternates and resets alternate_at to 0; joining
    // an empty block leaves both as they were.
    EXPECT_EQ(f.at(0).alternates.empty(), !lower_empty);
    EXPECT_EQ(f.at(0).alternate_at, lower_empty ? 1u : 0u);
    // Offset 99 is past the end of both "live" and "livemore", so the delete finds no text or
    // block after it and the undo count stays at 1.
    f.editor.set_focus(0, 99, false);
    f.editor.delete_forward();  // the end of the last block
    EXPECT_EQ(f.editor.history.undo.size(), 1u);
  }
}

TEST(Deleting, WordBackward) {
  struct Case {
    std::string text;
    std::string left;
  };
  const Case cases[] = {
      {"hello world   ", "hello "},
      {"I say, ", "I say"},
      {"   ", ""},
      {"one two", "one "},
      {"\xDA\xA9\xDB\x8C\xD8\xA7 \xDB\x81\xDB\x92 ", "\xDA\xA9\xDB\x8C\xD8\xA7 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Fixture f({block(K::Action, c.text)});
    f.editor.set_focus(0, c.text.size(), false);
    f.editor.delete_word_backward();
    EXPECT_EQ(f.at(0).text, c.left);
  }
  Fixture f({block(K::Action, "a"), block(K::Action, "b")});
  // At offset 0 there is no word to remove, so the block joins the one above, as with backspace.
  f.editor.set_focus(1, 0, false);
  f.editor.delete_word_backward();
  EXPECT_EQ(f.texts(), std::vector<std::string>{"ab"});
}

TEST(Deleting, CutAndDeleteSelection) {
  Fixture f({block(K::Action, "one"), block(K::Action, "two")});
  EXPECT_EQ(f.editor.cut(), "");
  EXPECT_TRUE(f.editor.history.undo.empty());
  f.editor.set_selection(0, 1, 1, 1);
  // The cut text carries a newline where the block boundary was, while the leftovers "o" and "wo"
  // join into one block.
  EXPECT_EQ(f.editor.cut(), "ne\nt");
  EXPECT_EQ(f.texts(), std::vector<std::string>{"owo"});
  EXPECT_EQ(f.editor.selection, caret(0, 1));
  EXPECT_EQ(f.editor.history.undo.back().kind, ChangeKind::Delete);
  // With a selection, backspace removes just the selected [0, 2) of "owo" and no grapheme beyond
  // it.
  f.editor.set_selection(0, 0, 0, 2);
  f.editor.backspace();
  EXPECT_EQ(f.texts(), std::vector<std::string>{"o"});
}

TEST(Deleting, DeleteRangeOffABoundaryStops) {
  Fixture f({block(K::Action, "\xC3\xA9")});
  // The letter takes 2 bytes, so offset 1 falls inside it and 3 lies past the end. EXPECT_DEATH
  // runs each call in a child process and matches the word against its error output.
  EXPECT_DEATH(f.editor.delete_range(0, 1, 2), "boundary");
  EXPECT_DEATH(f.editor.delete_range(0, 0, 3), "outside");
}

}  // namespace
}  // namespace vorlan_editor
