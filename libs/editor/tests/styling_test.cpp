/*
 * Exercises emphasis toggles and queries over a selection and at a bare caret. The tests build
 * blocks with known marks, drive the editor through a Fixture, then compare marks, selection and
 * undo history. A mark pairs a half-open byte range with an Emphasis, so {2, 6} covers the four
 * letters of "bold" in "a bold move".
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
using vorlan_core::emphasis::kUnderline;
using vorlan_core::emphasis::Marks;
using K = ElementKind;

TEST(Emphasis, ToggleOverASelection) {
  Block b = block(K::Action, "a bold move");
  b.marks = {{{2, 6}, kBold}};
  Fixture f({b});
  // Only [2, 6) starts out bold, so the first toggle fills the mixed selection; the second finds
  // it wholly bold and clears it.
  f.editor.set_selection(0, 0, 0, 6);
  f.editor.toggle_emphasis(kBold);
  EXPECT_EQ(f.at(0).marks, (Marks{{{0, 6}, kBold}}));
  EXPECT_EQ(f.editor.selection, sel(0, 0, 0, 6));
  f.editor.toggle_emphasis(kBold);
  EXPECT_TRUE(f.at(0).marks.empty());
  EXPECT_EQ(f.editor.history.undo.back().kind, ChangeKind::Edit);
}

TEST(Emphasis, ToggleAcrossBlocksIsOneStep) {
  Fixture f({block(K::Action, "one"), block(K::Action, "two"), block(K::Action, "three")});
  // The first position lies after the second, so the selection runs backwards, and both toggle and
  // redo must keep that direction.
  f.editor.set_selection(2, 2, 0, 1);
  f.editor.toggle_emphasis(kItalic);
  EXPECT_EQ(f.at(0).marks, (Marks{{{1, 3}, kItalic}}));
  EXPECT_EQ(f.at(1).marks, (Marks{{{0, 3}, kItalic}}));
  EXPECT_EQ(f.at(2).marks, (Marks{{{0, 2}, kItalic}}));
  EXPECT_EQ(f.editor.selection, sel(2, 2, 0, 1));
  ASSERT_EQ(f.editor.history.undo.size(), 1u);
  f.editor.undo();
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(f.at(i).marks.empty());
  // Redo selects the styled text again.
  f.editor.redo();
  EXPECT_EQ(f.editor.selection, sel(2, 2, 0, 1));
}

TEST(Emphasis, AnEmptyEndPieceStillPassesThroughReplace) {
  Block last = block(K::Action, "kept");
  last.marks = {{{0, 4}, kUnderline}};
  Fixture f({block(K::Action, "one"), last});
  // Ending at offset 0 leaves an empty piece in the second block: its marks stay as they were, yet
  // the undo entry counts both blocks.
  f.editor.set_selection(0, 0, 1, 0);
  f.editor.toggle_emphasis(kBold);
  EXPECT_EQ(f.at(0).marks, (Marks{{{0, 3}, kBold}}));
  EXPECT_EQ(f.at(1).marks, last.marks);
  EXPECT_EQ(f.editor.history.undo.back().count, 2u);
}

TEST(Emphasis, AtTheCaret) {
  Block b = block(K::Action, "bold plain");
  b.marks = {{{0, 4}, kBold}};
  Fixture f({b, block(K::Action, "")});
  f.editor.set_focus(0, 4, false);
  EXPECT_EQ(f.editor.emphasis_at_caret(), kBold);
  f.editor.toggle_emphasis(kBold);
  // An engaged but empty style differs from none: it makes "er" plain, where the bold before the
  // caret would otherwise spread.
  EXPECT_EQ(f.editor.typing_style, Emphasis{});
  EXPECT_TRUE(f.editor.history.undo.empty());
  f.editor.insert_text("er");
  EXPECT_EQ(f.at(0).text, "bolder plain");
  EXPECT_EQ(f.at(0).marks, (Marks{{{0, 4}, kBold}}));
  f.editor.set_focus(0, 1, false);
  EXPECT_FALSE(f.editor.typing_style);

  f.editor.set_focus(1, 0, false);
  EXPECT_EQ(f.editor.emphasis_at_caret(), Emphasis{});  // empty text
}

TEST(Emphasis, AtTheStartOfABlock) {
  Block b = block(K::Action, "under");
  b.marks = {{{0, 1}, kUnderline}};
  Fixture f({b});
  // With no text before offset 0, the style comes from the first letter.
  EXPECT_EQ(f.editor.emphasis_at_caret(), kUnderline);
  EXPECT_EQ(f.editor.styles_on(), kUnderline);
}

TEST(Emphasis, StylesOnASelection) {
  Block b = block(K::Action, "all bold");
  b.marks = {{{0, 8}, kBold}, {{0, 3}, kItalic}};
  Fixture f({b});
  f.editor.set_selection(0, 0, 0, 8);
  EXPECT_EQ(f.editor.styles_on(), kBold);
}

}  // namespace
}  // namespace vorlan_editor
