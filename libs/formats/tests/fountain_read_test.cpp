/*
 * Checks how Fountain text is turned into script blocks, title page fields and marks. A table of
 * short inputs drives parse, and expect_blocks compares the resulting blocks with Expect values in
 * order. The helpers that work on one line, parse_inline, title_key, is_uppercase_latin and
 * split_scene_number, are also called directly, so their edge cases can be seen apart from the
 * line rules. Two seeded random tests then check properties that must hold for arbitrary mixtures
 * of markers: marks stay inside their text, written text is stable when read again, and line ends
 * do not change the result.
 */
#include <vorlan_formats/fountain.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace vorlan_formats::fountain {
namespace {

using vorlan_core::element::ElementKind;
using vorlan_core::emphasis::Mark;
using vorlan_core::emphasis::Marks;
using vorlan_core::script::Script;
namespace emphasis = vorlan_core::emphasis;

using K = ElementKind;

// What a read block is expected to be; flags off unless set.
struct Expect {
  K kind;
  // The text after its markers are gone: "@McBride ^" is expected as "McBride". Lines that belong
  // to one block are joined with a newline.
  std::string text;
  // Set on the cue that carries the caret, not on the speech below it.
  bool dual = false;
  // A line of "===" makes no block of its own; it sets this on the next block, which is the cue
  // when a speech follows.
  bool page_break = false;
  // Holds what stands between the hash signs, so "#12A#" gives "12A". When the number is not
  // accepted, as in "#12 A#", this stays empty and the characters remain in the text.
  std::optional<std::string> number = std::nullopt;
  // Notes of one block are trimmed and joined with a newline: "[[first]]" and "[[ second ]]" give
  // "first\nsecond". A block without notes has an empty string here.
  std::string note = "";

  // Like the other named helpers, this returns a changed copy, so a table row can be written as
  // one expression from a temporary.
  Expect with_dual() const {
    return with([](Expect& e) { e.dual = true; });
  }
  Expect with_break() const {
    return with([](Expect& e) { e.page_break = true; });
  }
  Expect with_number(std::string n) const {
    return with([&](Expect& e) { e.number = n; });
  }
  Expect with_note(std::string n) const {
    return with([&](Expect& e) { e.note = n; });
  }
  // Takes a function so that the helpers share the copying and differ only in the field they set.
  template <class F>
  Expect with(F f) const {
    Expect copy = *this;
    f(copy);
    return copy;
  }
};

struct Case {
  std::string_view name;
  std::string_view input;
  std::vector<Expect> blocks;
};

// Marks are not compared here. Emphasis is covered by the Inline test, and a row in the body table
// shows only that the markers left the text.
void expect_blocks(const Script& script, const std::vector<Expect>& expected) {
  // Must stop on a mismatch, because the loop below indexes both lists with one counter. It ends
  // this function only; the calling test goes on with its next case.
  ASSERT_EQ(script.blocks.size(), expected.size()) << script.blocks;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& got = script.blocks[i];
    const Expect& want = expected[i];
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.dual, want.dual);
    EXPECT_EQ(got.page_break_before, want.page_break);
    EXPECT_EQ(got.scene_number, want.number);
    EXPECT_EQ(got.note, want.note);
  }
}

// The context of a line decides its kind. "INT. HOUSE - DAY" is a heading with a blank line after
// it, but with text right below, its capitals make it a cue. In the same way "BOB" needs a line
// under it to be a cue, unless "@" forces it. A line of two spaces keeps a speech open, yet counts
// as blank outside one. A note that spans lines swallows the line breaks inside it, so the text on
// both sides ends up on one line.
const Case kBodyCases[] = {
    {"empty input", "", {}},
    {"blank lines only", "\n\n   \n", {}},
    {"heading between blanks",
     "INT. HOUSE - DAY\n\nHe sits.\n",
     {{K::SceneHeading, "INT. HOUSE - DAY"}, {K::Action, "He sits."}}},
    {"heading needs a blank line after",
     "INT. HOUSE - DAY\nHe sits.\n",
     {{K::Character, "INT. HOUSE - DAY"}, {K::Dialogue, "He sits."}}},
    {"locked number",
     "\nINT. HOUSE #12A#\n\n",
     {Expect{K::SceneHeading, "INT. HOUSE"}.with_number("12A")}},
    {"number with a space stays in the heading",
     "\nINT. HOUSE #12 A#\n\n",
     {{K::SceneHeading, "INT. HOUSE #12 A#"}}},
    {"forced heading keeps its number",
     ".THE VOID #3#\n",
     {Expect{K::SceneHeading, "THE VOID"}.with_number("3")}},
    {"a lone full stop is an empty heading", ".\n", {{K::SceneHeading, ""}}},
    {"two full stops are not forcing", "...and then\n", {{K::Action, "...and then"}}},
    {"a forced heading needs a letter or digit",
     ". NOT A HEADING\n\n.1 HOUSE\n\n._THE_ VOID\n",
     {{K::Action, ". NOT A HEADING"}, {K::SceneHeading, "1 HOUSE"}, {K::SceneHeading, "THE VOID"}}},
    {"forced action", "!INT. NOT A HEADING\n", {{K::Action, "INT. NOT A HEADING"}}},
    {"centered", "> THE END <\n", {{K::Centered, "THE END"}}},
    {"centred lines in a row are one paragraph; a blank line parts them",
     "> THE END <\n> OF PART ONE <\n\n> FIN <\n",
     {{K::Centered, "THE END\nOF PART ONE"}, {K::Centered, "FIN"}}},
    {"forced transition", "> FADE OUT.\n", {{K::Transition, "FADE OUT."}}},
    {"lone > is an empty transition", ">\n", {{K::Transition, ""}}},
    {"uppercase TO: is a transition",
     "He runs.\n\nCUT TO:\n\nINT. CAR\n",
     {{K::Action, "He runs."}, {K::Transition, "CUT TO:"}, {K::SceneHeading, "INT. CAR"}}},
    {"mixed case TO: is action",
     "He runs.\n\nCut to:\n",
     {{K::Action, "He runs."}, {K::Action, "Cut to:"}}},
    {"cue and dialogue",
     "BOB (V.O.)\nHello.\nStill me.\n",
     {{K::Character, "BOB (V.O.)"}, {K::Dialogue, "Hello.\nStill me."}}},
    {"dual cue", "BOB ^\nHi.\n", {Expect{K::Character, "BOB"}.with_dual(), {K::Dialogue, "Hi."}}},
    {"forced dual cue",
     "@McBride ^\nHi.\n",
     {Expect{K::Character, "McBride"}.with_dual(), {K::Dialogue, "Hi."}}},
    {"mixed case is no cue", "Bob\nHello.\n", {{K::Action, "Bob\nHello."}}},
    {"capitals of any cased script",
     "JOSÉ\nHola.\n",
     {{K::Character, "JOSÉ"}, {K::Dialogue, "Hola."}}},
    {"lower case before the extension is no cue",
     "Hans (on the radio)\nWhat?\n",
     {{K::Action, "Hans (on the radio)\nWhat?"}}},
    {"extension in lower case",
     "HANS (on the radio)\nWhat?\n",
     {{K::Character, "HANS (on the radio)"}, {K::Dialogue, "What?"}}},
    {"extension and dual mark",
     "BRICK (cont'd) ^\nYes.\n",
     {Expect{K::Character, "BRICK (cont'd)"}.with_dual(), {K::Dialogue, "Yes."}}},
    {"urdu name is no cue without @", "احمد\nسلام\n", {{K::Action, "احمد\nسلام"}}},
    {"cue before a blank line is action",
     "BOB\n\nHello.\n",
     {{K::Action, "BOB"}, {K::Action, "Hello."}}},
    {"forced cue before a blank line opens no speech",
     "@BOB\n\nHello.\n",
     {{K::Character, "BOB"}, {K::Action, "Hello."}}},
    {"parenthetical inside a speech",
     "BOB\n(beat)\nHi.\n(only open\n",
     {{K::Character, "BOB"}, {K::Parenthetical, "(beat)"}, {K::Dialogue, "Hi.\n(only open"}}},
    {"~ inside a speech is a lyric of the speech",
     "BOB\nHi.\n~la la\n~and on\nThat was it.\n",
     {{K::Character, "BOB"},
      {K::Dialogue, "Hi."},
      {K::Lyric, "la la"},
      {K::Lyric, "and on"},
      {K::Dialogue, "That was it."}}},
    {"two spaces keep a speech going",
     "DEALER\nDealer gets a seven.\n  \nHit or stand sir?\n",
     {{K::Character, "DEALER"}, {K::Dialogue, "Dealer gets a seven.\n\nHit or stand sir?"}}},
    {"two spaces outside a speech are a blank line",
     "He sits.\n  \nShe stands.\n",
     {{K::Action, "He sits."}, {K::Action, "She stands."}}},
    {"~ outside a speech is a lyric",
     "Walks.\n\n~la la\n~and on\n",
     {{K::Action, "Walks."}, {K::Lyric, "la la"}, {K::Lyric, "and on"}}},
    {"action lines join", "He sits.\nShe stands.\n", {{K::Action, "He sits.\nShe stands."}}},
    {"action keeps its indentation", "    He sits.   \n", {{K::Action, "    He sits."}}},
    {"page break splits action",
     "He sits.\n===\nShe stands.\n",
     {{K::Action, "He sits."}, Expect{K::Action, "She stands."}.with_break()}},
    {"page break goes on the cue",
     "Walks.\n\n===\n\nBOB\nHi.\n",
     {{K::Action, "Walks."}, Expect{K::Character, "BOB"}.with_break(), {K::Dialogue, "Hi."}}},
    {"note after heading, across blank lines",
     "INT. HOUSE\n\n[[first]]\n\n[[ second ]]\nHe sits.\n",
     {Expect{K::SceneHeading, "INT. HOUSE"}.with_note("first\nsecond"), {K::Action, "He sits."}}},
    {"note after action is its note",
     "He sits.\n[[kept]]\nMore.\n",
     {Expect{K::Action, "He sits.\nMore."}.with_note("kept")}},
    {"notes inside a line are never text",
     "He walks [[check]] away. [[ and this ]]\n\nBOB [[angry]]\nHi [[softly]] there.\n",
     {Expect{K::Action, "He walks  away."}.with_note("check\nand this"),
      Expect{K::Character, "BOB"}.with_note("angry"),
      Expect{K::Dialogue, "Hi  there."}.with_note("softly")}},
    {"a note over several lines",
     "He walks.[[a note\nover lines]]\nShe stands.\n",
     {Expect{K::Action, "He walks.\nShe stands."}.with_note("a note\nover lines")}},
    {"a note runs on over a line of two spaces; the text either side joins",
     "Before3 [[multi\nnote\n  \nwith a blank line]] After3\n",
     {Expect{K::Action, "Before3 After3"}.with_note("multi\nnote\n\nwith a blank line")}},
    {"the text either side of a note over lines joins, in a speech too",
     "Before2 [[multi\nnote]] After2\nOn.\n\nBOB\nHi [[soft\nly]]there [[a]] now.\n",
     {Expect{K::Action, "Before2 After2\nOn."}.with_note("multi\nnote"),
      {K::Character, "BOB"},
      Expect{K::Dialogue, "Hi there  now."}.with_note("soft\nly\na")}},
    {"a note does not run past a blank line; an unclosed one is text",
     "He walks [[ on.\n\nShe ]] stands.\n",
     {{K::Action, "He walks [[ on."}, {K::Action, "She ]] stands."}}},
    {"sections and synopses are ignored",
     "# Act One\n= The setup\n==\n\nHe sits.\n",
     {{K::Action, "He sits."}}},
    {"boneyard inside a line", "He /* never */sits.\n", {{K::Action, "He sits."}}},
    {"boneyard across lines",
     "He sits.\n/* gone\nstill gone */She stands.\n",
     {{K::Action, "He sits.\nShe stands."}}},
    {"unterminated boneyard drops the rest",
     "He sits.\n/* rest\n\nINT. HOUSE\n",
     {{K::Action, "He sits."}}},
    {"slash star slash is a whole boneyard", "a/*/b\n", {{K::Action, "ab"}}},
    {"CRLF line ends",
     "INT. HOUSE\r\n\r\nHe sits.\r\n",
     {{K::SceneHeading, "INT. HOUSE"}, {K::Action, "He sits."}}},
    {"a lone CR ends a line, as old Mac files end them",
     "INT. HOUSE\r\rHe sits.\rShe stands.\r",
     {{K::SceneHeading, "INT. HOUSE"}, {K::Action, "He sits.\nShe stands."}}},
    {"byte-order mark before the first line",
     "\xEF\xBB\xBFINT. HOUSE\n",
     {{K::SceneHeading, "INT. HOUSE"}}},
};

TEST(FountainRead, Body) {
  for (const Case& c : kBodyCases) {
    SCOPED_TRACE(c.name);
    const Script script = parse(c.input);
    // A first line with a key and a colon would open a title page, so the "CUT TO:" rows begin
    // with an action line. This check catches a body line wrongly taken as a field.
    EXPECT_TRUE(script.title_page.fields.empty());
    expect_blocks(script, c.blocks);
  }
}

TEST(FountainRead, TitlePage) {
  const Script script = parse(
      "Title: **Big** _Fish_\n"
      "Contact:\n"
      "    1 Main Street\n"
      "    Springfield\n"
      "Draft date : 2024\n"
      "\n"
      "INT. HOUSE\n");
  // The blank line ends the title page, which is why the heading after it is not a fourth field.
  ASSERT_EQ(script.title_page.fields.size(), 3u);
  const auto& title = script.title_page.fields[0];
  EXPECT_EQ(title.key, "Title");
  EXPECT_EQ(title.value, "Big Fish");
  // Ranges count bytes of the value after the markers are removed: "Big" is 0..3 and "Fish" is
  // 4..8, although both stand further right in the input.
  EXPECT_EQ(title.marks, (Marks{{{0, 3}, emphasis::kBold}, {{4, 8}, emphasis::kUnderline}}));
  EXPECT_EQ(script.title_page.fields[1].key, "Contact");
  // Nothing follows the colon on the key's own line, so the value begins with the first indented
  // line, without a leading newline or the indentation.
  EXPECT_EQ(script.title_page.fields[1].value, "1 Main Street\nSpringfield");
  // The space before the colon is not part of the key.
  EXPECT_EQ(script.title_page.fields[2].key, "Draft date");
  EXPECT_EQ(script.title_page.fields[2].value, "2024");
  expect_blocks(script, {{K::SceneHeading, "INT. HOUSE"}});
  // Reading text leaves the settings at their defaults, even with a title page present.
  EXPECT_EQ(script.settings, vorlan_core::script::ScriptSettings{});
}

TEST(FountainRead, TitlePageOnlyFromTheFirstLine) {
  // FADE IN: has a key; the colon-free line after it continues that field.
  Script script = parse("FADE IN:\nA man walks.\n\nHe sits.\n");
  ASSERT_EQ(script.title_page.fields.size(), 1u);
  EXPECT_EQ(script.title_page.fields[0].key, "FADE IN");
  EXPECT_EQ(script.title_page.fields[0].value, "A man walks.");
  expect_blocks(script, {{K::Action, "He sits."}});

  // The first line has no key, so the title page is ruled out for good and the later "Title: Late"
  // stays action text.
  script = parse("He sits.\nTitle: Late\n");
  EXPECT_TRUE(script.title_page.fields.empty());
  expect_blocks(script, {{K::Action, "He sits.\nTitle: Late"}});

  // The byte-order mark has to be skipped before the first line is tested for a key, or the title
  // would be read as body text.
  script = parse("\xEF\xBB\xBFTitle: Big\n\nHe sits.\n");
  ASSERT_EQ(script.title_page.fields.size(), 1u);
  EXPECT_EQ(script.title_page.fields[0].value, "Big");
}

TEST(FountainRead, Inline) {
  struct InlineCase {
    std::string_view input;
    std::string_view text;
    Marks marks;
  };
  // Marks are byte ranges in the stripped text, so "*é*" gives 0..2 because that letter takes two
  // bytes. Nested markers give one mark for each style over the same range: "***both***" yields a
  // bold and an italic mark, both 0..4, not one combined mark. A marker without a partner stays in
  // the text, as the last star in "*a* *b" does. Four stars are an empty bold pair and vanish,
  // while two stars alone are kept.
  const InlineCase cases[] = {
      {"plain", "plain", {}},
      {"**bold** *it* _un_",
       "bold it un",
       {{{0, 4}, emphasis::kBold}, {{5, 7}, emphasis::kItalic}, {{8, 10}, emphasis::kUnderline}}},
      {"***both***", "both", {{{0, 4}, emphasis::kBold}, {{0, 4}, emphasis::kItalic}}},
      {"_**ub**_", "ub", {{{0, 2}, emphasis::kBold}, {{0, 2}, emphasis::kUnderline}}},
      {"a * b", "a * b", {}},
      {"*a* *b", "a *b", {{{0, 1}, emphasis::kItalic}}},
      {"\\*lit\\* and \\_x\\_", "*lit* and _x_", {}},
      {"back\\slash", "back\\slash", {}},
      {"trailing\\", "trailing\\", {}},
      {"****", "", {}},
      {"**", "**", {}},
      {"*é*", "é", {{{0, 2}, emphasis::kItalic}}},
      // Markers must stand next to text, and an underscore inside a word is
      // part of it.
      {"He dialed *69 and then *23", "He dialed *69 and then *23", {}},
      {"snake_case_name", "snake_case_name", {}},
      {"_69 and then 23 _", "_69 and then 23 _", {}},
      {"**not bold **", "**not bold **", {}},
      {"_under_ and *it*",
       "under and it",
       {{{0, 5}, emphasis::kUnderline}, {{10, 12}, emphasis::kItalic}}},
  };
  for (const InlineCase& c : cases) {
    SCOPED_TRACE(c.input);
    // Goes past the line rules of parse, so an input such as "_under_ and *it*" is tested for its
    // markers alone.
    const Inline got = parse_inline(c.input);
    EXPECT_EQ(got.text, c.text);
    EXPECT_EQ(got.marks, c.marks);
  }
}

TEST(FountainRead, TitleKeyUppercaseAndSceneNumber) {
  // The rest of the line is returned as it stands, with its leading space. Trimming happens later,
  // since the title page test gets "Big Fish" without one.
  EXPECT_EQ(title_key("Title: Big"), (TitleKey{"Title", " Big"}));
  // The first colon divides the line, so later ones stay in the value, and the blank before it is
  // cut from the key.
  EXPECT_EQ(title_key("Draft_date 2 :x:y"), (TitleKey{"Draft_date 2", "x:y"}));
  // A key must start at the very first character and may not be empty. The heading with a colon
  // has to be refused, or a script that opens with it would lose its first scene to the title
  // page.
  for (std::string_view no :
       {" Title: x", "\tTitle: x", ": x", "No colon", "INT. HOUSE: DAY", "Ünter: x"}) {
    SCOPED_TRACE(no);
    EXPECT_FALSE(title_key(no));
  }

  // Despite the name, other scripts with letter case count too, as the Cyrillic name shows. At
  // least one capital is needed and no lower-case letter may appear. Letters without case, digits
  // and punctuation neither help nor harm, so "BOB احمد" passes.
  for (std::string_view yes :
       {"BOB", "BOB (V.O.)", "R2-D2", "DR. NO 2", "ÉMILE", "BOB ÉMILE", "БОБ", "BOB احمد"}) {
    EXPECT_TRUE(is_uppercase_latin(yes)) << yes;
  }
  // Digits alone or letters without case fail for want of a capital, and "STRAßE" fails because ß
  // is lower case. "BOB (v.o.)" fails as well, although the body table accepts "HANS (on the
  // radio)" as a cue, so this answer for a whole line is not the full cue rule.
  for (std::string_view no : {"", "123", "Bob", "Émile", "STRAßE", "احمد", "BOB (v.o.)"}) {
    EXPECT_FALSE(is_uppercase_latin(no)) << no;
  }

  EXPECT_EQ(split_scene_number("INT. HOUSE #12A#"), (NumberedHeading{"INT. HOUSE", "12A"}));
  // Spaces after the closing hash are ignored and those before the opening one are cut from the
  // heading. Dots and hyphens are allowed in a number.
  EXPECT_EQ(split_scene_number("INT. HOUSE #1.2-b#  "), (NumberedHeading{"INT. HOUSE", "1.2-b"}));
  // Digits of other scripts are accepted and kept as written, not turned into Western ones.
  EXPECT_EQ(split_scene_number("INT. HOUSE #۱۲#"), (NumberedHeading{"INT. HOUSE", "۱۲"}));
  // When the number is refused, the heading comes back whole, hashes included, so no text of the
  // writer is lost.
  EXPECT_EQ(split_scene_number("INT. HOUSE #12 A#"),
            (NumberedHeading{"INT. HOUSE #12 A#", std::nullopt}));
  EXPECT_EQ(split_scene_number("INT. HOUSE ##"), (NumberedHeading{"INT. HOUSE ##", std::nullopt}));
  // One hash cannot serve as both the opening and the closing sign.
  EXPECT_EQ(split_scene_number("#"), (NumberedHeading{"#", std::nullopt}));
}

// Text from other programs: any bytes, any size, never a crash.
TEST(FountainRead, AnyInput) {
  // A fixed seed makes a failing round repeatable. The engine's sequence is set by the C++
  // standard, and plain remainders are used instead of a distribution, whose results may differ
  // between libraries.
  std::mt19937 random(7);
  // Whole markers are listed beside their single characters so that valid constructs turn up often
  // as well as broken ones. The bytes near the end are not valid UTF-8 by themselves. The last
  // entry needs an explicit length, because a view made from the bare literal would stop at the
  // null byte and be empty.
  const std::string_view alphabet[] = {"\n",
                                       "\r",
                                       "\r\n",
                                       " ",
                                       "\t",
                                       "*",
                                       "_",
                                       "\\",
                                       "/*",
                                       "*/",
                                       "#",
                                       "=",
                                       "===",
                                       "[[",
                                       "]]",
                                       "(",
                                       ")",
                                       "@",
                                       "!",
                                       ".",
                                       ">",
                                       "<",
                                       "~",
                                       "^",
                                       ":",
                                       "INT. ",
                                       "BOB",
                                       "a",
                                       "é",
                                       "ج",
                                       "\xEF\xBB\xBF",
                                       "\xFF",
                                       "\xC3",
                                       "\x80",
                                       std::string_view("\0", 1)};
  for (int round = 0; round < 3000; ++round) {
    std::string input;
    // Gives 0 to 99 pieces, so the empty input is among the possible ones.
    const int pieces = static_cast<int>(random() % 100);
    for (int i = 0; i < pieces; ++i) input += alphabet[random() % std::size(alphabet)];
    const Script script = parse(input);
    for (const auto& block : script.blocks) {
      for (const Mark& mark : block.marks) {
        // A mark must end inside its own block's text and cover at least one byte. Code that cuts
        // the text by these ranges depends on both.
        ASSERT_LE(mark.range.end, block.text.size());
        ASSERT_LT(mark.range.start, mark.range.end);
      }
    }
    // Whatever came in, what is written reads back and writes the same.
    const std::string written = write(script);
    // The two written texts are compared, not the input with the output: the first reading may
    // drop things such as boneyards or sections, but after that nothing may change any more.
    ASSERT_EQ(write(parse(written)), written) << testing::PrintToString(input);
  }

  // One mebibyte without a line end must arrive as a single block of full length, so no fixed line
  // limit may cut it.
  const std::string long_line(1 << 20, 'x');
  EXPECT_EQ(parse(long_line).blocks.at(0).text.size(), long_line.size());
  // The boneyard is never closed, so it swallows the whole line and leaves no block at all.
  EXPECT_TRUE(parse("/*" + long_line).blocks.empty());
  // All 262144 stars pair up and vanish, leaving only the letter. A search that started again from
  // every star would make this input very slow.
  std::string many_markers(1 << 18, '*');
  EXPECT_EQ(parse("a" + many_markers).blocks.at(0).text, "a");
}

// A file read the same whether its lines end in CR LF or LF, and whether a lone empty note
// follows it: the reader's shortcuts for files without either read as the whole path does.
TEST(FountainRead, LineEndsAndTrailingNoteChangeNothing) {
  std::mt19937 random(11);
  // Holds no carriage return, so the only ones in the second variant are those added below. The
  // "Title: T" entry makes some rounds begin with a title page.
  const std::string_view alphabet[] = {
      "\n", "\n\n", " ",  "  ",  "\t",    "*",     "**", "_", "\\",  "/*",   "*/",
      "#",  "===",  "[[", "]]",  "(",     ")",     "@",  "!", ".",   ">",    "<",
      "~",  "^",    ":",  "BOB", "INT. ", "word ", "é",  "ج", "a_b", "#12#", "Title: T\n"};
  for (int round = 0; round < 2000; ++round) {
    std::string input;
    const int pieces = static_cast<int>(random() % 80);
    for (int i = 0; i < pieces; ++i) input += alphabet[random() % std::size(alphabet)];
    std::string crlf;
    // Each newline becomes a pair and every other byte is copied unchanged, so the two inputs
    // differ in their line ends alone.
    for (char c : input) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const Script script = parse(input);
    // The two newlines end an unfinished last line and put a blank line before the note. The note
    // holds only a space, so it adds no note text and no block.
    for (const std::string& other : {crlf, input + "\n\n[[ ]]\n"}) {
      const Script again = parse(other);
      // Title page and blocks are compared in full, marks and notes included, which is stricter
      // than expect_blocks.
      ASSERT_EQ(again.title_page, script.title_page) << testing::PrintToString(other);
      ASSERT_EQ(again.blocks, script.blocks) << testing::PrintToString(other);
    }
  }
}

}  // namespace
}  // namespace vorlan_formats::fountain
