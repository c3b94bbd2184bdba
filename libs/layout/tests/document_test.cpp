/*
 * Typesets small scripts with the shared typesetter and checks the resulting document: page count
 * and size, numbering with and without a title page, and the lookups from blocks to pages. The
 * last test typesets the same script repeatedly and reads the typesetter's counter to see that
 * unchanged blocks are not shaped again.
 */
#include "page_fixture.hpp"

#include <gtest/gtest.h>

namespace vorlan_layout::typeset::testing {
namespace {

using vorlan_core::script::PageLock;
using vorlan_core::script::TitleField;

TEST(Document, PagesOfSmallScripts) {
  Typesetter& typesetter = shared_typesetter();
  {
    const Document doc = typesetter.typeset(Script{});
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.pages[0].number, 1u);
    EXPECT_TRUE(doc.pages[0].numbered);
    EXPECT_TRUE(doc.pages[0].rows.empty());
    EXPECT_FLOAT_EQ(doc.page_width, 612);
    EXPECT_FLOAT_EQ(doc.page_height, 792);
    EXPECT_FLOAT_EQ(doc.header_y, 36);
  }
  {
    Script script = script_of({action(1)});
    script.title_page.fields.push_back(TitleField::make("Title", "Hidden"));
    script.title_page.fields.back().hidden = true;
    script.settings.paper = vorlan_core::script::Paper::A4;
    const Document doc = typesetter.typeset(script);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.pages[0].number, 1u);
    EXPECT_FLOAT_EQ(doc.page_width, 595);
    EXPECT_FLOAT_EQ(doc.page_height, 842);
    // A hidden title field opens no title page but still gets a display map. Offset 2 becomes 5
    // because three bytes stand before the shown text.
    ASSERT_EQ(doc.title_maps.size(), 1u);
    EXPECT_EQ(doc.title_maps[0].to_display(2), 5u);
  }
  {
    // A title page is page 0, numbered 0; the first script page is still 1,
    // and an empty block takes a line of its own.
    Script script = script_of({block(ElementKind::Action, ""), action(1)});
    script.title_page.fields.push_back(TitleField::make("Title", "Rain"));
    const Document doc = typesetter.typeset(script);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(doc.pages[0].number, 0u);
    EXPECT_FALSE(doc.pages[0].numbered);
    EXPECT_EQ(doc.pages[1].number, 1u);
    EXPECT_EQ(text_rows(doc)[1], "L0:0-1 L1:0-1");
    const auto lines = rows_of(doc.pages[1], RowKind::Line);
    // The page's text starts at 72, the empty block takes one line of 12 and a gap of 12 follows
    // it.
    EXPECT_FLOAT_EQ(line_top(doc, *lines[1], 0), 72 + 12 + 12);
    EXPECT_EQ(doc.first_pages, (std::vector<std::uint64_t>{1, 1}));
    EXPECT_EQ(doc.display_maps.size(), 2u);
    EXPECT_EQ(doc.shaped[1]->text.substr(kMarkBytes), "line");
  }
}

TEST(Document, Queries) {
  Script script = script_of({block(ElementKind::SceneHeading, "INT. HOUSE - DAY"), action(60),
                             block(ElementKind::SceneHeading, "EXT. ROAD - NIGHT"), action(1)});
  script.blocks[2].page_break_before = true;
  Document doc = shared_typesetter().typeset(script);
  ASSERT_EQ(doc.pages.size(), 3u);
  // Here a page is a zero-based index into pages, while printed_page_of_block gives the text in
  // print: the page at index 2 prints as "3". Blocks run from 0 to 3, so 4 and 9 have no page.
  EXPECT_EQ(doc.first_page_of(1), 0u);
  EXPECT_EQ(doc.first_page_of(2), 2u);
  EXPECT_EQ(doc.first_page_of(4), std::nullopt);
  EXPECT_EQ(doc.printed_page_of_block(3), "3");
  EXPECT_EQ(doc.printed_page_of_block(9), std::nullopt);
  // Page 2 begins inside the action, page 3 with a heading.
  const auto anchors = doc.page_anchors();
  // Each anchor pairs the block that a page opens with and a lock holding the page's label. The
  // lock's flag is true where the page opens partway through that block.
  ASSERT_EQ(anchors.size(), 3u);
  EXPECT_EQ(anchors[0], (std::pair<std::uint64_t, PageLock>{0, {"1", false}}));
  EXPECT_EQ(anchors[1], (std::pair<std::uint64_t, PageLock>{1, {"2", true}}));
  EXPECT_EQ(anchors[2], (std::pair<std::uint64_t, PageLock>{2, {"3", false}}));

  // kNoPage marks a block without a page and has to come out as nullopt, not as an index.
  doc.first_pages[3] = kNoPage;
  EXPECT_EQ(doc.first_page_of(3), std::nullopt);
  // A label takes the place of the number in print; a page without one falls back to its number.
  doc.pages[1].label = "12A";
  EXPECT_EQ(doc.pages[1].printed(), "12A");
  EXPECT_EQ(doc.pages[2].printed(), "3");
}

TEST(Document, RetypesetShapesOnlyWhatChanged) {
  Typesetter& typesetter = shared_typesetter();
  Script script = script_of(
      {block(ElementKind::SceneHeading, "INT. HOUSE - DAY"), action(70), cue("MAYA"), dialogue(3)});
  script.settings.revision = 2;
  script.blocks[1].revision = 2;
  typesetter.typeset(script);
  // The counter keeps growing over the life of the shared typesetter, so only the difference from
  // this value says anything about the later passes.
  const std::uint64_t shaped = typesetter.shaped_count;
  const Document again = typesetter.typeset(script);
  EXPECT_EQ(typesetter.shaped_count, shaped);
  // The cache holds what the pass used, no more.
  EXPECT_LE(typesetter.cache.size(), again.shaped.size());

  script.blocks[3].text = "Changed.";
  typesetter.typeset(script);
  EXPECT_EQ(typesetter.shaped_count, shaped + 1);
}

}  // namespace
}  // namespace vorlan_layout::typeset::testing
