// Presses, clicks and drags on the pages in page points: the caret and selection in English and
// Urdu lines, word and block selection, Shift-click, drags, and the title page.
#include <gtest/gtest.h>

#include "editing/keyboard.hpp"
#include "page_input_support.hpp"

namespace vorlan {
namespace {

using K = vorlan_core::element::ElementKind;
using vorlan_core::script::Block;
using vorlan_core::script::Script;
using vorlan_editor::Position;

// Words start at 0, 4, 10, 16 and 20; the tests below use these offsets as plain numbers.
constexpr std::string_view kEnglish = "The quick brown fox jumps";
// Offsets are in bytes, two to a letter: the words start at 0, 9 and 18, and the text ends at 26.
constexpr std::string_view kUrdu = "سلام دنیا والو";

// Block 1 is the English line and block 2 the Urdu one. The title fields give the script a title
// page, so the blocks are not on page 0.
Script pointer_script() {
  Script s;
  s.settings.language = vorlan_core::lang::ScriptLanguage::Bilingual;
  s.title_page.fields.push_back(vorlan_core::script::TitleField::make("Title", "Rain Song"));
  s.title_page.fields.push_back(vorlan_core::script::TitleField::make("Author", "Maya Noor"));
  s.blocks.push_back(Block::make(K::SceneHeading, "INT. ROOM - DAY"));
  s.blocks.push_back(Block::make(K::Action, std::string(kEnglish)));
  s.blocks.push_back(Block::make(K::Action, std::string(kUrdu)));
  return s;
}

class PagePointer : public ::testing::Test {
 protected:
  void SetUp() override {
    booted = test::boot_app();
    test::install(app(), pointer_script());
    ASSERT_FALSE(app().document.pages.front().numbered) << "a title page comes first";
  }
  App& app() { return booted->app; }
  // The middle of the caret box of a position, as a page point.
  PagePoint at(std::size_t block, std::size_t offset, float dx = 0) {
    // The point comes from the document's own caret box, so a press there checks that finding an
    // offset from a point undoes finding a point from an offset.
    const auto caret = app().document.caret(block, offset);
    EXPECT_TRUE(caret);
    return {{caret->x + dx, (caret->top + caret->bottom) / 2}, caret->page};
  }
  std::unique_ptr<test::Booted> booted;
};

TEST_F(PagePointer, PressPlacesTheCaretOnEnglishAndUrduLines) {
  const std::size_t dunya = kUrdu.find("دنیا");
  // The starts of two English words, then an Urdu word inside its line and the line's very start,
  // which lies at its right end.
  const std::pair<std::size_t, std::size_t> places[] = {{1, 4}, {1, 10}, {2, dunya}, {2, 0}};
  for (const auto& [block, offset] : places) {
    (void)app().update(Message::page_press(at(block, offset)));
    EXPECT_EQ(app().editor.selection, vorlan_editor::Selection::caret({block, offset}))
        << block << ":" << offset;
  }
}

TEST_F(PagePointer, DoubleAndTripleClickSelectWordAndBlock) {
  (void)app().update(Message::page_double_click(at(1, 6)));
  // Offset 6 is inside "quick", which runs from 4 to 9; the space after it stays out of the
  // selection.
  EXPECT_EQ(app().editor.selection.start(), (Position{1, 4}));
  EXPECT_EQ(app().editor.selection.end(), (Position{1, 9}));
  (void)app().update(Message::page_triple_click(at(2, 3)));
  EXPECT_EQ(app().editor.selection.start(), (Position{2, 0}));
  EXPECT_EQ(app().editor.selection.end(), (Position{2, kUrdu.size()}));
}

TEST_F(PagePointer, ShiftClickExtendsFromTheAnchor) {
  (void)app().update(Message::page_press(at(1, 4)));
  (void)app().update(Message::modifiers_changed(editing::kShift));
  (void)app().update(Message::page_press(at(1, 16)));
  // The press message carries no modifiers: Shift is known only from the message sent before it.
  // The anchor stays where the first press put it and only the focus moves.
  EXPECT_EQ(app().editor.selection.anchor, (Position{1, 4}));
  EXPECT_EQ(app().editor.selection.focus, (Position{1, 16}));
}

TEST_F(PagePointer, ADragSelectsOnceItMovesFarEnough) {
  // Pixels per page point. The drag threshold is measured in pixels but messages carry page
  // points, so 3 / s moves the pointer 3 pixels at whatever zoom is set.
  const float s = editing::page_geometry(app()).scale;
  const auto press = at(1, 4);
  (void)app().update(Message::page_press(press));
  auto nudged = press;
  nudged.point.x += 3 / s;
  (void)app().update(Message::page_drag(nudged));
  EXPECT_TRUE(app().editor.selection.is_collapsed()) << "3 pixels is not a drag";
  (void)app().update(Message::page_drag(at(1, 16)));
  // The selection is anchored at the press, not at the point where the movement became large
  // enough.
  EXPECT_EQ(app().editor.selection.anchor, (Position{1, 4}));
  EXPECT_EQ(app().editor.selection.focus, (Position{1, 16}));
  (void)app().update(Message::drag_release());
  (void)app().update(Message::page_drag(at(1, 20)));
  EXPECT_EQ(app().editor.selection.focus, (Position{1, 16})) << "no drag after the release";
}

TEST_F(PagePointer, ADragNearTheBottomEdgeScrolls) {
  // Fixes where the bottom edge is, so that the scroll set below puts the pointer at 590 of 600
  // pixels.
  app().viewport_height = 600;
  const auto press = at(1, 4);
  (void)app().update(Message::page_press(press));
  auto point = at(1, 16);
  // Taken before the scroll is changed, as the new scroll is computed from it.
  const auto g = editing::page_geometry(app());
  app().scroll_y = g.y_of(point.page, point.point.y) - 590;  // 10 px above the bottom
  const float before = app().scroll_y;
  const Task task = app().update(Message::page_drag(point));
  EXPECT_NEAR(app().scroll_y, before + 26, 0.01);
  // Changing scroll_y is not enough: the update must also return a Widget task, which find_task
  // finds alone or inside a batch.
  EXPECT_TRUE(test::find_task<Task::Widget>(task));
}

TEST_F(PagePointer, ThePressOnTheTitlePageEditsTheField) {
  // Field 0 is "Rain Song", and offset 4 is the end of "Rain".
  const auto caret = app().document.title_caret(0, 4);
  ASSERT_TRUE(caret);
  const PagePoint on_title{{caret->x, (caret->top + caret->bottom) / 2}, caret->page};
  // Put there only so that the press has a list to close.
  app().completion = vorlan_editor::complete::Completion{{"X"}, 0, {0, 0}};
  (void)app().update(Message::page_press(on_title));
  ASSERT_TRUE(app().title_edit);
  EXPECT_EQ(app().title_edit->field, 0u);
  EXPECT_EQ(app().title_edit->cursor, 4u);
  EXPECT_FALSE(app().completion) << "a press closes the completion list";
  // A double click inside a word selects it; a press on the script ends title editing.
  const auto inside = *app().document.title_caret(0, 2);
  (void)app().update(
      Message::page_double_click({{inside.x, (inside.top + inside.bottom) / 2}, inside.page}));
  // Offset 2 is inside "Rain", so the selection runs from 0 to 4 within the field; the script's
  // own selection is not what is tested here.
  EXPECT_EQ(app().title_edit->anchor, 0u);
  EXPECT_EQ(app().title_edit->cursor, 4u);
  (void)app().update(Message::page_press(at(1, 4)));
  EXPECT_FALSE(app().title_edit);
  EXPECT_EQ(app().editor.selection, vorlan_editor::Selection::caret({1, 4}));
}

// An English action that Pango breaks after "PK." at the action's width, before the digits: a
// press on each letter as drawn puts the caret before that letter, a letter typed there goes
// there, and a double click on a word selects the word drawn under it.
TEST(PagePointerLetters, APressOnEachDrawnLetterPutsTheCaretBeforeIt) {
  constexpr std::string_view kAction =
      "Maya stares at the departure board: her flight number is PK.302 to Lahore, delayed "
      "again. She sits.";
  auto booted = test::boot_app();
  App& app = booted->app;
  Script s;
  s.blocks.push_back(Block::make(K::SceneHeading, "INT. AIRPORT - NIGHT"));
  s.blocks.push_back(Block::make(K::Action, std::string(kAction)));
  // Passes a copy, since s is installed again further down: the points collected below fit only
  // the unedited text.
  test::install(app, s);

  struct Letter {
    std::size_t offset;
    PagePoint point;
  };
  // In drawing order, which for this left-to-right text is also text order, so letters[i] can be
  // picked by index below.
  std::vector<Letter> letters;
  std::size_t lines = 0;
  for (std::size_t p = 0; p < app.document.pages.size(); ++p) {
    for (const auto& row : app.document.pages[p].rows) {
      if (row.kind != vorlan_layout::typeset::RowKind::Line || row.owner != 1) continue;
      const auto& shaped = *app.document.shaped[row.shaped];
      // The shaped text begins with kMarkBytes bytes that the block does not have; they are taken
      // off each glyph's cluster to get an offset in the block.
      ASSERT_EQ(shaped.text.substr(vorlan_layout::typeset::kMarkBytes), kAction);
      // The layout holds the lines of the whole block, while a row shows only its own range of
      // them.
      for (auto i = row.line_start; i < row.line_end; ++i) {
        const auto& line = shaped.layout.lines[i];
        ++lines;
        // Each point lies a quarter of the way into its glyph, nearer the left edge than the
        // right, so the caret belongs before the letter and not after it.
        for (const auto& run : line.runs)
          for (const auto& glyph : run.glyphs)
            letters.push_back(
                {glyph.cluster - vorlan_layout::typeset::kMarkBytes,
                 {{row.x + glyph.x + glyph.advance / 4, row.y + (line.top + line.bottom) / 2}, p}});
      }
    }
  }
  ASSERT_GE(lines, 2u);
  // The first line ends with "PK.": the break this paragraph is about.
  ASSERT_EQ(kAction.substr(letters[59].offset - 2, 3), "PK.");
  // No space is dropped at this break, so the index still equals the offset: the period is 59 and
  // the 3 is 60.
  ASSERT_EQ(letters[60].offset, kAction.find("302"));
  // Each line break drops one space except the one after "PK.", hence the + 1. The text has 99
  // bytes, so two lines give 99 - 1 + 1 = 99 letters.
  ASSERT_EQ(letters.size(), kAction.size() - (lines - 1) + 1);  // the spaces lines end at aside

  std::size_t wrong = 0;
  for (const Letter& letter : letters) {
    (void)app.update(Message::page_press(letter.point));
    // Adds 1 for a misplaced caret, so the test reports one total and not a failure per letter.
    wrong += app.editor.selection != vorlan_editor::Selection::caret({1, letter.offset});
  }
  EXPECT_EQ(wrong, 0u) << "of " << letters.size() << " presses";

  // Typed where it was pressed.
  const Letter& three = letters[60];
  (void)app.update(Message::page_press(three.point));
  test::type(app, "#");
  // The slice starts three bytes before the insertion, at 57, and its seven bytes show both sides
  // of the "#".
  EXPECT_EQ(app.editor.script.blocks[1].text.substr(three.offset - 3, 7), "PK.#302");

  // A double click on "K" selects "PK", and on "3" selects "302".
  test::install(app, s);
  (void)app.update(Message::page_double_click(letters[58].point));
  EXPECT_EQ(app.editor.selection.start(), (Position{1, kAction.find("PK")}));
  // Letter 58 is the K; the word runs from 57 to 59 and stops before the period.
  EXPECT_EQ(app.editor.selection.end(), (Position{1, kAction.find("PK") + 2}));
  (void)app.update(Message::page_double_click(three.point));
  EXPECT_EQ(app.editor.selection.start(), (Position{1, three.offset}));
  // The digits from 60 to 63 are a word of their own, although no space parts them from "PK.".
  EXPECT_EQ(app.editor.selection.end(), (Position{1, three.offset + 3}));
}

}  // namespace
}  // namespace vorlan
