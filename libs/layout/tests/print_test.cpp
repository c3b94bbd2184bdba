/*
 * Checks how print::print turns a typeset Document and its Script into a core::Print, whose pages
 * hold items with lines, marks, alignment and position. Each test builds a small script, typesets
 * it with the shared typesetter, prints it and picks items out by kind to compare them. The cases
 * cover a speech split over two pages, marks cut where lines break, right-to-left text with a
 * title page, and hand-made rows that don't match the document.
 */
#include <vorlan_layout/print.hpp>

#include "page_fixture.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace vorlan_layout::typeset::testing {
namespace {

namespace core = vorlan_core::print;
using vorlan_core::emphasis::Emphasis;
using vorlan_core::emphasis::Mark;
using vorlan_core::lang::ScriptLanguage;
using vorlan_core::script::TitleField;

constexpr float kEps = 1e-3f;
constexpr Emphasis kBold{true, false, false};
constexpr Emphasis kItalic{false, true, false};

// Drops the marks and keeps the text alone, so a comparison through this helper says nothing about
// marks.
std::vector<std::string> texts(const core::Item& item) {
  std::vector<std::string> out;
  for (const auto& line : item.lines) out.push_back(line.text);
  return out;
}

// The items of a page that show block lines, by kind.
std::vector<const core::Item*> of_kind(const core::Page& page, std::uint8_t kind) {
  // The pointers lead into page.items, so the Print has to outlive the result; items keep their
  // order on the page.
  std::vector<const core::Item*> out;
  for (const auto& item : page.items) {
    if (item.kind == kind) out.push_back(&item);
  }
  return out;
}

TEST(Print, PagesAndGeometry) {
  const Script script =
      script_of({action(48), cue("maya"), dialogue(5), block(ElementKind::Action, "")});
  const Document doc = shared_typesetter().typeset(script);
  ASSERT_EQ(text_rows(doc).size(), 2u);
  const core::Print printed = print::print(doc, script);
  EXPECT_EQ(printed.page_width, 612);
  EXPECT_EQ(printed.page_height, 792);
  ASSERT_EQ(printed.pages.size(), doc.pages.size());
  // One item for each row: in this document no row is dropped, merged or split.
  for (std::size_t p = 0; p < doc.pages.size(); ++p)
    EXPECT_EQ(printed.pages[p].items.size(), doc.pages[p].rows.size());

  // The speech broken over the page: each part with its own lines, the
  // second at the top of its first line on the new page.
  const auto first = of_kind(printed.pages[0], core::kind_code(ElementKind::Dialogue));
  const auto second = of_kind(printed.pages[1], core::kind_code(ElementKind::Dialogue));
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(texts(*first[0]), (std::vector<std::string>{"line", "line", "line"}));
  EXPECT_EQ(texts(*second[0]), (std::vector<std::string>{"line", "line"}));
  const PageRow& row = *rows_of(doc.pages[1], RowKind::Line).front();
  EXPECT_NEAR(second[0]->y, line_top(doc, row, 3), kEps);
  // The item holds two lines, yet its height is 12: it is the height of one line, not of the whole
  // part.
  EXPECT_NEAR(second[0]->height, 12, kEps);
  EXPECT_NEAR(second[0]->x, 180, kEps);
  EXPECT_NEAR(second[0]->width, 252, kEps);
  EXPECT_EQ(second[0]->size, 12);
  EXPECT_EQ(second[0]->align, core::kAlignLeft);
  EXPECT_FALSE(second[0]->rtl);

  // The cue as shown, "(MORE)", the repeated cue and the page numbers are
  // of the page's own text; the empty block keeps one empty line.
  const auto cues = of_kind(printed.pages[0], core::kind_code(ElementKind::Character));
  ASSERT_EQ(cues.size(), 1u);
  EXPECT_EQ(texts(*cues[0]), (std::vector<std::string>{"MAYA"}));
  std::vector<std::string> others;
  for (const auto* item : of_kind(printed.pages[1], core::kPageText)) {
    ASSERT_EQ(item->lines.size(), 1u);
    others.push_back(item->lines[0].text);
    if (item->lines[0].text == "2.") {
      EXPECT_EQ(item->align, core::kAlignRight);
    }
  }
  // Exactly two items, looked up with find because their order on the page is not part of the
  // check.
  EXPECT_EQ(others.size(), 2u);
  EXPECT_NE(std::find(others.begin(), others.end(), "MAYA (CONT'D)"), others.end());
  EXPECT_NE(std::find(others.begin(), others.end(), "2."), others.end());
  const auto pages_text = of_kind(printed.pages[0], core::kPageText);
  EXPECT_TRUE(std::any_of(pages_text.begin(), pages_text.end(),
                          [](const auto* item) { return texts(*item)[0] == "(MORE)"; }));
  const auto empty = of_kind(printed.pages[1], core::kind_code(ElementKind::Action));
  ASSERT_EQ(empty.size(), 1u);
  ASSERT_EQ(empty[0]->lines.size(), 1u);
  EXPECT_EQ(empty[0]->lines[0], core::Line{});
}

TEST(Print, MarksAreCutToTheLines) {
  // 58 letters, a space, then a word: the line breaks after the space.
  const std::string text = std::string(58, 'a') + " bbbb";
  Block wrapped = block(ElementKind::Action, text);
  // Ranges are half-open byte offsets into the 63-byte text. The space at byte 58 ends up on
  // neither line, so the lines cover 0 to 58 and 59 to 63. Bold 50 to 59 shrinks to 50 to 58 and
  // doesn't reach the second line; italic 58 to 59 covers the space alone and vanishes; the
  // whole-text italic appears on both lines.
  wrapped.marks = {{{50, 59}, kBold}, {{58, 59}, kItalic}, {{0, text.size()}, kItalic}};
  Block two_lines = block(ElementKind::Action, "first line\nsecond");
  two_lines.marks = {{{0, 17}, kBold}};
  const Script script = script_of({wrapped, two_lines});
  const Document doc = shared_typesetter().typeset(script);
  const core::Print printed = print::print(doc, script);
  const auto items = of_kind(printed.pages[0], core::kind_code(ElementKind::Action));
  ASSERT_EQ(items.size(), 2u);

  ASSERT_EQ(items[0]->lines.size(), 2u);
  EXPECT_EQ(items[0]->lines[0],
            (core::Line{std::string(58, 'a'), {{{50, 58}, kBold}, {{0, 58}, kItalic}}}));
  // Offsets restart with each line: 59 to 63 of the block becomes 0 to 4 here.
  EXPECT_EQ(items[0]->lines[1], (core::Line{"bbbb", {{{0, 4}, kItalic}}}));

  ASSERT_EQ(items[1]->lines.size(), 2u);
  // The newline at byte 10 belongs to neither line, so bold 0 to 17 becomes 0 to 10 here and 11 to
  // 17, counted from the line's start as 0 to 6, on the next.
  EXPECT_EQ(items[1]->lines[0], (core::Line{"first line", {{{0, 10}, kBold}}}));
  EXPECT_EQ(items[1]->lines[1], (core::Line{"second", {{{0, 6}, kBold}}}));
}

TEST(Print, DirectionsAndTitlePage) {
  Script script = script_of(
      {block(ElementKind::Dialogue, "کیا حال ہے؟"), block(ElementKind::Transition, "cut to:")});
  script.title_page.fields.push_back(TitleField::make("Title", "Rain"));
  const Document doc = shared_typesetter().typeset(script);
  const core::Print printed = print::print(doc, script);
  // The title page comes first, so the script's blocks are on pages[1].
  ASSERT_EQ(printed.pages.size(), 2u);

  ASSERT_EQ(printed.pages[0].items.size(), 1u);
  const core::Item& title = printed.pages[0].items[0];
  EXPECT_EQ(title.kind, core::kTitleField);
  EXPECT_EQ(texts(title), (std::vector<std::string>{"Rain"}));
  EXPECT_EQ(title.align, core::kAlignCentre);

  const auto urdu = of_kind(printed.pages[1], core::kind_code(ElementKind::Dialogue));
  ASSERT_EQ(urdu.size(), 1u);
  EXPECT_TRUE(urdu[0]->rtl);
  EXPECT_EQ(urdu[0]->align, core::kAlignRight);  // start of a right-to-left paragraph
  EXPECT_GT(urdu[0]->urdu_size, 0);
  // The Urdu item takes its height from its own shaped line, which is taller than the 12 of the
  // Latin lines.
  const Line& urdu_line = doc.shaped[0]->layout.lines[0];
  EXPECT_NEAR(urdu[0]->height, urdu_line.bottom - urdu_line.top, kEps);
  EXPECT_GT(urdu[0]->height, 12);
  const auto transition = of_kind(printed.pages[1], core::kind_code(ElementKind::Transition));
  ASSERT_EQ(transition.size(), 1u);
  EXPECT_EQ(transition[0]->align, core::kAlignRight);  // end of a left-to-right one
  // Printed lines carry the text as displayed: the block itself says "cut to:".
  EXPECT_EQ(texts(*transition[0]), (std::vector<std::string>{"CUT TO:"}));
}

TEST(Print, RowsOutsideTheirParagraphOrScriptAreLeftOut) {
  const Script script = script_of({block(ElementKind::Action, "one")});
  Document doc = shared_typesetter().typeset(script);
  doc.shaped.push_back(shared_typesetter().shape_sized(
      "free", {}, false, std::numeric_limits<float>::infinity(), 12, Alignment::End));
  // Taken after the push, so it is the index of the paragraph just added, which the header row
  // below refers to.
  const std::uint64_t free = doc.shaped.size() - 1;
  auto& rows = doc.pages[0].rows;
  rows.push_back({RowKind::Line, 5, 0, 0, 1, 108, 100});             // no such block
  rows.push_back({RowKind::Line, 0, 0, 1, 2, 108, 100});             // past the paragraph's lines
  rows.push_back({RowKind::Header, kNoOwner, free, 0, 3, 300, 36});  // lines cut to the paragraph
  const core::Print printed = print::print(doc, script);
  // `rows` refers to the document's own list and counts the three added rows; the two that can't
  // be resolved give no item, while the header stays and comes last.
  ASSERT_EQ(printed.pages[0].items.size(), rows.size() - 2);
  const core::Item& header = printed.pages[0].items.back();
  EXPECT_EQ(header.kind, core::kPageText);
  EXPECT_EQ(texts(header), (std::vector<std::string>{"free"}));
  // Four letters at 7.2 each make 28.8; the infinite width given to the shaping must not reach the
  // item.
  EXPECT_NEAR(header.width, 7.2f * 4, 0.05);  // measured: it was set without a width
}

}  // namespace
}  // namespace vorlan_layout::typeset::testing
