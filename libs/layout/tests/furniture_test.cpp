/*
 * Builds small scripts, typesets them and compares the resulting rows with page positions worked
 * out by hand: title-page fields, scene and page numbers, episode headers, revision labels and the
 * watermark. A test sets blocks and settings on a Script, typesets it with the shared typesetter,
 * picks out rows of one RowKind from a page, and follows a row's `shaped` index into `doc.shaped`
 * for its width, alignment and lines. Settings are read during typesetting, so a test that changes
 * one must typeset again and fetch its rows afresh. Positions run down and right from the top left
 * corner of the page, which is 612 by 792 unless a test picks other paper.
 */
#include "page_fixture.hpp"

#include <vorlan_core/revision.hpp>
#include <vorlan_layout/watermark.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <span>

namespace vorlan_layout::typeset::testing {
namespace {

using vorlan_core::lang::NumeralStyle;
using vorlan_core::lang::ScriptLanguage;
using vorlan_core::script::PageLock;
using vorlan_core::script::TitleAlign;
using vorlan_core::script::TitleField;

// Slack for positions that are sums of several floats. The overlap checks also use it, so that two
// boxes may share an edge.
constexpr float kEps = 1e-3f;

// Leaving `align` empty lets the typesetter choose: the tests below expect the title centred and a
// contact at the start.
TitleField field(std::string_view key, std::string_view value,
                 std::optional<TitleAlign> align = std::nullopt, bool hidden = false) {
  TitleField f = TitleField::make(key, value);
  f.align = align;
  f.hidden = hidden;
  return f;
}

// The single action line gives the script a page of its own, so the result holds the title page at
// `pages[0]` and one script page after it.
Document title_page_of(std::vector<TitleField> fields,
                       ScriptLanguage language = ScriptLanguage::English) {
  Script script = script_of({action(1)});
  script.title_page.fields = std::move(fields);
  script.settings.language = language;
  return shared_typesetter().typeset(script);
}

// A script of `pages` pages, one action line on each.
Script pages_of(std::size_t pages) {
  // No title fields are set, so there is no title page and `pages[i]` holds block i.
  Script script;
  for (std::size_t i = 0; i < pages; ++i) {
    script.blocks.push_back(action(1));
    // The first block asks for a break too, yet no empty page comes before it: PageNumbers expects
    // exactly 12 pages from 12 blocks.
    script.blocks.back().page_break_before = true;
  }
  return script;
}

// Each scope typesets one set of fields and reads the rows of page 0. A row's `owner` is the index
// of its field in the script's list, which shows which field was placed even when the order on the
// page differs.
TEST(TitlePage, FieldPositions) {
  {
    const Document doc = title_page_of({field("Contact", "maya@example.com")});
    ASSERT_EQ(doc.pages.size(), 2u);
    const auto rows = rows_of(doc.pages[0], RowKind::TitleField);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->owner, 0u);
    EXPECT_FLOAT_EQ(rows[0]->x, 108);
    const Shaped& shaped = *doc.shaped[rows[0]->shaped];
    EXPECT_FLOAT_EQ(shaped.width, 252);
    EXPECT_EQ(shaped.align, Alignment::Start);
    // Fields at the foot grow upwards: the bottom of the last line is what sits on the margin, at
    // 720, so a longer contact would start higher.
    EXPECT_NEAR(rows[0]->y + shaped.layout.lines.back().bottom, 792 - 72, kEps);
  }
  {
    // Known keys go down from 216 with their gaps; only the first visible
    // "title" counts; the other fields stack at the foot.
    const Document doc = title_page_of(
        {field("TITLE", "Hidden", std::nullopt, true), field("title", "Rain"),
         field("Title", "Second"), field("Author", "Maya Khan"), field("Credit", "by"),
         field("Notes", "Draft", TitleAlign::End), field("Contact", "Agent")});
    const auto rows = rows_of(doc.pages[0], RowKind::TitleField);
    ASSERT_EQ(rows.size(), 5u);
    // Rows come in page order, not list order: the visible title (1), credit (4) before author
    // (3), then notes (5) and contact (6). Field 0 is hidden and field 2 is a second title, so
    // neither has a row.
    const std::uint64_t owners[] = {1, 4, 3, 5, 6};
    // A 12-point title at 216 ends at 228, and a gap of 48 puts the credit at 276. Its own 12
    // points and a gap of 12 put the author at 300.
    const float tops[] = {216, 216 + 12 + 48, 216 + 12 + 48 + 12 + 12};
    for (std::size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(rows[i]->owner, owners[i]);
      // Only the first three rows are known keys. They share a box as wide as the text area, 612 -
      // 2 * 72 = 468, and are centred inside it.
      if (i < 3) {
        EXPECT_NEAR(line_top(doc, *rows[i], 0), tops[i], kEps);
        EXPECT_FLOAT_EQ(rows[i]->x, 72);
        EXPECT_FLOAT_EQ(doc.shaped[rows[i]->shaped]->width, 468);
        EXPECT_EQ(doc.shaped[rows[i]->shaped]->align, Alignment::Center);
      }
    }
    // An explicit alignment acts inside the field's box. The row's x is still the left edge of
    // that box, not of the words.
    EXPECT_EQ(doc.shaped[rows[3]->shaped]->align, Alignment::End);
    EXPECT_FLOAT_EQ(rows[3]->x, 72);
    // The foot is stacked back from 720: the contact takes 708 to 720, a gap of 12 lies above it,
    // and the notes take 684 to 696.
    EXPECT_NEAR(line_top(doc, *rows[3], 0), 720 - 36, kEps);
    EXPECT_NEAR(line_top(doc, *rows[4], 0), 720 - 12, kEps);
  }
  {
    // An explicit alignment replaces the title's centring but leaves its box at the full 468.
    const Document doc = title_page_of({field("Title", "Rain", TitleAlign::Start)});
    const auto rows = rows_of(doc.pages[0], RowKind::TitleField);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(doc.shaped[rows[0]->shaped]->align, Alignment::Start);
    EXPECT_FLOAT_EQ(doc.shaped[rows[0]->shaped]->width, 468);
  }
  {
    // In an Urdu script a field with no strong direction runs right to left,
    // and a start-aligned other field is mirrored.
    const Document doc = title_page_of({field("Title", "2024"), field("Contact", "0300 1234567")},
                                       ScriptLanguage::Urdu);
    const auto rows = rows_of(doc.pages[0], RowKind::TitleField);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(doc.shaped[rows[0]->shaped]->rtl);
    // The box that runs from 108 to 360 in English is reflected across the page: its right edge is
    // now 108 from the right side, at 504, so its left edge is 252.
    EXPECT_FLOAT_EQ(rows[1]->x, 612 - 108 - 252);
  }
}

TEST(PageFurniture, SceneNumbers) {
  Script script = script_of({block(ElementKind::SceneHeading, "INT. HOUSE - DAY"), action(1),
                             block(ElementKind::SceneHeading, "اندرونی۔ گھر - رات")});
  // Only the first heading has a number of its own. The second is left without one and must take
  // "5A", the number after "5".
  script.blocks[0].scene_number = "5";
  script.settings.scene_numbers = true;
  Document doc = shared_typesetter().typeset(script);
  const auto numbers = rows_of(doc.pages[0], RowKind::SceneNumber);
  const auto lines = rows_of(doc.pages[0], RowKind::Line);
  ASSERT_EQ(numbers.size(), 4u);
  // Each heading has a number on both sides. The first box runs from 36 to 97.2 and the second
  // from 547.2 to 590.4. The Urdu heading reflects both: 612 - 97.2 = 514.8 on the right, then 612
  // - 590.4 = 21.6 on the left.
  const float xs[] = {36, 612 - 64.8f, 612 - 97.2f, 21.6f};
  const char* texts[] = {"5", "5", "5A", "5A"};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const PageRow& heading = *lines[i < 2 ? 0 : 2];
    EXPECT_EQ(numbers[i]->owner, heading.owner);
    EXPECT_NEAR(numbers[i]->x, xs[i], kEps);
    EXPECT_EQ(text_of(doc, *numbers[i]), texts[i]);
    // Baselines are compared rather than tops, so the check does not depend on the number and the
    // heading having lines of equal height.
    EXPECT_NEAR(line_baseline(doc, *numbers[i], 0), line_baseline(doc, heading, 0), kEps);
  }
  EXPECT_EQ(doc.shaped[numbers[0]->shaped]->align, Alignment::End);
  EXPECT_FLOAT_EQ(doc.shaped[numbers[1]->shaped]->width, 43.2f);

  // The language stays English here, so the numeral setting alone changes the digits, even in a
  // number that the script stores as "5".
  script.settings.numerals = NumeralStyle::Urdu;
  doc = shared_typesetter().typeset(script);
  EXPECT_EQ(text_of(doc, *rows_of(doc.pages[0], RowKind::SceneNumber).at(0)), "۵");

  script.settings.scene_numbers = false;
  doc = shared_typesetter().typeset(script);
  EXPECT_TRUE(rows_of(doc.pages[0], RowKind::SceneNumber).empty());
}

TEST(PageFurniture, PageNumbers) {
  Script script = pages_of(12);
  Document doc = shared_typesetter().typeset(script);
  ASSERT_EQ(doc.pages.size(), 12u);
  EXPECT_TRUE(rows_of(doc.pages[0], RowKind::PageNumber).empty());
  // These rows point into the pages of `doc`, so they must be fetched again once `doc` is assigned
  // a new layout.
  auto number = rows_of(doc.pages[11], RowKind::PageNumber);
  ASSERT_EQ(number.size(), 1u);
  EXPECT_EQ(text_of(doc, *number[0]), "12.");
  // The row's x is the left edge of a box whose text is aligned to its end, so the digits
  // themselves stand further right than 468.
  EXPECT_FLOAT_EQ(number[0]->x, 612 - 144);
  EXPECT_FLOAT_EQ(line_top(doc, *number[0], 0), 36);
  EXPECT_EQ(doc.shaped[number[0]->shaped]->align, Alignment::End);

  script.settings.numerals = NumeralStyle::Urdu;
  script.settings.language = ScriptLanguage::Urdu;
  doc = shared_typesetter().typeset(script);
  number = rows_of(doc.pages[11], RowKind::PageNumber);
  ASSERT_EQ(number.size(), 1u);
  // The Urdu number has no full stop after it, unlike "12." above, and its box moves to the left
  // margin.
  EXPECT_EQ(text_of(doc, *number[0]), "۱۲");
  EXPECT_FLOAT_EQ(number[0]->x, 72);
  EXPECT_TRUE(doc.shaped[number[0]->shaped]->rtl);
}

TEST(PageFurniture, LabelsAroundLockedPages) {
  Script script = pages_of(5);
  // Blocks and pages match one to one here, so the locks fix the second page as "5" and the fifth
  // as "9". Pages between locks take letters after the last locked label, and a page before the
  // first lock becomes "0A".
  script.blocks[1].page_lock = PageLock{"5", false};
  script.blocks[4].page_lock = PageLock{"9", false};
  Document doc = shared_typesetter().typeset(script);
  std::vector<std::string> labels;
  for (const Page& page : doc.pages) labels.push_back(page.printed());
  EXPECT_EQ(labels, (std::vector<std::string>{"0A", "5", "5A", "5B", "9"}));
  EXPECT_EQ(text_of(doc, *rows_of(doc.pages[2], RowKind::PageNumber).at(0)), "5A.");

  // A continuing lock matches only a row that starts inside its block.
  script = script_of({action(60)});
  // The 60 lines fill one page and run on to a second. Page one starts at the top of the block, so
  // the lock does not match and the page is "0A"; page two starts inside the block and takes "3".
  script.blocks[0].page_lock = PageLock{"3", true};
  doc = shared_typesetter().typeset(script);
  labels.clear();
  for (const Page& page : doc.pages) labels.push_back(page.printed());
  EXPECT_EQ(labels, (std::vector<std::string>{"0A", "3"}));
}

// Gives the header tests a serial script with the header switched on, and splits a page's header
// rows into left, centre and right.
class EpisodeHeader : public ::testing::Test {
 protected:
  // Three scenes; the third runs over onto page 2.
  static Script serial(std::string title, std::string episode_title) {
    Script script = script_of({block(ElementKind::SceneHeading, "INT. A - DAY"), action(1),
                               block(ElementKind::SceneHeading, "INT. B - DAY"), action(1),
                               block(ElementKind::SceneHeading, "INT. C - DAY"), action(60)});
    // The order matters to PiecesFitBesideEachOther, which replaces the field at index 1 with its
    // own episode line.
    script.title_page.fields = {field("Title", title), field("Source", "Episode 3"),
                                field("Episode Title", episode_title)};
    script.settings.episode_header = true;
    return script;
  }
  struct Pieces {
    const PageRow* left = nullptr;
    const PageRow* centre = nullptr;
    const PageRow* right = nullptr;
  };
  // Relies on the header rows being stored left, centre, right. A function that returns a value
  // cannot use ASSERT, so a wrong count records a failure and returns null pointers; callers must
  // assert `p.right` before following any of the three.
  static Pieces pieces(const Page& page) {
    const auto rows = rows_of(page, RowKind::Header);
    EXPECT_EQ(rows.size(), 3u);
    if (rows.size() != 3) return {};
    return {rows[0], rows[1], rows[2]};
  }
  // Measures the text itself rather than the box it was set in, which is what the gaps between
  // pieces depend on.
  static float width(const Document& doc, const PageRow* row) {
    return doc.shaped[row->shaped]->natural_width();
  }
};

TEST_F(EpisodeHeader, PiecesAndPlaces) {
  // The doubled space and the line break in the title must come out as single spaces, so that the
  // header stays on one line.
  const Document doc = shared_typesetter().typeset(serial("The  Long\nRain", "Storm"));
  ASSERT_EQ(doc.pages.size(), 3u);  // the title page and two script pages
  EXPECT_TRUE(rows_of(doc.pages[1], RowKind::Header).empty());
  // With the episode header on, the page number is part of the right piece, so it must not also
  // appear as a row of its own.
  EXPECT_TRUE(rows_of(doc.pages[2], RowKind::PageNumber).empty());
  const Pieces p = pieces(doc.pages[2]);
  ASSERT_TRUE(p.right);
  EXPECT_EQ(text_of(doc, *p.left), "The Long Rain");
  EXPECT_EQ(text_of(doc, *p.centre), "Episode 3: Storm");
  EXPECT_EQ(text_of(doc, *p.right), "Scene 3  ·  2.");
  EXPECT_FLOAT_EQ(p.left->x, 72);
  EXPECT_NEAR(p.right->x, 612 - 72 - width(doc, p.right), kEps);
  // With room on both sides, the centre piece is centred on the page, not between its neighbours.
  EXPECT_NEAR(p.centre->x, (612 - width(doc, p.centre)) / 2, kEps);
  EXPECT_NEAR(line_top(doc, *p.right, 0), 36, kEps);
  for (const PageRow* row : {p.left, p.centre}) {
    EXPECT_NEAR(line_baseline(doc, *row, 0), line_baseline(doc, *p.right, 0), kEps);
    EXPECT_EQ(row->line_end, 1u);
  }
}

// A centred piece gives way when a neighbour comes within 24 points. Each case names the bound
// that must then fix its place; with both titles long, it is the one after the left piece.
TEST_F(EpisodeHeader, CentrePieceKeepsItsDistance) {
  struct Case {
    std::string title;
    std::string episode_title;
    const char* expect;  // which bound holds
  };
  const Case cases[] = {
      {"A very long title for a serial that runs on", "Storm", "after left"},
      {"X", "Storm over the harbour", "before right"},
      {"A very long title for a serial that runs on", "A very long episode title too",
       "after left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expect);
    const Document doc = shared_typesetter().typeset(serial(c.title, c.episode_title));
    const Pieces p = pieces(doc.pages[2]);
    ASSERT_TRUE(p.right);
    // For example, a left piece 130 wide allows the centre to start no earlier than 72 + 130 + 24
    // = 226, while a centre piece 200 wide would by itself start at (612 - 200) / 2 = 206.
    const float after_left = 72 + width(doc, p.left) + 24;
    // For example, with a right piece 120 wide and a centre of 200, the centre must start by 612 -
    // 72 - 120 - 24 - 200 = 196, to the left of its centred place at 206.
    const float before_right = 612 - 72 - width(doc, p.right) - 24 - width(doc, p.centre);
    EXPECT_NEAR(p.centre->x, std::string_view(c.expect) == "after left" ? after_left : before_right,
                kEps);
  }
}

// The header on every paper, in both languages and both kinds of digits, with and without a
// revision label, for titles of ordinary length and long ones: no piece leaves the line between
// the side margins or overlaps another, and a piece that is not shown whole shows its start and
// "…".
TEST_F(EpisodeHeader, PiecesFitBesideEachOther) {
  struct Titles {
    std::string title, episode_line, episode_title;
  };
  const Titles english[] = {
      {"The Letters That Came Back", "Episode 12", "The Night of the Storm"},
      {"A very long title for a serial that runs on and on", "Episode 12",
       "An episode title that is every bit as long as the title"},
      {"Rain", "Episode 3", "Storm"},
  };
  const Titles urdu[] = {
      {"واپس آنے والے خط", "قسط ۱۲", "طوفان کی رات"},
      {"ایک بہت لمبا عنوان جو ختم ہونے کا نام ہی نہیں لیتا اور چلتا ہی جاتا ہے", "قسط ۱۲",
       "طوفان کی وہ رات جب سارا شہر جاگتا رہا اور کوئی نہ سویا"},
  };
  struct Box {
    float x0, x1, y0, y1;
  };
  // Counts shortened pieces over all the combinations. Without the check at the end, the test
  // could pass with no piece ever having been cut.
  std::size_t shortened = 0;
  for (const auto paper : {vorlan_core::script::Paper::UsLetter, vorlan_core::script::Paper::A4}) {
    for (const auto language : {ScriptLanguage::English, ScriptLanguage::Urdu}) {
      for (const auto numerals : {NumeralStyle::Western, NumeralStyle::Urdu}) {
        for (const std::uint8_t revision : {0, 3}) {
          for (const Titles& t : language == ScriptLanguage::Urdu
                                     ? std::span<const Titles>(urdu)
                                     : std::span<const Titles>(english)) {
            SCOPED_TRACE(::testing::Message()
                         << (paper == vorlan_core::script::Paper::A4 ? "A4 " : "Letter ")
                         << (language == ScriptLanguage::Urdu ? "Urdu " : "English ")
                         << (numerals == NumeralStyle::Urdu ? "Urdu digits " : "") << "revision "
                         << int(revision) << ": " << t.title);
            Script script = serial(t.title, t.episode_title);
            script.title_page.fields[1] = field("Source", t.episode_line);
            // Blocks 4 and 5 are the third heading and its 60-line action, the scene that runs on
            // to the later pages checked below.
            script.blocks[4].scene_number = "121A";
            script.blocks[5].revision = revision;
            script.settings.paper = paper;
            script.settings.language = language;
            script.settings.numerals = numerals;
            script.settings.revision = revision;
            const Document doc = shared_typesetter().typeset(script);
            // The two texts a cut piece may come from. They contain no doubled spaces or line
            // breaks, so they can be compared directly with what the header shows.
            const std::string full[] = {t.title, t.episode_line + ": " + t.episode_title};
            // The trials of shortening are never kept: every paragraph is drawn somewhere.
            std::vector<bool> drawn(doc.shaped.size());
            for (const Page& page : doc.pages)
              for (const PageRow& row : page.rows) drawn.at(row.shaped) = true;
            EXPECT_EQ(std::count(drawn.begin(), drawn.end(), false), 0);
            // Starts at 2 to pass over the title page and the first script page, which carries no
            // header.
            for (std::size_t p = 2; p < doc.pages.size(); ++p) {
              std::vector<Box> boxes;
              for (const PageRow& row : doc.pages[p].rows) {
                if (row.kind != RowKind::Header && row.kind != RowKind::RevisionLabel) continue;
                const Line& l = doc.shaped[row.shaped]->layout.lines.front();
                // The box covers the set line, not the paragraph's full width: `offset` is where
                // the line starts inside the row and `advance` is its length.
                const Box b{row.x + l.offset, row.x + l.offset + l.advance, row.y + l.top,
                            row.y + l.bottom};
                EXPECT_GE(b.x0, 72 - kEps) << text_of(doc, row);
                EXPECT_LE(b.x1, doc.page_width - 72 + kEps) << text_of(doc, row);
                EXPECT_GE(b.y0, 0);
                EXPECT_LE(b.y1, 72 + kEps);
                // Two boxes are apart if one ends before the other begins in either direction. A
                // box is added only after this loop, so it is not compared with itself and each
                // pair is tested once.
                for (const Box& o : boxes)
                  EXPECT_TRUE(b.x1 <= o.x0 + kEps || o.x1 <= b.x0 + kEps || b.y1 <= o.y0 + kEps ||
                              o.y1 <= b.y0 + kEps)
                      << "\"" << text_of(doc, row) << "\" overlaps another piece";
                boxes.push_back(b);
                if (row.kind != RowKind::Header) continue;
                const std::string shown = text_of(doc, row);
                if (!shown.ends_with("\u2026")) continue;
                ++shortened;
                // The ellipsis takes three bytes in UTF-8, so removing three bytes leaves whole
                // characters.
                const std::string start = shown.substr(0, shown.size() - 3);
                EXPECT_TRUE(full[0].starts_with(start) || full[1].starts_with(start)) << shown;
              }
              // Shortening may cut a piece but must not drop it: the three header pieces remain,
              // and a revision label may add a fourth box.
              EXPECT_GE(boxes.size(), 3u);
            }
          }
        }
      }
    }
  }
  EXPECT_GT(shortened, 0u);
}

TEST(PageFurniture, RevisionLabels) {
  Script script = pages_of(3);
  // Marking a block is not enough: while the script's own revision is unset, no page gets a label.
  script.blocks[1].revision = 1;
  Document doc = shared_typesetter().typeset(script);
  for (const Page& page : doc.pages) EXPECT_TRUE(rows_of(page, RowKind::RevisionLabel).empty());

  script.settings.revision = 2;
  doc = shared_typesetter().typeset(script);
  EXPECT_TRUE(rows_of(doc.pages[0], RowKind::RevisionLabel).empty());
  EXPECT_TRUE(rows_of(doc.pages[2], RowKind::RevisionLabel).empty());
  auto label = rows_of(doc.pages[1], RowKind::RevisionLabel);
  ASSERT_EQ(label.size(), 1u);
  // The label names the script's current revision, 2, although the block on the page was marked
  // with 1. The block only decides which page is labelled.
  EXPECT_EQ(text_of(doc, *label[0]), vorlan_core::revision::page_label(2, false));
  EXPECT_FLOAT_EQ(label[0]->x, 108);
  EXPECT_FLOAT_EQ(line_top(doc, *label[0], 0), 36);

  // Under the episode header, a line and a half below its top, in a face of 12-point lines.
  script.settings.episode_header = true;
  doc = shared_typesetter().typeset(script);
  label = rows_of(doc.pages[1], RowKind::RevisionLabel);
  ASSERT_EQ(label.size(), 1u);
  EXPECT_FLOAT_EQ(label[0]->x, 108);
  // The label starts at 54 and its 12-point line ends at 66, still above the text at 72.
  EXPECT_FLOAT_EQ(line_top(doc, *label[0], 0), 36 + 18);

  // Urdu lines are too tall for two in the top margin: the label joins the header's line, at
  // its start (the right edge of the text), its baseline level with the page number's.
  script.settings.language = ScriptLanguage::Urdu;
  doc = shared_typesetter().typeset(script);
  label = rows_of(doc.pages[1], RowKind::RevisionLabel);
  ASSERT_EQ(label.size(), 1u);
  EXPECT_EQ(text_of(doc, *label[0]), vorlan_core::revision::page_label(2, true));
  const Line& line = doc.shaped[label[0]->shaped]->layout.lines[0];
  // `offset` and `advance` give the end of the words themselves, which must meet the right margin
  // at 540.
  EXPECT_NEAR(label[0]->x + line.offset + line.advance, 612 - 72, kEps);
  const auto header = rows_of(doc.pages[1], RowKind::Header);
  ASSERT_EQ(header.size(), 1u);  // the page number alone: no title
  EXPECT_NEAR(line_baseline(doc, *label[0], 0), line_baseline(doc, *header[0], 0), kEps);
}

// Every piece of furniture stays in the top margin, clear of the others and of the text, in
// both languages, at every revision colour, with and without the episode header.
TEST(PageFurniture, StaysInTheTopMarginApartFromTheRest) {
  // The members are in a different order from the Box in PiecesFitBesideEachOther, and the braces
  // below fill them by position.
  struct Box {
    float x0, y0, x1, y1;
  };
  // Gives one box for each line the row shows. The end is held to the number of lines, so a row
  // whose `line_end` lies past the last line is read only as far as its lines go.
  auto boxes = [](const Document& doc, const PageRow& row) {
    std::vector<Box> out;
    const auto& lines = doc.shaped[row.shaped]->layout.lines;
    for (auto i = row.line_start; i < std::min<std::uint64_t>(row.line_end, lines.size()); ++i) {
      const Line& l = lines[i];
      out.push_back(
          {row.x + l.offset, row.y + l.top, row.x + l.offset + l.advance, row.y + l.bottom});
    }
    return out;
  };
  for (const auto language : {ScriptLanguage::English, ScriptLanguage::Urdu}) {
    for (const bool header : {false, true}) {
      for (std::uint8_t level = 1; level <= 8; ++level) {
        SCOPED_TRACE(::testing::Message()
                     << (language == ScriptLanguage::Urdu ? "Urdu" : "English")
                     << (header ? " with the episode header" : "") << " at level " << int(level));
        Script script = script_of({block(ElementKind::SceneHeading, "INT. A - DAY"), action(50),
                                   block(ElementKind::SceneHeading, "INT. B - DAY"), action(60)});
        // Both actions are marked, so labels are due on more than one page; the count after the
        // page loop relies on this.
        script.blocks[1].revision = level;
        script.blocks[3].revision = level;
        const bool urdu = language == ScriptLanguage::Urdu;
        script.title_page.fields = {field("Title", urdu ? "لمبی بارش" : "The Long Rain"),
                                    field("Source", urdu ? "قسط ۳" : "Episode 3"),
                                    field("Episode Title", urdu ? "طوفان" : "Storm")};
        script.settings.language = language;
        script.settings.episode_header = header;
        script.settings.revision = level;
        const Document doc = shared_typesetter().typeset(script);
        std::size_t labels = 0;
        for (std::size_t p = 0; p < doc.pages.size(); ++p) {
          SCOPED_TRACE(::testing::Message() << "page " << p);
          std::vector<Box> furniture;
          for (const PageRow& row : doc.pages[p].rows) {
            if (row.kind == RowKind::RevisionLabel) ++labels;
            const bool top = row.kind == RowKind::RevisionLabel || row.kind == RowKind::Header ||
                             row.kind == RowKind::PageNumber;
            for (const Box& b : boxes(doc, row)) {
              // Body rows are not compared with the furniture one by one. Script lines must start
              // at 72 or lower and furniture must end by 72, which keeps the two apart. Title
              // fields are passed over.
              if (!top) {
                if (row.kind == RowKind::Line) {
                  EXPECT_GE(b.y0, 72 - kEps);
                }
                continue;
              }
              EXPECT_GE(b.y0, 0);
              EXPECT_LE(b.y1, 72 + kEps) << "reaches into the text";
              EXPECT_GE(b.x0, 72 - kEps);
              EXPECT_LE(b.x1, 612 - 72 + kEps);
              for (const Box& o : furniture) {
                const bool apart = b.x1 <= o.x0 + kEps || o.x1 <= b.x0 + kEps ||
                                   b.y1 <= o.y0 + kEps || o.y1 <= b.y0 + kEps;
                EXPECT_TRUE(apart) << "two pieces overlap";
              }
              furniture.push_back(b);
            }
          }
        }
        // Proves that labels were really laid out in this combination, so the checks above had
        // something to measure.
        EXPECT_GE(labels, 2u);
      }
    }
  }
}

TEST(Watermark, Transform) {
  Typesetter& typesetter = shared_typesetter();
  const std::pair<float, float> page{612, 792};
  // Empty text and text of nothing but spaces and line breaks give no transform, so a caller must
  // test the result before using it.
  EXPECT_EQ(watermark_transform(page, typesetter.watermark("")), std::nullopt);
  EXPECT_EQ(watermark_transform(page, typesetter.watermark("  \n ")), std::nullopt);

  const Shaped word = typesetter.watermark("  DRAFT ");
  // The shaped text begins with `kMarkBytes` bytes that are not part of the word. The spaces
  // around the word are gone.
  EXPECT_EQ(word.text.substr(kMarkBytes), "DRAFT");
  EXPECT_EQ(word.colour, kWatermarkInk);
  EXPECT_FLOAT_EQ(word.size, 72);
  const auto small = watermark_transform(page, word);
  ASSERT_TRUE(small);
  // The angle of the page's diagonal, about 52.3 degrees, so `a` is near 0.611 and `b` near
  // -0.791. As y grows downwards, the negative `b` makes the text climb from left to right.
  const float t = std::atan(792.0f / 612.0f);
  EXPECT_NEAR(small->a, std::cos(t), kEps);  // full size
  EXPECT_NEAR(small->b, -std::sin(t), kEps);
  // The paragraph's centre lands on the page's centre.
  const float w = word.natural_width();
  const float h = word.layout.lines.back().bottom;
  // Puts the middle of the paragraph, (w / 2, h / 2), through the matrix: x becomes a * x + c * y
  // + e and y becomes b * x + d * y + f.
  EXPECT_NEAR(small->a * w / 2 + small->c * h / 2 + small->e, 306, 0.01);
  EXPECT_NEAR(small->b * w / 2 + small->d * h / 2 + small->f, 396, 0.01);

  const Shaped sentence = typesetter.watermark("CONFIDENTIAL DRAFT - PLEASE DO NOT COPY");
  const auto scaled = watermark_transform(page, sentence);
  ASSERT_TRUE(scaled);
  // `a` and `b` are the cosine and the negative sine times one scale, so the root of their squares
  // gives back that scale.
  const float s = std::hypot(scaled->a, scaled->b);
  EXPECT_LT(s, 1);
  // Long text is shrunk to 0.78 of the diagonal: 1000.9 * 0.78 is about 780.7 points. The
  // tolerance is wider here because any error in the scale is multiplied by the sentence's width.
  EXPECT_NEAR(s * sentence.natural_width(), std::hypot(612.0f, 792.0f) * 0.78f, 0.05);
  // No language is passed in, so the direction comes from the watermark's own letters.
  EXPECT_TRUE(typesetter.watermark("مسودہ").rtl);
}

}  // namespace
}  // namespace vorlan_layout::typeset::testing
