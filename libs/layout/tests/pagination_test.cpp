/*
 * Typesets small scripts in memory and checks the pages they give: where pages break, which marker
 * texts a split speech gets, and where columns, revision marks and right-to-left blocks stand.
 * Page breaks are compared as the strings that text_rows makes; positions are compared as points
 * on the page. Most tests run the whole pass through the one shared typesetter, each with a script
 * of its own. The block style test asks for styles directly, and the last test fills a Pager by
 * hand to compare the speech measures with a slower count.
 */
#include "../src/typeset_detail.hpp"
#include "page_fixture.hpp"

#include <vorlan_layout/block_style.hpp>

#include <gtest/gtest.h>

namespace vorlan_layout::typeset::testing {
namespace {

// A page of Letter holds 54 lines of 12 points between its margins. After a
// first action block of m lines, a block with one line of space before it
// has 53 - m lines of room.
Block filler(std::size_t room) {
  // The room is unsigned and must not exceed 53, or the subtraction wraps. For example, filler(3)
  // is 50 lines; with the blank line that makes 51, which leaves 3 of the 54.
  return action(53 - room);
}

struct Case {
  std::string_view name;
  std::vector<Block> blocks;
  std::vector<std::string> pages;
};

// Sixty-two characters: the last two hang past the action's sixty.
constexpr std::string_view kDashed =
    "As he leaves, Will mutters in perfect unison with his father--";
// The same length as kDashed, so the ending alone decides between one line and two. Sixty
// characters fill the action's width because 432 points hold 60 of 7.2.
constexpr std::string_view kUndashed =
    "As he leaves, Will mutters in perfect unison with his fatherly";

// The line counts are chosen so that one line more or less would change the result. For the five
// dialogue lines, 48 of action, a blank and the cue make 50, so three lines and (MORE) fill the
// 54. With 49 lines of action and a parenthetical after the cue, 52 are used, which leaves one
// dialogue line and (MORE). On an empty page the cue, 52 lines and (MORE) make 54.
std::vector<Case> cases() {
  return {
      {"a line ending in a dash past the width is one line, in the page's last row",
       {filler(1), block(ElementKind::Action, std::string(kDashed))},
       {"L0:0-52 L1:0-1"}},
      {"the same line ending in letters takes two lines, and moves whole",
       {filler(1), block(ElementKind::Action, std::string(kUndashed))},
       {"L0:0-52", "L1:0-2"}},
      {"4-line action with room for 3: two lines on each page",
       {filler(3), action(4)},
       {"L0:0-50 L1:0-2", "L1:2-4"}},
      {"4-line action with room for 1 moves whole", {filler(1), action(4)}, {"L0:0-52", "L1:0-4"}},
      {"3-line action with room for 2 moves whole", {filler(2), action(3)}, {"L0:0-51", "L1:0-3"}},
      {"a block taller than an empty page is cut where the page ends",
       {action(60)},
       {"L0:0-54", "L0:54-60"}},
      {"a heading keeps with the first two lines of its action",
       {action(49), block(ElementKind::SceneHeading, "INT. HOUSE - DAY"), action(4)},
       {"L0:0-49", "L1:0-1 L2:0-4"}},
      {"5 dialogue lines with room for 3: three stay, (MORE), the cue again and 2",
       {action(48), cue("MAYA"), dialogue(5)},
       {"L0:0-48 L1:0-1 L2:0-3 M1", "C1 L2:3-5"}},
      {"no split right after a parenthetical: the split after the next line is taken",
       {action(49), cue("MAYA"), paren(), dialogue(5)},
       {"L0:0-49 L1:0-1 L2:0-1 L3:0-1 M1", "C1 L3:1-5"}},
      {"a split refused after a parenthetical moves the whole speech",
       {action(49), cue("MAYA"), dialogue(1), paren(), dialogue(3)},
       {"L0:0-49", "L1:0-1 L2:0-1 L3:0-1 L4:0-3"}},
      {"a speech of three lines is not split on a page with room for the cue and two",
       {action(50), cue("MAYA"), dialogue(3)},
       {"L0:0-50", "L1:0-1 L2:0-3"}},
      {"on an empty page a speech is split where the page ends",
       {cue("MAYA"), dialogue(60)},
       {"L0:0-1 L1:0-52 M0", "C0 L1:52-60"}},
      {"a lone last line on an empty page is finished there, with no (MORE)",
       {block(ElementKind::Character, lines(54, "MAYA")), dialogue(1)},
       {"L0:0-54 L1:0-1"}},
      {"a dual pair taller than the room left moves whole",
       {filler(2), cue("MAYA"), dialogue(2),
        [] {
          Block b = cue("DANIEL");
          // The flag on the second cue pairs its speech with the one before. The left column needs
          // three lines and the right only two, so with room for two it is the taller column that
          // moves the pair.
          b.dual = true;
          return b;
        }(),
        dialogue(1)},
       {"L0:0-51", "L1:0-1 L2:0-2 L3:0-1 L4:0-1"}},
      {"a transition keeps the speech before it company",
       {action(50), cue("MAYA"), dialogue(1), block(ElementKind::Transition, "CUT TO:")},
       {"L0:0-50", "L1:0-1 L2:0-1 L3:0-1"}},
      {"a page break before a block opens a page",
       {action(1),
        [] {
          Block b = action(1);
          // One line is on the page so far, so the block would fit there easily; only the flag can
          // cause the break. The same holds for the lock case below.
          b.page_break_before = true;
          return b;
        }()},
       {"L0:0-1", "L1:0-1"}},
      {"a commercial break starts the next unit on a new page",
       {action(1), block(ElementKind::Centered, "[COMMERCIAL BREAK]"), action(1)},
       {"L0:0-1 L1:0-1", "L2:0-1"}},
      {"a lock that does not continue starts a page",
       {action(1),
        [] {
          Block b = action(1);
          b.page_lock = vorlan_core::script::PageLock{"7", false};
          return b;
        }()},
       {"L0:0-1", "L1:0-1"}},
  };
}

// The whole list is compared, so a page too many fails as well, even one without text rows:
// text_rows gives it an empty string.
TEST(Pagination, WhereThePagesBreak) {
  Typesetter& typesetter = shared_typesetter();
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Document doc = typesetter.typeset(script_of(c.blocks));
    EXPECT_EQ(text_rows(doc), c.pages);
  }
}

TEST(Pagination, ScenePerPage) {
  Script script = script_of({block(ElementKind::SceneHeading, "INT. A - DAY"), action(1),
                             block(ElementKind::SceneHeading, "INT. B - DAY"), action(1)});
  // Both scenes together would fit on one page, so the setting alone separates them.
  script.settings.scene_per_page = true;
  const Document doc = shared_typesetter().typeset(script);
  // The first heading stands at the top of a page still empty: no page before it.
  EXPECT_EQ(text_rows(doc), (std::vector<std::string>{"L0:0-1 L1:0-1", "L2:0-1 L3:0-1"}));
}

TEST(Pagination, MoreAndContinuedTexts) {
  Typesetter& typesetter = shared_typesetter();
  {
    // The cue is stored in small letters, while its repetition below is expected in capitals: the
    // repeated cue is made from the shown text, with the continued word added.
    const Document doc = typesetter.typeset(script_of({action(48), cue("maya"), dialogue(5)}));
    ASSERT_EQ(doc.pages.size(), 2u);
    const auto more = rows_of(doc.pages[0], RowKind::More);
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(text_of(doc, *more[0]), "(MORE)");
    EXPECT_FLOAT_EQ(more[0]->x, 266.4f);
    // Under the third line of the speech.
    const auto lines = rows_of(doc.pages[0], RowKind::Line);
    EXPECT_FLOAT_EQ(line_top(doc, *more[0], 0), line_top(doc, *lines.back(), 2) + 12);
    const auto repeated = rows_of(doc.pages[1], RowKind::Cue);
    ASSERT_EQ(repeated.size(), 1u);
    EXPECT_EQ(text_of(doc, *repeated[0]), "MAYA (CONT'D)");
    // No space before it: it stands at the top margin.
    EXPECT_FLOAT_EQ(line_top(doc, *repeated[0], 0), 72);
  }
  {
    // The second BOB gets the continued word on its own; repeated after the
    // break it does not get it twice.
    const Document doc = typesetter.typeset(
        script_of({cue("BOB"), dialogue(1), action(45), cue("BOB"), dialogue(5)}));
    // The lines up to the second cue come to 1 + 1 + 1 + 45 + 1 + 1 = 50, so this speech also
    // splits after three lines.
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(doc.shaped[3]->text.substr(kMarkBytes), "BOB (CONT'D)");
    const auto repeated = rows_of(doc.pages[1], RowKind::Cue);
    ASSERT_EQ(repeated.size(), 1u);
    EXPECT_EQ(text_of(doc, *repeated[0]), "BOB (CONT'D)");
  }
  {
    // The writer's own words for the two markers.
    Script script = script_of({action(48), cue("MAYA"), dialogue(5)});
    // The words bring their own parentheses, and the pages show them exactly as set here.
    script.vocabulary.set(false, vorlan_core::lang::Keyword::More, "(MORE TO COME)");
    script.vocabulary.set(false, vorlan_core::lang::Keyword::Continued, "(CONT)");
    const Document doc = typesetter.typeset(script);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(text_of(doc, *rows_of(doc.pages[0], RowKind::More).at(0)), "(MORE TO COME)");
    EXPECT_EQ(text_of(doc, *rows_of(doc.pages[1], RowKind::Cue).at(0)), "MAYA (CONT)");
  }
}

TEST(Pagination, DualColumns) {
  for (const auto paper : {vorlan_core::script::Paper::UsLetter, vorlan_core::script::Paper::A4}) {
    SCOPED_TRACE(static_cast<int>(paper));
    // Only the second speech carries the flag; the one before it becomes the left column. ZARA's
    // cue has no flag and so returns to full width.
    Block right_cue = cue("DANIEL");
    right_cue.dual = true;
    Script script = script_of({action(1), cue("MAYA"), paren(), dialogue(3), right_cue, dialogue(1),
                               cue("ZARA"), dialogue(1)});
    script.settings.paper = paper;
    const Document doc = shared_typesetter().typeset(script);
    ASSERT_EQ(doc.pages.size(), 1u);
    const auto lines = rows_of(doc.pages[0], RowKind::Line);
    ASSERT_EQ(lines.size(), 8u);
    // Tops follow from lines of 12 points: the action ends at 84, and a blank line puts both cues
    // at 96. The left column ends at 120 + 3 * 12 = 156, and another blank puts the third speech
    // at 168. The x values hold for both papers, as they are measured from the left edge.
    struct Expected {
      float x;
      float top;
    };
    // Both columns start one line below the action; the third speech is full width
    // below the taller (left) column.
    const Expected expected[] = {{108, 72}, {172.8f, 96},  {136.8f, 108}, {108, 120},
                                 {396, 96}, {331.2f, 108}, {266.4f, 168}, {180, 180}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(i);
      // Rows come in block order: the whole left column, then the right, then the full-width
      // speech.
      EXPECT_EQ(lines[i]->owner, i);
      EXPECT_NEAR(lines[i]->x, expected[i].x, 1e-3);
      EXPECT_NEAR(line_top(doc, *lines[i], 0), expected[i].top, 1e-3);
    }
    // Dual blocks are shaped in their column's width, start-aligned.
    EXPECT_FLOAT_EQ(doc.shaped[1]->width, 144);
    EXPECT_FLOAT_EQ(doc.shaped[3]->width, 208.8f);
    EXPECT_EQ(doc.shaped[4]->align, Alignment::Start);
  }
}

TEST(Pagination, BlockStyle) {
  struct Row {
    ElementKind kind;
    Side side;
    BlockStyle style;
  };
  // A style reads x, width, space before in lines, alignment. The right column ends at 331.2 +
  // 208.8 = 540, the same edge as full-width text at 108 + 432. A transition is end-aligned only
  // at full width; in a column it starts at the column's left edge.
  const Row rows[] = {
      {ElementKind::Transition, Side::Full, {108, 432, 1, Alignment::End}},
      {ElementKind::SceneHeading, Side::Full, {108, 432, 2, Alignment::Start}},
      {ElementKind::Centered, Side::Full, {108, 432, 1, Alignment::Center}},
      {ElementKind::Transition, Side::Right, {331.2f, 208.8f, 1, Alignment::Start}},
      {ElementKind::Parenthetical, Side::Left, {136.8f, 158.4f, 0, Alignment::Start}},
      {ElementKind::Character, Side::Right, {396, 144, 1, Alignment::Start}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.kind));
    const BlockStyle got = block_style(row.kind, row.side);
    EXPECT_NEAR(got.x, row.style.x, 1e-3);
    EXPECT_NEAR(got.width, row.style.width, 1e-3);
    EXPECT_EQ(got.space_before, row.style.space_before);
    EXPECT_EQ(got.align, row.style.align);
  }
}

TEST(Pagination, RevisionMarks) {
  Block revised = dialogue(2);
  revised.revision = 1;
  Block urdu = block(ElementKind::Dialogue, "کیا حال ہے؟");
  urdu.revision = 2;
  Block blank = block(ElementKind::Action, "  ");
  blank.revision = 1;
  Block revised_cue = cue("MAYA");
  revised_cue.revision = 1;
  // The 36 action lines bring the last speech to the foot of the page, so that it splits and its
  // revised cue is repeated on the second page.
  Script script = script_of(
      {cue("MAYA"), revised, cue("ZARA"), urdu, blank, action(36), revised_cue, dialogue(8)});
  const Document doc = shared_typesetter().typeset(script);
  ASSERT_EQ(doc.pages.size(), 2u);
  const auto marks = rows_of(doc.pages[0], RowKind::RevisionMark);
  // Two for the two lines of the dialogue, one for the Urdu line, one for the
  // cue on the first page; none for the blank block.
  ASSERT_EQ(marks.size(), 4u);
  // Blocks 0 to 3 have one Line row each, so lines[1] is the revised dialogue and lines[3] the
  // Urdu one.
  const auto lines = rows_of(doc.pages[0], RowKind::Line);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(marks[i]->owner, 1u);
    EXPECT_FLOAT_EQ(marks[i]->x, 612 - 39.6f);
    EXPECT_EQ(text_of(doc, *marks[i]), "*");
    EXPECT_NEAR(line_baseline(doc, *marks[i], 0), line_baseline(doc, *lines[1], i), 1e-3);
  }
  EXPECT_EQ(marks[2]->owner, 3u);
  // A right-to-left line has its mark in the left margin, the side where its text ends.
  EXPECT_FLOAT_EQ(marks[2]->x, 18);
  EXPECT_NEAR(line_baseline(doc, *marks[2], 0), line_baseline(doc, *lines[3], 0), 1e-3);
  EXPECT_EQ(marks[3]->owner, 6u);
  // The repeated cue carries none.
  EXPECT_EQ(rows_of(doc.pages[1], RowKind::Cue).size(), 1u);
  EXPECT_TRUE(rows_of(doc.pages[1], RowKind::RevisionMark).empty());
  // Every mark shares one "*" paragraph.
  EXPECT_EQ(marks[0]->shaped, marks[3]->shaped);
}

TEST(Pagination, RightToLeftBlocksAreMirrored) {
  const Document doc = shared_typesetter().typeset(
      script_of({block(ElementKind::SceneHeading, "اندرونی۔ گھر - رات"), cue("احمد"),
                 block(ElementKind::Dialogue, "کیا حال ہے؟")}));
  const auto lines = rows_of(doc.pages[0], RowKind::Line);
  ASSERT_EQ(lines.size(), 3u);
  // A mirrored x is the page width less the usual x and the block's width: the heading goes from
  // 108 to 612 - 108 - 432 = 72. The script's language is not set here, so the direction comes
  // from the text of the blocks.
  EXPECT_NEAR(lines[0]->x, 612 - 108 - 432, 1e-3);
  EXPECT_NEAR(lines[1]->x, 612 - 266.4f - 237.6f, 1e-3);
  EXPECT_NEAR(lines[2]->x, 612 - 180 - 252, 1e-3);
  // An Urdu heading and cue are bold over their whole shown text.
  for (const std::size_t b : {0u, 1u}) {
    const auto& marks = doc.shaped[b]->marks;
    ASSERT_FALSE(marks.empty());
    EXPECT_TRUE(marks.back().emphasis.bold);
    // Mark ranges count from after the direction mark, while the paragraph's text includes it;
    // hence the subtraction.
    EXPECT_EQ(marks.back().range.end, doc.shaped[b]->text.size() - kMarkBytes);
  }
  EXPECT_TRUE(doc.shaped[2]->marks.empty());
}

// The measures that split a speech, against the entry-by-entry height: every
// stretch of the body, and every room from nothing to more than it all.
TEST(SpeechBody, MeasuresAgreeWithTheEntryHeights) {
  Typesetter& t = shared_typesetter();
  const Script script = script_of({cue("MAYA"), dialogue(4), paren(), dialogue(1), dialogue(6),
                                   block(ElementKind::Dialogue, "")});
  Pager pager{.typesetter = t, .script = script};
  // Every block gets a paragraph, the cue too, in the order of the script's blocks.
  for (const auto& b : script.blocks)
    pager.add(t.shape_sized(b.text, {}, false, 252, 12, Alignment::Start));
  const auto entries = detail::body(pager, 0, script.blocks.size());
  const std::span all(entries);
  // One entry for each line after the cue: 4 + 1 + 1 + 6, and one for the empty dialogue, which
  // still takes a line.
  ASSERT_EQ(entries.size(), 13u);
  for (std::size_t first = 0; first <= entries.size(); ++first) {
    const auto rest = all.subspan(first);
    for (std::size_t c = 0; c <= rest.size(); ++c) {
      // The heights must be equal exactly, not just nearly. The loops include the empty stretch,
      // both as a prefix of nothing and as the rest after the last entry.
      EXPECT_EQ(detail::body_height(pager, rest.first(c)), pager.entries_height(rest.first(c)));
    }
    // Steps of 3 points fall on line ends as well as between them: with lines of 12 points, a room
    // of 36 holds three entries and 33 only two. Thirteen such lines take 156, so the largest
    // rooms hold them all.
    for (float room = 0; room < 180; room += 3) {
      // The expected count is found by adding entries one at a time until the next would not fit;
      // an entry that fills the room exactly still counts.
      std::size_t most = 0;
      while (most < rest.size() && pager.entries_height(rest.first(most + 1)) <= room) ++most;
      EXPECT_EQ(detail::body_fitting(pager, rest, room), most) << first << " " << room;
    }
  }
}

}  // namespace
}  // namespace vorlan_layout::typeset::testing
