/*
 * Builds labels, paragraphs, page text and small controls with the interface's text helpers and
 * checks the element trees that come back, without drawing a picture. The text tests flatten spans
 * into small structs that compare and print easily. The geometry tests hand an element to a
 * toolkit UserInterface, rebuild it, then read the layout bounds or send pointer events and
 * collect the messages. UI_RTL is global state: it has to be set before a label is built, and the
 * fixture puts it back after each test. Width and break caches belong to a thread, so tests that
 * count entries from zero run in a new one.
 */
#include "interface/ui.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <thread>

#include "interface/faces.hpp"
#include "interface/nudge.hpp"
#include "interface/theme/theme.hpp"
#include "ui_support.hpp"

namespace vorlan::ui {
namespace {

using toolkit::TextData;
using toolkit::Weight;

constexpr Color kInk{0.2f, 0.2f, 0.2f, 1};

class Ui : public ::testing::Test {
 protected:
  // The application must exist, with the interface fonts loaded, before any text is measured;
  // later calls return the same instance.
  void SetUp() override { test::qt_app(); }
  // UI_RTL outlives a test, so a right-to-left case left set would change the marks in the labels
  // of the next one.
  void TearDown() override { UI_RTL = false; }
};

// The first span of a label with the font settings of the whole element, flattened so that one
// comparison covers them all. The stream operator lets a failed EXPECT_EQ print readable values.
struct Shown {
  std::string text;
  std::string family;
  Weight weight;
  float size;
  float line_height;
  friend bool operator==(const Shown&, const Shown&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << "'" << s.text << "' " << s.family << " " << int(s.weight) << " " << s.size << " "
              << s.line_height;
  }
};

// Takes the text from the first span and the rest from the element's own properties. A label
// without spans throws from at(0), and an unset size reads as 0, so it cannot pass for a real one.
Shown shown(const Element& e) {
  const TextData& d = text_data(e);
  return {d.spans.at(0).text, d.props.font.family, d.props.font.weight, d.props.size.value_or(0),
          d.props.line_height};
}

// Held as std::string so that the expected values below can be joined to literals with +.
const std::string kRlmS(kRlm), kThin(kThinSpace);
const std::string kFig(kFigtree), kArabic(kArabicFamily);

// Line feeds as the toolkit is handed them.
std::string as_shown(std::string text) {
  // Each pass removes one line feed and searches again from the start. It ends because the
  // separator put in holds no line feed itself.
  for (std::size_t at; (at = text.find('\n')) != std::string::npos;)
    text.replace(at, 1, kLineSeparator);
  return text;
}

TEST_F(Ui, PlainLabelsPickFontSizeAndMarks) {
  struct Case {
    bool rtl_interface;
    std::string text;
    float size;
    Shown want;
  };
  // Arabic letters bring a leading thin space, line height 1.75 and a larger size: 12 becomes 14,
  // but 13 becomes 14.5 and 16 becomes 17.5. Text without Arabic letters gets the right-to-left
  // mark instead, and only when the interface is right to left and the text holds an Urdu digit.
  const Case cases[] = {
      {false, "", 13, {"", kFig, Weight::Normal, 13, 1.3f}},
      {false, "Scenes", 13, {"Scenes", kFig, Weight::Normal, 13, 1.3f}},
      {false, "مناظر", 12, {kThin + "مناظر", kArabic, Weight::Normal, 14, 1.75f}},
      {false, "مناظر", 13, {kThin + "مناظر", kArabic, Weight::Normal, 14.5f, 1.75f}},
      {true, "مناظر", 16, {kThin + "مناظر", kArabic, Weight::Normal, 17.5f, 1.75f}},
      // An English word with an Urdu digit reads from the right under Urdu.
      {true, "Page ۳", 13, {kRlmS + "Page ۳", kFig, Weight::Normal, 13, 1.3f}},
      {false, "Page ۳", 13, {"Page ۳", kFig, Weight::Normal, 13, 1.3f}},
      // Urdu digits alone, marked to read from the right under Urdu or not: the Urdu
      // face, +2 whatever the size (never a face the system picks for the Latin one).
      {false, "۴۲٪", 16, {"۴۲٪", kArabic, Weight::Normal, 18, 1.4f}},
      {true, "۴۲٪", 16, {kRlmS + "۴۲٪", kArabic, Weight::Normal, 18, 1.4f}},
      {false, "42%", 12, {"42%", kFig, Weight::Normal, 12, 1.3f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Set before the call below, since the label's marks are chosen while it is built.
    UI_RTL = c.rtl_interface;
    EXPECT_EQ(shown(label_plain(c.text, c.size)), c.want);
  }
}

TEST_F(Ui, StrongIsSemiboldOnlyOutsideArabicScript) {
  EXPECT_EQ(shown(strong("Title", kInk, 15)), (Shown{"Title", kFig, Weight::Semibold, 15, 1.3f}));
  EXPECT_EQ(shown(strong("عنوان", kInk, 15)).weight, Weight::Normal);
  EXPECT_EQ(shown(strong("عنوان", kInk, 15)).family, kArabic);
  // Digits alone do not count as Arabic script for the weight, so they stay semibold in Figtree,
  // where a plain label would take the Arabic face. Size and line height still follow the digits:
  // 12 + 2 = 14, at 1.4.
  EXPECT_EQ(shown(strong("۱۲", kInk, 12)), (Shown{"۱۲", kFig, Weight::Semibold, 14, 1.4f}));
  EXPECT_EQ(text_data(label("x", kInk, 12)).props.color, kInk);
}

struct SpanView {
  std::string text;
  std::string family;
  float size;
  friend bool operator==(const SpanView&, const SpanView&) = default;
  friend std::ostream& operator<<(std::ostream& os, const SpanView& s) {
    return os << "'" << s.text << "' " << s.family << " " << s.size;
  }
};

std::vector<SpanView> spans_of(const std::vector<Span>& spans) {
  std::vector<SpanView> out;
  // The font is read through the span itself, so this works only for spans that carry their own
  // font, as the script runs do.
  for (const Span& s : spans) out.push_back({s.text, s.font->family, s.size.value_or(0)});
  return out;
}

TEST_F(Ui, ScriptRunsChangeOnlyAtLettersAndDigits) {
  const Font fig = figtree();
  // Empty text gives no spans at all, not one empty span; callers cannot count on a first one.
  EXPECT_TRUE(script_spans("", fig, 12).empty());
  EXPECT_EQ(spans_of(script_spans("12 INT.", fig, 12)),
            (std::vector<SpanView>{{"12 INT.", kFig, 12}}));
  // The space stays with the Latin run before it, and the Urdu digit opens a new run at 12 + 2 =
  // 14.
  EXPECT_EQ(spans_of(script_spans("Page ۳", fig, 12)),
            (std::vector<SpanView>{{"Page ", kFig, 12}, {"۳", kArabic, 14}}));
  // With no letter or digit to decide the script, the text stays in one run of the font passed in.
  EXPECT_EQ(spans_of(script_spans("...", fig, 12)), (std::vector<SpanView>{{"...", kFig, 12}}));
  // Punctuation travels with the run in progress; the mark comes first for Urdu.
  const Element e = mixed_text("(علی) Enters", kInk, fig, Wrapping::None, 13);
  // The opening bracket comes before any letter and takes the script of the first one after it;
  // the closing bracket and the space stay in that run. Only the Arabic run grows, from 13 to
  // 14.5.
  EXPECT_EQ(spans_of(text_data(e).spans),
            (std::vector<SpanView>{{kThin + "(علی) ", kArabic, 14.5f}, {"Enters", kFig, 13}}));
  // Line height belongs to the whole element, so one Arabic run gives the Latin run 1.75 as well.
  // Empty text falls back to 1.3, checked last.
  EXPECT_EQ(text_data(e).props.line_height, 1.75f);
  EXPECT_EQ(text_data(e).spans[1].color, kInk);
  EXPECT_EQ(text_data(mixed_text("", kInk, fig, Wrapping::None, 13)).props.line_height, 1.3f);
}

TEST_F(Ui, AnyScriptMixesOnlyLatinLettersWithArabicScript) {
  const Element mixed = any_script("Page ۳", kInk, false, 12);
  EXPECT_EQ(text_data(mixed).spans.size(), 2u);
  EXPECT_EQ(text_data(mixed).props.wrapping, Wrapping::None);
  EXPECT_EQ(text_data(mixed).props.line_height, 1.75f);
  // An accented letter is not a Latin letter here.
  const Element accented = any_script("é۳", kInk, true, 12);
  // With no Latin letter found the text is not split, so it remains a single span although it
  // holds two scripts.
  EXPECT_EQ(text_data(accented).spans.size(), 1u);
  EXPECT_EQ(text_data(accented).props.wrapping, Wrapping::None);
  EXPECT_EQ(text_data(any_script("Bold", kInk, true, 12)).props.font.weight, Weight::Semibold);
}

TEST_F(Ui, UrduParagraphsNeverEndInALoneWord) {
  const auto text_of = [](const Element& e) {
    std::string out;
    for (const Span& s : text_data(e).spans) out += s.text;
    return out;
  };
  // The last two words are joined; a two-word text, English, and a long last word are not.
  EXPECT_NE(text_of(paragraph("یہ ایک چھوٹا سا جملہ ہے", kInk, 13, 200)).find("جملہ\u00A0ہے"),
            std::string::npos);
  // With two words, a no-break space would tie the whole text into one piece that cannot wrap.
  EXPECT_EQ(text_of(paragraph("دو لفظ", kInk, 13, 200)).find("\u00A0"), std::string::npos);
  EXPECT_EQ(text_of(paragraph("Three short words", kInk, 13, 200)).find("\u00A0"),
            std::string::npos);
}

TEST_F(Ui, PageTextUsesThePageFaces) {
  // The fourth argument chooses between the Nastaliq face and Gulzar for Urdu. Nastaliq is set at
  // 13 for a requested 10 and needs the taller line height of 2.3.
  const Element nastaliq = page_text("علی", kInk, false, true, Wrapping::Word, 10, 200);
  EXPECT_EQ(spans_of(text_data(nastaliq).spans),
            (std::vector<SpanView>{{kThin + "علی", std::string(kInterfaceNastaliq), 13}}));
  EXPECT_EQ(text_data(nastaliq).props.line_height, 2.3f);
  const Element gulzar = page_text("علی", kInk, false, false, Wrapping::Word, 10, 200);
  EXPECT_EQ(text_data(gulzar).spans[0].font->family, kGulzar);
  EXPECT_EQ(text_data(gulzar).props.line_height, 1.75f);
  // English ignores the choice of Urdu face: the flag is true here as in the Nastaliq case, yet
  // the line height is 1.25. The third argument makes it bold.
  const Element english = page_text("INT. HOUSE", kInk, true, true, Wrapping::Word, 12, 200);
  EXPECT_EQ(text_data(english).props.line_height, 1.25f);
  EXPECT_EQ(text_data(english).spans[0].font->weight, Weight::Bold);
  // Right-to-left text holding English is broken for 90 % of the width.
  const std::string text = "علی اور احمد Hamid کے ساتھ بازار جاتے ہیں اور وہاں سے کتابیں لاتے ہیں";
  // The expected breaks below are computed for 180, which is 90 % of the 200 given here.
  const Element broken = page_text(text, kInk, false, true, Wrapping::Word, 12, 200);
  std::string joined;
  for (const Span& s : text_data(broken).spans) joined += s.text;
  // ... and its last two words are kept together, so that no line ends it alone.
  std::string want = as_shown(kThin + break_rtl_lines(text, 180, 12));
  // The last ordinary space is the one before the final word. The thin space at the head is a
  // different character and is not found by this search.
  want.replace(want.rfind(' '), 1, "\u00A0");
  EXPECT_EQ(joined, want);
  // Makes sure the text really was broken; otherwise the comparison above could pass on a single
  // line.
  EXPECT_NE(joined.find(kLineSeparator), std::string::npos);
}

TEST_F(Ui, MirroredReversesTheChildren) {
  // The spaces differ only in width, which is enough to tell the children apart after reversing.
  const Element row =
      mirrored(true, {toolkit::space(toolkit::Fixed(1)), toolkit::space(toolkit::Fixed(2)),
                      toolkit::space(toolkit::Fixed(3))});
  ASSERT_EQ(row.children.size(), 3u);
  EXPECT_EQ(toolkit::width_of(row.children[0]), toolkit::Fixed(3));
  EXPECT_EQ(toolkit::width_of(mirrored(false, {toolkit::space(toolkit::Fixed(1)),
                                               toolkit::space(toolkit::Fixed(2))})
                                  .children[0]),
            toolkit::Fixed(1));
}

// Lays the element out in a row inside a 600-wide window, so that it takes its natural width, and
// returns the width of the row's only child. The text must be narrower than the window for the
// result to mean anything.
float laid_out_width(Element e) {
  toolkit::UserInterface ui(test::text_defaults());
  ui.resize({600, 100});
  ui.rebuild(toolkit::row({std::move(e)}));
  return ui.layout().children.at(0).bounds.width;
}

TEST_F(Ui, SteadyLabelKeepsTheBoldWidth) {
  const float bold = laid_out_width(strong("Characters", kInk, 12));
  EXPECT_EQ(laid_out_width(steady_label("Characters", false, kInk, 12)), bold);
  EXPECT_EQ(laid_out_width(steady_label("Characters", true, kInk, 12)), bold);
  // Shows that the regular weight is narrower, without which the two equalities above would prove
  // nothing.
  EXPECT_GT(bold, laid_out_width(label("Characters", kInk, 12)));
  // Right-to-left: the visible label alone.
  EXPECT_TRUE(std::holds_alternative<TextData>(steady_label("کردار", false, kInk, 12).props));
}

// --- Widths and breaking ----------------------------------------------------------------------

TEST_F(Ui, BreakingByEstimatedWidths) {
  const std::string w4 = "ابجد";  // 4 Urdu letters: 4 × 0.42 × 14 = 23.52 at size 12
  struct Case {
    std::string text;
    float width;
    std::string want;
  };
  // Two words take 2 × 23.52 = 47.04 plus a space, which fits in 51.75 but not in 51.7. Each line
  // gets its own mark, empty lines too. At width 80 three words fit (just under 80), leaving one
  // alone, so the third moves down and the lines hold two and two. At 51.75 the first line has
  // only two words; giving one up would leave it a single word, so the last word stays alone.
  const Case cases[] = {
      {w4 + " " + w4, 51.75f, kRlmS + w4 + " " + w4},
      {w4 + " " + w4, 51.7f, kRlmS + w4 + "\n" + kRlmS + w4},
      {w4 + "  \t " + w4, 100, kRlmS + w4 + " " + w4},  // white space runs become one space
      {"  " + w4 + "  ", 100, kRlmS + w4},
      {w4 + "\n\n" + w4, 100, kRlmS + w4 + "\n" + kRlmS + "\n" + kRlmS + w4},
      {w4 + "\n", 100, kRlmS + w4 + "\n" + kRlmS},
      {"", 100, kRlmS},
      {w4 + "\r\n" + w4, 100, kRlmS + w4 + "\n" + kRlmS + w4},  // the \r is trailing white space
      // A 30-letter word (223.2 wide) stands alone; its neighbours take their own lines.
      {w4 + " " + std::string(30, 'a') + " " + w4, 100,
       kRlmS + w4 + "\n" + kRlmS + std::string(30, 'a') + "\n" + kRlmS + w4},
      // A last line of one word takes the word before it when that line keeps two.
      {w4 + " " + w4 + " " + w4 + " " + w4, 80,
       kRlmS + w4 + " " + w4 + "\n" + kRlmS + w4 + " " + w4},
      {w4 + " " + w4 + " " + w4, 51.75f, kRlmS + w4 + " " + w4 + "\n" + kRlmS + w4},
      // Vowel marks and the zero-width non-joiner add nothing.
      {"ابجد\u064E\u200C " + w4, 51.75f, kRlmS + "ابجد\u064E\u200C " + w4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(break_rtl_lines(c.text, c.width, 12), c.want);
  }
}

TEST_F(Ui, ParagraphBreaksRightToLeftTextWithLatinWords) {
  const std::string text = "یہ منظر INT. HOUSE میں ہے اور بہت لمبا ہے تاکہ ٹوٹ جائے";
  const Element e = paragraph(text, kInk, 12, 120);
  std::string joined;
  for (const Span& s : text_data(e).spans) joined += s.text;
  // The paragraph must use measured widths; the estimated default could break the same text
  // elsewhere.
  EXPECT_EQ(joined, as_shown(kThin + break_rtl_lines(text, 120, 12, LineWidths::Measured)));
  // Word wrapping stays on although the breaks are already in the text, so a line that is too wide
  // for its box would be wrapped again. The next test checks that this does not happen.
  EXPECT_EQ(text_data(e).props.wrapping, Wrapping::Word);
  // Urdu without Latin letters is a plain wrapping label.
  EXPECT_EQ(text_data(paragraph("صرف اردو", kInk, 12, 120)).props.font.family, kArabic);
}

// Broken by measure, a paragraph set in its width keeps its lines: none is wrapped again,
// which would leave a short line in the middle (estimates run short for Urdu).
TEST_F(Ui, MeasuredBreakingKeepsItsLinesWhenSet) {
  const std::string lesson =
      "اردو اسکرپٹ کے صفحات اسی طرح ترتیب دیں جیسے پاکستانی ٹی وی ڈرامے لکھے جاتے ہیں: ترتیبات، "
      "یہ اسکرپٹ، اردو، طرز: ٹی وی ڈرامہ۔ ہر منظر سین نمبر (جلی اور خط کشیدہ)، کردار، مقام اور "
      "وقت سے شروع ہوتا ہے؛ «کٹ» درمیان میں۔ درمیان میں «وقفہ» اشتہاری وقفہ ہے (\u2066Ctrl "
      "K\u2069، "
      "وقفہ شامل کریں)";
  for (const float width : {180.0f, 300.0f, 537.0f}) {
    SCOPED_TRACE(width);
    // Broken here on its own to learn how many lines are expected; the paragraph below does its
    // own breaking of the same text at the same width.
    const std::string broken = break_rtl_lines(lesson, width, 13, LineWidths::Measured);
    const Element e = paragraph(lesson, kInk, 13, width);
    const TextData& data = text_data(e);
    // Shapes the paragraph's spans as text set in a box of this width, with wrapping on, so a line
    // that measures too wide shows up as an extra line.
    const auto set = toolkit::Paragraph::shape({.spans = data.spans,
                                                .font = data.props.font,
                                                .size = 13,
                                                .line_height = 1.75f,
                                                .wrapping = Wrapping::Word,
                                                .max_width = width},
                                               std::string(kFigtree));
    // Two breaks mean three lines, and so on. A higher count means that a line was wrapped a
    // second time.
    EXPECT_EQ(set->lines().size(), std::size_t(std::ranges::count(broken, '\n')) + 1);
    EXPECT_LE(set->size().width, width);
  }
}

// A measured paragraph is broken once: its breaks are kept whole, and its candidate lines never
// reach the width cache (hundreds of comments would fill it and clear it every frame).
TEST_F(Ui, MeasuredBreaksAreKeptPerParagraphNotPerCandidateLine) {
  // A new thread starts with empty caches, which the exact counts of 300 and 301 below depend on.
  std::thread([] {
    const std::size_t widths = width_cache_size();
    std::vector<std::string> broken;
    for (int i = 0; i < 300; ++i) {
      // The number makes each text different, so each one needs an entry of its own.
      const std::string text =
          "یہ منظر " + std::to_string(i) +
          " بہت لمبا ہے، اسے Flashback کے بعد رکھیں اور آخری مکالمہ چھوٹا کر دیں";
      broken.push_back(break_rtl_lines(text, 200, 13, LineWidths::Measured));
      // The uncached mode must give the same breaks and store nothing: the 300 texts leave 300
      // entries, though each is broken twice.
      EXPECT_EQ(broken.back(), break_rtl_lines(text, 200, 13, LineWidths::Uncached));
      EXPECT_GT(std::ranges::count(broken.back(), '\n'), 0) << "broken into lines";
    }
    // Measuring candidate lines while breaking has added nothing to the width cache since the
    // count was taken.
    EXPECT_EQ(width_cache_size(), widths);
    EXPECT_EQ(break_cache_size(), 300u);
    // Asked again, from the kept breaks; another width is another entry.
    EXPECT_EQ(break_rtl_lines(
                  "یہ منظر 7 بہت لمبا ہے، اسے Flashback کے بعد رکھیں اور آخری مکالمہ چھوٹا کر دیں",
                  200, 13, LineWidths::Measured),
              broken[7]);
    EXPECT_EQ(break_cache_size(), 300u);
    (void)break_rtl_lines("یہ منظر 7", 120, 13, LineWidths::Measured);
    // A text and width not asked for before add exactly one entry.
    EXPECT_EQ(break_cache_size(), 301u);
  }).join();
}

// An English paragraph holding an Urdu word keeps the English pitch on every line, the line with
// the word included.
TEST_F(Ui, EnglishParagraphsHoldingUrduKeepTheirPitch) {
  const std::string text =
      "Type INT. or EXT. and the scene heading follows; in an Urdu script type اندرونی instead, "
      "and the rest of the line is the place and the time of day, as the page shows it.";
  // Shapes a paragraph with the line height and base pitch its element carries. The base pitch
  // must be passed along, as it is what the line heights are checked for here.
  const auto set_of = [](std::string_view text) {
    const Element e = paragraph(text, kInk, 13, 260);
    const TextData& data = text_data(e);
    return toolkit::Paragraph::shape({.spans = data.spans,
                                      .font = data.props.font,
                                      .size = 13,
                                      .line_height = data.props.line_height,
                                      .wrapping = Wrapping::Word,
                                      .max_width = 260,
                                      .base_pitch = data.props.base_pitch},
                                     std::string(kFigtree));
  };
  // The reference height comes from English text alone, set with the same size and width.
  const float english = set_of("Type INT. or EXT.")->lines().at(0).height;
  const auto set = set_of(text);
  // Three lines at least, so that lines without the Urdu word are compared as well as the one that
  // holds it.
  ASSERT_GE(set->lines().size(), 3u);
  std::size_t urdu_lines = 0;
  for (std::size_t i = 0; i < set->lines().size(); ++i) {
    const auto& line = set->lines()[i];
    SCOPED_TRACE(set->text().substr(line.start, line.end - line.start));
    // The test for Arabic script adds 0 or 1, counting the lines that hold the Urdu word.
    urdu_lines += has_arabic_script(set->text().substr(line.start, line.end - line.start));
    EXPECT_NEAR(line.height, english, 0.01f);
    // Line i must start at i times the English height; one taller line would push down all those
    // after it.
    EXPECT_NEAR(line.top, float(i) * english, 0.01f);
  }
  // Proves that the Urdu word did reach a checked line, and stands on one line only.
  EXPECT_EQ(urdu_lines, 1u);
}

TEST_F(Ui, WidthsAreCachedPerTextSizeAndWeight) {
  EXPECT_EQ(line_width("", false, 12), 0);
  // Counted as a difference, because earlier tests on this thread may have left entries in the
  // cache.
  const std::size_t before = width_cache_size();
  const float w = line_width("INT. HOUSE – DAY", false, 12);
  EXPECT_GT(w, 50);
  EXPECT_EQ(line_width("INT. HOUSE – DAY", false, 12), w);
  // Figtree's semibold capitals run as wide as its regular ones, to a few hundredths.
  EXPECT_NE(line_width("INT. HOUSE – DAY", true, 12), w);
  EXPECT_GT(line_width("INT. HOUSE – DAY", false, 12.5f), w);
  // The three new entries are regular at 12, semibold at 12 and regular at 12.5. The repeated
  // question adds none.
  EXPECT_EQ(width_cache_size(), before + 3);
  // The cached answer equals a fresh measure on another thread's empty cache.
  float fresh = 0;
  // Joined at once, so the result is written before it is compared below.
  std::thread([&] { fresh = line_width("اندرونی۔ گھر – دن", false, 12); }).join();
  EXPECT_EQ(line_width("اندرونی۔ گھر – دن", false, 12), fresh);
  EXPECT_GT(fresh, 40);
}

TEST_F(Ui, TheWidthCacheIsClearedPastItsLimit) {
  std::thread([] {
    // The numbers 0 to 4096 make 4097 entries, and all are still held. The size is checked when a
    // further text is added: the whole cache is then emptied and the new entry stored, which
    // leaves 1.
    for (int i = 0; i < 4097; ++i) line_width(std::to_string(i), false, 1);
    EXPECT_EQ(width_cache_size(), 4097u);
    line_width("one more", false, 1);
    EXPECT_EQ(width_cache_size(), 1u);
    // This entry went with the others, so asking for it adds one again and the count becomes 2.
    line_width("0", false, 1);  // measured again
    EXPECT_EQ(width_cache_size(), 2u);
  }).join();
}

TEST_F(Ui, StartLineAlignsByDirectionWhenItDoesNotFit) {
  const std::string urdu = "اندرونی۔ بہت بڑا پرانا گھر – دن";
  const float w = line_width(urdu, false, 13);
  {
    // A width equal to the text's own still fits; only a narrower one counts as overflow.
    auto [e, overflow] = start_line(false, urdu, kInk, false, 13, w);  // exactly fits
    EXPECT_FALSE(overflow);
    EXPECT_EQ(std::get<toolkit::ContainerProps>(e.props).align_x, toolkit::Align::Start);
  }
  {
    auto [e, overflow] = start_line(false, urdu, kInk, false, 13, w - 1);
    // The overflow value is the direction of the text that did not fit, and is empty when it fits.
    EXPECT_EQ(overflow, Direction::RightToLeft);
    EXPECT_TRUE(std::get<toolkit::ContainerProps>(e.props).clip);
    // Aligned right inside a clipped box, Urdu keeps its first words in view and loses the end of
    // the line.
    EXPECT_EQ(text_data(e.children.at(0)).props.align_x, toolkit::TextAlign::Right);
  }
  {
    auto [e, overflow] = start_line(true, "INT. A VERY LONG PLACE - DAY", kInk, true, 13, 20);
    EXPECT_EQ(overflow, Direction::LeftToRight);
    EXPECT_EQ(text_data(e.children.at(0)).props.align_x, toolkit::TextAlign::Left);
  }
  {
    auto [e, overflow] = start_line(true, "12.34 -- 56", kInk, false, 13, 5);
    // Digits and dashes have no letters to give a direction, and count as left to right.
    EXPECT_EQ(overflow, Direction::LeftToRight);
    EXPECT_EQ(text_data(e.children.at(0)).props.align_x, toolkit::TextAlign::Left);
  }
}

// --- Layout helpers ---------------------------------------------------------------------------

float nudge_y(const Element& e) {
  const auto* custom = std::get_if<toolkit::CustomData>(&e.props);
  if (!custom) return 0;
  // The cast is unchecked, so an element passed here must hold either a Nudge or no custom widget
  // at all. Without one the offset reads as 0.
  return static_cast<const nudge::Nudge&>(*custom->widget).offset().y;
}

TEST_F(Ui, OpticalCentringByScript) {
  const auto y = [](std::string_view text) {
    return nudge_y(centred_in_control(text, label_plain(text, 12)));
  };
  // A negative offset lifts the drawing. Arabic letters rise by 1, Urdu digits by 1.5, and Latin
  // text or digits stay put; empty text is treated like Urdu digits.
  EXPECT_EQ(y("مناظر"), -1.0f);
  EXPECT_EQ(y("۱۲"), -1.5f);
  EXPECT_EQ(y(""), -1.5f);
  EXPECT_EQ(y("Scenes"), 0.0f);
  EXPECT_EQ(y("12"), 0.0f);
}

TEST_F(Ui, NudgeMovesTheDrawingButNotThePresses) {
  toolkit::UserInterface ui(test::text_defaults());
  ui.resize({100, 60});
  // The button is 20 high and laid out from y 20 to 40, but the nudge draws it from 10 to 30. A
  // press at 35 therefore tells the two places apart.
  const Element button = toolkit::button(toolkit::space(toolkit::Fixed(40), toolkit::Fixed(20)),
                                         {.on_press = std::any(7), .padding = 0});
  ui.rebuild(toolkit::container(nudge::nudge(button, {0, -10}), {.padding = 20}));
  // Laid out at (20, 20); a press at y 35 is inside the laid-out button only.
  ui.dispatch(toolkit::event::PointerMoved{{30, 35}});
  ui.dispatch(toolkit::event::PointerPressed{toolkit::MouseButton::Left, {30, 35}});
  ui.dispatch(toolkit::event::PointerReleased{toolkit::MouseButton::Left, {30, 35}});
  const auto messages = ui.take_messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(std::any_cast<int>(messages[0]), 7);
  // The layout itself is not moved by the nudge.
  EXPECT_EQ(ui.layout().children.at(0).bounds.y, 20);
}

TEST_F(Ui, KeyCaps) {
  // Two spaces separate the caps. A single space belongs to the key's name, as in Page Up below.
  EXPECT_EQ(key_caps("Ctrl  Shift  K", false).children.size(), 3u);
  const Element words = key_caps("Page Up  Home", false);
  ASSERT_EQ(words.children.size(), 2u);
  EXPECT_EQ(text_data(words.children[0].children[0]).spans[0].text, "Page Up");
  // Spaces at either end make no empty caps, and a third space between two keys is dropped.
  EXPECT_EQ(key_caps("  Ctrl   K  ", false).children.size(), 2u);
  EXPECT_TRUE(key_caps("", false).children.empty());
  const Element reversed = key_caps("Ctrl  K", true);
  EXPECT_EQ(text_data(reversed.children[0].children[0]).spans[0].text, "K");
  const Element urdu_cap = keycap("گ");
  // A cap keeps Figtree and medium weight even for an Urdu letter, unlike a plain label, but takes
  // the 1.75 line height of Arabic script.
  EXPECT_EQ(shown(urdu_cap.children[0]).family, kFig);
  EXPECT_EQ(shown(urdu_cap.children[0]).weight, Weight::Medium);
  EXPECT_EQ(shown(urdu_cap.children[0]).size, 13);
  EXPECT_EQ(shown(urdu_cap.children[0]).line_height, 1.75f);
}

TEST_F(Ui, AlignedAndSegmentedGeometry) {
  toolkit::UserInterface ui(test::text_defaults());
  ui.resize({300, 100});
  ui.rebuild(
      toolkit::column({aligned(true, toolkit::space(toolkit::Fixed(40), toolkit::Fixed(10))),
                       aligned(false, toolkit::space(toolkit::Fixed(40), toolkit::Fixed(10)))}));
  const auto& rows = ui.layout().children;
  // The row is 300 wide and the space 40, so right alignment puts it at 300 - 40 = 260.
  EXPECT_EQ(rows[0].children[0].bounds.x, 260);
  EXPECT_EQ(rows[1].children[0].bounds.x, 0);

  const std::pair<int, std::string_view> options[] = {{1, "A"}, {2, "B"}, {3, "C"}};
  // The 2 is the chosen value, and the function turns the pressed option's value into the message:
  // option 3 sends 30.
  const Element control = segmented<int>(true, options, 2, [](int v) { return v * 10; });
  ui.rebuild(toolkit::row({control}));
  EXPECT_EQ(ui.layout().children[0].bounds.height, 30);
  // Reversed: C, B, A from the left; pressing the first sends C's value.
  const auto& buttons = ui.layout().children[0].children[0].children;
  ASSERT_EQ(buttons.size(), 3u);
  // Bounds are relative to the parent, so the track's inset of 2 is added to reach window
  // coordinates. The point is 3 in from the button's left edge and 13 down, half its height of 26.
  const toolkit::Point c{2 + buttons[0].bounds.x + 3, 2 + buttons[0].bounds.y + 13};
  ui.dispatch(toolkit::event::PointerMoved{c});
  ui.dispatch(toolkit::event::PointerPressed{toolkit::MouseButton::Left, c});
  ui.dispatch(toolkit::event::PointerReleased{toolkit::MouseButton::Left, c});
  const auto sent = ui.take_messages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(std::any_cast<int>(sent[0]), 30);
  // One option is one 26-pixel button in a 30-pixel track; no match chooses none.
  const std::pair<int, std::string_view> one[] = {{1, "Only"}};
  // The value 9 matches no option; the control is still built, at the same height.
  ui.rebuild(toolkit::row({segmented<int>(false, one, 9, [](int v) { return v; })}));
  EXPECT_EQ(ui.layout().children[0].bounds.height, 30);
  EXPECT_EQ(ui.layout().children[0].children[0].children[0].bounds.height, 26);
}

}  // namespace
}  // namespace vorlan::ui
