/*
 * Typesets scripts set to the Urdu drama format and checks where their rows land. A cue stands to
 * the right of its speech, and the two share a top and take the height of the taller one. Further
 * tests cover speeches split over pages, screenplay forms kept inside a drama script, the end
 * mark, the page break after a commercial break and the emphasis that the form adds. Positions are
 * in points on a 612 by 792 page.
 */
#include "page_fixture.hpp"

#include <vorlan_layout/drama.hpp>

#include <gtest/gtest.h>

namespace vorlan_layout::typeset::testing {
namespace {

using vorlan_core::emphasis::Emphasis;
using vorlan_core::emphasis::Mark;
using vorlan_core::emphasis::Marks;
using vorlan_core::lang::ScriptLanguage;
using vorlan_core::lang::UrduFormat;

constexpr float kEps = 1e-3f;

Script drama_of(std::vector<Block> blocks) {
  Script script = script_of(std::move(blocks));
  script.settings.language = ScriptLanguage::Urdu;
  script.settings.urdu_format = UrduFormat::Drama;
  return script;
}

Block urdu(ElementKind kind, std::size_t n, std::string_view word = "بات") {
  return block(kind, lines(n, word));
}

// The height of one Urdu line in the typesetter's fonts.
float urdu_line() {
  const Document doc = shared_typesetter().typeset(drama_of({urdu(ElementKind::Dialogue, 1)}));
  return doc.shaped[0]->layout.lines.at(0).bottom;
}

TEST(DramaLayout, CueBesideItsSpeech) {
  const Document doc = shared_typesetter().typeset(
      drama_of({cue("احمد  "), urdu(ElementKind::Dialogue, 2), urdu(ElementKind::Action, 1)}));
  const auto lines = rows_of(doc.pages[0], RowKind::Line);
  ASSERT_EQ(lines.size(), 3u);
  // The cue's box ends at the right margin: 612 - 54 - 82.8 = 475.2. The speech runs from 54 to 54
  // + 410.4 = 464.4, which leaves 10.8 between the two.
  EXPECT_NEAR(lines[0]->x, 612 - 54 - 82.8f, kEps);
  EXPECT_NEAR(doc.shaped[0]->width, 82.8f, kEps);
  EXPECT_NEAR(lines[1]->x, 54, kEps);
  EXPECT_NEAR(doc.shaped[1]->width, 410.4f, kEps);
  EXPECT_NEAR(line_top(doc, *lines[0], 0), 72, kEps);
  EXPECT_NEAR(line_top(doc, *lines[1], 0), 72, kEps);
  // The cue is shown with its colon and bold up to its last visible character.
  EXPECT_EQ(doc.shaped[0]->text.substr(kMarkBytes), "احمد  :");
  // The mark's range counts from the start of the shown text, without the leading kMarkBytes. The
  // two typed spaces lie before the colon, so they are inside the bold range.
  EXPECT_EQ(doc.shaped[0]->marks.back(), (Mark{{0, std::string("احمد  :").size()}, {true}}));
  EXPECT_TRUE(doc.shaped[0]->rtl);
  // Action in brackets, 0.75 of a line below the speech, across the page.
  EXPECT_EQ(doc.shaped[2]->text.substr(kMarkBytes), "(بات)");
  EXPECT_NEAR(line_top(doc, *lines[2], 0),
              lines[1]->y + doc.shaped[1]->layout.lines.at(1).bottom + 9, kEps);
  // The full text width, 612 less a margin of 54 on either side.
  EXPECT_NEAR(doc.shaped[2]->width, 504, kEps);
  // No continued word for a drama cue, and an end mark after the last line.
  EXPECT_EQ(rows_of(doc.pages[0], RowKind::EndMark).size(), 1u);
}

TEST(DramaLayout, SpeechSplitWithoutRepeatedCue) {
  const float u = urdu_line();
  // Latin filler lines of 12 points leave room for three Urdu lines but not four.
  std::size_t filler = 0;
  while (720 - (72 + 12.0f * static_cast<float>(filler)) - 9 >= 4 * u) ++filler;
  // The loop stops once fewer than four Urdu lines fit. Each filler line takes away 12 points, so
  // three still fit as long as an Urdu line is at least 12 high; if the fonts break that, this
  // fails before the split below is judged.
  ASSERT_GE(720 - (72 + 12.0f * static_cast<float>(filler)) - 9, 3 * u);
  const Document doc = shared_typesetter().typeset(
      drama_of({action(filler), cue("احمد"), urdu(ElementKind::Dialogue, 5)}));
  // Each string is one page, and each entry gives a block and a half-open range of its lines. The
  // speech's five lines split into 0-3 and 3-5, and the second page has no L1, so the cue is not
  // repeated.
  EXPECT_EQ(text_rows(doc), (std::vector<std::string>{
                                "L0:0-" + std::to_string(filler) + " L1:0-1 L2:0-3", "L2:3-5"}));
  EXPECT_TRUE(rows_of(doc.pages[0], RowKind::More).empty());
}

TEST(DramaLayout, TallCueSetsTheSpeechHeight) {
  const Document doc = shared_typesetter().typeset(
      drama_of({block(ElementKind::Character, "احمد\nعلی"), urdu(ElementKind::Dialogue, 1),
                urdu(ElementKind::Action, 1)}));
  const auto lines = rows_of(doc.pages[0], RowKind::Line);
  ASSERT_EQ(lines.size(), 3u);
  // The cue has two lines and the speech one, so the action has to clear the cue's bottom, not the
  // speech's. The bottom is measured within the shaped text, hence the row's place on the page is
  // added.
  const float cue_bottom = line_top(doc, *lines[0], 0) + doc.shaped[0]->layout.lines.back().bottom;
  EXPECT_NEAR(line_top(doc, *lines[2], 0), cue_bottom + 9, kEps);
}

TEST(DramaLayout, LoneLastLineOnAnEmptyPageOpensNoBlankPage) {
  // A cue taller than the page beside a one-line speech that closes the script.
  const Document doc = shared_typesetter().typeset(
      drama_of({urdu(ElementKind::Character, 30, "احمد"), block(ElementKind::Dialogue, "ختم شد")}));
  // One string means one page, although the cue's thirty lines need more height than that page
  // has.
  EXPECT_EQ(text_rows(doc), (std::vector<std::string>{"L0:0-30 L1:0-1"}));
}

TEST(DramaLayout, ScreenplayFormInsideADramaScript) {
  Block right = cue("سارہ");
  // Marks the second speaker's cue, which pairs its speech with the one before it.
  right.dual = true;
  Script script =
      drama_of({block(ElementKind::SceneHeading, "اندرونی۔ گھر - رات"), cue("MAYA"), dialogue(1),
                cue("احمد"), urdu(ElementKind::Dialogue, 1), right, urdu(ElementKind::Dialogue, 1),
                cue("احمد"), urdu(ElementKind::Dialogue, 1)});
  script.settings.scene_numbers = true;
  const Document doc = shared_typesetter().typeset(script);
  const auto lines = rows_of(doc.pages[0], RowKind::Line);
  ASSERT_EQ(lines.size(), 9u);
  // The English speech keeps the screenplay boxes.
  EXPECT_NEAR(lines[1]->x, 266.4f, kEps);
  EXPECT_NEAR(lines[2]->x, 180, kEps);
  // The dual pair too, mirrored, in its columns.
  EXPECT_NEAR(lines[3]->x, 612 - 172.8f - 144, kEps);
  // Mirroring turns a left edge x into 612 - x - 144 for a column 144 wide. The first speaker's
  // 172.8 becomes 295.2 and the second's 396 becomes 72, so the first speaker stands on the right.
  EXPECT_NEAR(lines[5]->x, 612 - 396 - 144, kEps);
  // The drama heading shows its panel and gets no scene numbers.
  EXPECT_TRUE(doc.shaped[0]->text.find("سین نمبر") != std::string::npos);
  EXPECT_TRUE(rows_of(doc.pages[0], RowKind::SceneNumber).empty());
  // The last cue would take the continued word in a screenplay; not here.
  EXPECT_EQ(doc.shaped[7]->text.substr(kMarkBytes), "احمد:");
}

TEST(DramaLayout, EndMark) {
  struct Case {
    std::string_view name;
    std::vector<Block> blocks;
    bool marked;
  };
  // The mark depends on the last block that is not blank: it has to be Urdu and must not already
  // hold the closing words.
  const Case cases[] = {
      {"ends with a drama line", {urdu(ElementKind::Action, 1)}, true},
      {"blank blocks after the last line are skipped",
       {urdu(ElementKind::Action, 1), block(ElementKind::Action, "  ")},
       true},
      {"already closes",
       {urdu(ElementKind::Action, 1), block(ElementKind::Centered, "ختم شد")},
       false},
      {"ends in English", {urdu(ElementKind::Action, 1), action(1)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Document doc = shared_typesetter().typeset(drama_of(c.blocks));
    const auto marks = rows_of(doc.pages.back(), RowKind::EndMark);
    ASSERT_EQ(marks.size(), c.marked ? 1u : 0u);
    if (!c.marked) continue;
    EXPECT_EQ(text_of(doc, *marks[0]), "ختم شد");
    // The row starts at the left margin, and the centring comes from the alignment of the shaped
    // text, so x does not change with the width of the words.
    EXPECT_FLOAT_EQ(marks[0]->x, 54);
    EXPECT_EQ(doc.shaped[marks[0]->shaped]->align, Alignment::Center);
    const auto lines = rows_of(doc.pages.back(), RowKind::Line);
    const PageRow& last = *lines.back();
    const float bottom = last.y + doc.shaped[last.shaped]->layout.lines.back().bottom;
    // The gap is two lines of 12 points, measured from the bottom of the last line of text.
    EXPECT_NEAR(line_top(doc, *marks[0], 0), bottom + 24, kEps);
  }
  // No room below the last line: the mark opens a page.
  const Document doc =
      shared_typesetter().typeset(drama_of({action(50), urdu(ElementKind::Action, 1)}));
  // Fifty filler lines end at 72 + 600 = 672, which leaves 48 points above 720. The gaps of 9 and
  // 24 take 33 of them, and the remaining 15 cannot hold both the Urdu line and the mark.
  ASSERT_EQ(doc.pages.size(), 2u);
  const auto marks = rows_of(doc.pages[1], RowKind::EndMark);
  ASSERT_EQ(marks.size(), 1u);
  // At the top of a page the mark drops its gap of 24.
  EXPECT_FLOAT_EQ(line_top(doc, *marks[0], 0), 72);
}

TEST(DramaLayout, CommercialBreakStartsAPart) {
  const Document doc = shared_typesetter().typeset(
      drama_of({urdu(ElementKind::Action, 1), block(ElementKind::Centered, "وقفہ"),
                urdu(ElementKind::Action, 1)}));
  // The commercial break stays on the page that it closes, and the block after it opens the next
  // one.
  EXPECT_EQ(text_rows(doc), (std::vector<std::string>{"L0:0-1 L1:0-1", "L2:0-1"}));
}

TEST(DramaLayout, FormEmphasis) {
  const Emphasis bold{true}, bold_underline{true, false, true};
  const std::string heading = "سین نمبر ۳\nکردار: احمد\nمقام: گھر\nوقت: رات\nمقام : نہیں";
  // Offsets count bytes, and these letters take two each. The first label with its colon is 5 * 2
  // + 1 = 11 bytes, the others 9 and 7. find returns the first match, so place is the label in the
  // third line, not the one in the last.
  const std::size_t cast = heading.find("کردار"), place = heading.find("مقام"),
                    time = heading.find("وقت");
  struct Case {
    ElementKind kind;
    std::string shown;
    Marks marks;
  };
  // The cue's bold stops after the colon, before the space and tab, and a blank cue gets no mark.
  // In the heading the first line is marked up to its line break, then each label with its colon;
  // the last line, with a space before its colon, gets nothing. Dialogue stays plain even when it
  // reads like a cue.
  const Case cases[] = {
      {ElementKind::Character, "احمد: \t", {{{0, std::string("احمد:").size()}, bold}}},
      {ElementKind::Character, "  ", {}},
      {ElementKind::SceneHeading,
       heading,
       {{{0, heading.find('\n')}, bold_underline},
        {{cast, cast + 11}, bold},
        {{place, place + 9}, bold},
        {{time, time + 7}, bold}}},
      {ElementKind::Dialogue, "احمد:", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(drama::form_emphasis(c.kind, c.shown), c.marks);
  }
}

}  // namespace
}  // namespace vorlan_layout::typeset::testing
