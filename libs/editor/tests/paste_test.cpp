/*
 * Pastes text into small scripts and checks the blocks that result, along with their kinds, marks,
 * versions, caret and undo step. A paste holding line breaks splits the block at the caret: its
 * first line joins the text before, its last line the text after. A paste without a break behaves
 * as typing does, and typed text with a break behaves as a paste.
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
using K = ElementKind;

TEST(Paste, LineEndingsAllBreakLines) {
  std::vector<std::vector<std::string>> results;
  // One content in four spellings. The last mixes them: "\r\n" is one break, but "\n\r" is two,
  // which gives the empty third block.
  for (const char* text : {"a\nb\n\nc", "a\r\nb\r\n\r\nc", "a\rb\r\rc", "a\r\nb\n\rc"}) {
    Fixture f({block(K::Action, "")});
    f.editor.paste(text);
    results.push_back(f.texts());
  }
  for (const auto& r : results) {
    EXPECT_EQ(r, (std::vector<std::string>{"a", "b", "", "c"}));
  }
}

TEST(Paste, IntoTheMiddleOfASpeech) {
  Block speech = block(K::Dialogue, "Stay here.");
  speech.marks = {{{5, 9}, kBold}};
  speech.note = "n";
  Fixture f({block(K::Character, "SARA"), speech});
  f.editor.set_focus(1, 5, false);
  f.editor.paste("now\nINT. ROOF - NIGHT");
  // The split at 5 leaves "Stay " and "here.". The pasted heading is 17 bytes long, so the bold at
  // 5 to 9 lands at 17 to 21 in the last block.
  EXPECT_EQ(f.texts(), (std::vector<std::string>{"SARA", "Stay now", "INT. ROOF - NIGHThere."}));
  EXPECT_EQ(f.kinds(), (std::vector<K>{K::Character, K::Dialogue, K::SceneHeading}));
  EXPECT_EQ(f.at(1).note, "n");
  EXPECT_TRUE(f.at(1).marks.empty());
  EXPECT_EQ(f.at(2).marks, (Marks{{{17, 21}, kBold}}));  // "here" still bold
  EXPECT_TRUE(f.at(2).note.empty());
  EXPECT_EQ(f.editor.selection, caret(2, 17));
  ASSERT_EQ(f.editor.history.undo.size(), 1u);
  EXPECT_EQ(f.editor.history.undo.back().kind, ChangeKind::Edit);
  f.editor.undo();
  EXPECT_EQ(f.at(1), speech);
}

TEST(Paste, ATrailingLineBreakAtTheEnd) {
  Block b = block(K::Action, "end");
  b.alternates = {Alternate{"fin", {}}};
  Fixture f({b});
  f.editor.set_focus(0, 3, false);
  f.editor.paste("\n");
  EXPECT_EQ(f.texts(), (std::vector<std::string>{"end", ""}));
  EXPECT_EQ(f.kinds(), (std::vector<K>{K::Action, K::Action}));
  EXPECT_EQ(f.at(0).alternates, b.alternates);  // the head's text is unchanged
  EXPECT_EQ(f.editor.selection, caret(1, 0));
}

// The versions stay with the old text, not with the block's place: "end" is now block 1, so they
// go there.
TEST(Paste, ALineBreakAtTheStartMovesTheVersions) {
  Block b = block(K::Dialogue, "end");
  b.alternates = {Alternate{"fin", {}}};
  b.alternate_at = 1;
  Fixture f({b});
  f.editor.paste("new\n");
  EXPECT_EQ(f.texts(), (std::vector<std::string>{"new", "end"}));
  EXPECT_EQ(f.kinds(), (std::vector<K>{K::Dialogue, K::Action}));
  EXPECT_TRUE(f.at(0).alternates.empty());
  EXPECT_EQ(f.at(1).alternates, b.alternates);
  EXPECT_EQ(f.at(1).alternate_at, 1u);
}

TEST(Paste, ReplacesASelectionAcrossBlocks) {
  Fixture f({block(K::Character, "AHMED"), block(K::Dialogue, "middle"), block(K::Action, "tail")});
  // What remains is "AH" before the selection and "il" after it; the pasted lines join these ends,
  // and the middle block goes.
  f.editor.set_selection(0, 2, 2, 2);
  f.editor.paste("x\ny");
  EXPECT_EQ(f.texts(), (std::vector<std::string>{"AHx", "yil"}));
  EXPECT_EQ(f.kinds(), (std::vector<K>{K::Character, K::Action}));
}

TEST(Paste, OneLineIsTyping) {
  Fixture f({block(K::Action, "")});
  f.editor.paste("EXT. FIELD - DAY");
  EXPECT_EQ(f.kinds(), std::vector<K>{K::SceneHeading});
  EXPECT_EQ(f.editor.history.undo.back().kind, ChangeKind::Edit);
  // Typed text holding a line break goes through paste.
  f.editor.insert_text("\nmore");
  EXPECT_EQ(f.texts(), (std::vector<std::string>{"EXT. FIELD - DAY", "more"}));
  EXPECT_EQ(f.editor.history.undo.back().kind, ChangeKind::Edit);
}

}  // namespace
}  // namespace vorlan_editor
