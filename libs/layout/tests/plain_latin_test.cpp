// Plain Latin paragraphs set without Pango's line breaking: the lines, runs and glyphs are those
// Pango's own layout gives, to the bit, over English and mixed English and Urdu paragraphs at
// every width and alignment of a script, and the paragraph's Pango layout, laid out when queried,
// breaks the same lines.
#include "page_fixture.hpp"

#include <vorlan_layout/cursor.hpp>

#include "../src/plain_latin.hpp"
#include "../src/shape_paragraph.hpp"
#include "../src/shaping_helpers.hpp"

#include <pango/pango.h>

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

namespace vorlan_layout::typeset::testing {
namespace {

constexpr std::string_view kWords[] = {"the",
                                       "a",
                                       "she",
                                       "looks",
                                       "at",
                                       "door",
                                       "window",
                                       "I",
                                       "can't",
                                       "MAYA'S",
                                       "believe",
                                       "rain",
                                       "across",
                                       "table",
                                       "phone",
                                       "rings",
                                       "keys",
                                       "Dr.",
                                       "ahmed",
                                       "&",
                                       "3",
                                       "1,200",
                                       "happening",
                                       "accident",
                                       "tonight",
                                       "x",
                                       "supercalifragilistic",
                                       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                                       "(beat)",
                                       "(O.S.)",
                                       "\"now\"",
                                       "'yes'",
                                       "why?",
                                       "stop!",
                                       "listen:",
                                       "wait;",
                                       "-",
                                       "(into",
                                       "phone)"};
constexpr std::string_view kUrdu[] = {"بارش", "دروازہ", "آہستہ", "کیوں", "خاموش"};

// Sentences of random words, now and then an Urdu one or a mark the plain path leaves to Pango.
std::vector<std::string> paragraphs(std::size_t count, bool mixed) {
  std::mt19937 random(11);
  std::vector<std::string> out;
  for (std::size_t p = 0; p < count; ++p) {
    std::string text;
    const std::size_t words = 1 + random() % 45;
    for (std::size_t k = 0; k < words; ++k) {
      // Now and then two spaces, as many writers type after a full stop, or three.
      if (k) text += random() % 5 == 0 ? (random() % 4 == 0 ? "   " : "  ") : " ";
      if (mixed && random() % 9 == 0) {
        text += kUrdu[random() % std::size(kUrdu)];
      } else {
        text += kWords[random() % std::size(kWords)];
      }
    }
    if (text.front() == '-') text.insert(0, "So");
    if (text.back() == '-') text += " on";
    out.push_back(std::move(text));
  }
  return out;
}

void expect_same(const Shaped& plain, const Shaped& pango, const std::string& what) {
  ASSERT_EQ(plain.layout.lines.size(), pango.layout.lines.size()) << what;
  EXPECT_EQ(plain.layout.pango_dx, pango.layout.pango_dx) << what;
  for (std::size_t l = 0; l < plain.layout.lines.size(); ++l) {
    const Line& a = plain.layout.lines[l];
    const Line& b = pango.layout.lines[l];
    const std::string at = what + " line " + std::to_string(l);
    EXPECT_EQ(a.range, b.range) << at;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.offset), std::bit_cast<std::uint32_t>(b.offset)) << at;
    EXPECT_EQ(a.advance, b.advance) << at;
    EXPECT_EQ(a.top, b.top) << at;
    EXPECT_EQ(a.bottom, b.bottom) << at;
    EXPECT_EQ(a.baseline, b.baseline) << at;
    ASSERT_EQ(a.runs.size(), b.runs.size()) << at;
    for (std::size_t r = 0; r < a.runs.size(); ++r) {
      const Run& x = a.runs[r];
      const Run& y = b.runs[r];
      EXPECT_EQ(x.range, y.range) << at;
      EXPECT_EQ(x.level, y.level) << at;
      EXPECT_EQ(x.font.get(), y.font.get()) << at;
      EXPECT_EQ(x.offset, y.offset) << at;
      EXPECT_EQ(x.advance, y.advance) << at;
      EXPECT_EQ(x.baseline, y.baseline) << at;
      EXPECT_EQ(x.underline, y.underline) << at;
      EXPECT_TRUE(x.glyphs == y.glyphs) << at;
    }
  }
}

struct Request {
  float width;
  Alignment align;
  float size = 12;
};
// Every column of a script and every alignment, and sizes other than the page's.
constexpr Request kRequests[] = {
    {432, Alignment::Start},     {252, Alignment::Start},     {237.6f, Alignment::Start},
    {172.8f, Alignment::Start},  {432, Alignment::End},       {252, Alignment::Center},
    {100.3f, Alignment::Center}, {300, Alignment::Start, 18}, {252, Alignment::End, 10.5f}};

TEST(PlainLatin, SetsTheLinesPangoSets) {
  Typesetter& t = shared_typesetter();
  for (const bool mixed : {false, true}) {
    std::size_t plain_ones = 0;
    const auto texts = paragraphs(400, mixed);
    for (const auto& text : texts) {
      plain_ones += detail::plain_latin_text("\u200E" + text, 4096);
      for (const Request& r : kRequests) {
        const Shaped plain =
            detail::shape_paragraph(t, text, {}, r.width, r.size, false, r.align, kScriptInk, true);
        const Shaped pango = detail::shape_paragraph(t, text, {}, r.width, r.size, false, r.align,
                                                     kScriptInk, false);
        expect_same(plain, pango, "\"" + text + "\" at " + std::to_string(r.width));
        // Its own layout, laid out by Pango on a query, breaks the same lines.
        ASSERT_EQ(plain.layout.pieces.size(), 1u);
        PangoLayout* layout = plain.layout.pieces.front().pango.get();
        ASSERT_EQ(static_cast<std::size_t>(pango_layout_get_line_count(layout)),
                  plain.layout.lines.size());
        for (std::size_t l = 0; l < plain.layout.lines.size(); ++l) {
          const PangoLayoutLine* line = pango_layout_get_line_readonly(layout, static_cast<int>(l));
          EXPECT_EQ(static_cast<std::size_t>(line->start_index), plain.layout.lines[l].range.start);
        }
      }
    }
    // Most of the English paragraphs take the plain path, which the comparison is for.
    EXPECT_GT(plain_ones, texts.size() / (mixed ? 8 : 2)) << mixed;
  }
}

// The caret of every position, both sides of it, read from the plain path's own lines, is where
// Pango's layout of the same paragraph puts it.
TEST(PlainLatin, PutsTheCaretWherePangoPutsIt) {
  Typesetter& t = shared_typesetter();
  std::size_t compared = 0;
  for (const auto& text : paragraphs(160, false)) {
    for (const Request& r : kRequests) {
      const Shaped plain =
          detail::shape_paragraph(t, text, {}, r.width, r.size, false, r.align, kScriptInk, true);
      if (!detail::set_as_plain_latin(plain)) continue;
      const Shaped pango =
          detail::shape_paragraph(t, text, {}, r.width, r.size, false, r.align, kScriptInk, false);
      ASSERT_FALSE(detail::set_as_plain_latin(pango));
      ++compared;
      for (std::size_t i = 0; i <= plain.text.size() + 1; ++i) {
        for (const bool upstream : {false, true}) {
          const cursor::Cursor c{i, upstream};
          const std::string at = "\"" + text + "\" at " + std::to_string(r.width) + " index " +
                                 std::to_string(i) + (upstream ? " upstream" : "");
          const cursor::Box a = cursor::caret_box(plain, c, 1.5f);
          const cursor::Box b = cursor::caret_box(pango, c, 1.5f);
          // The first difference alone: one wrong rule would differ at thousands of places.
          if (cursor::line_of(plain, c) != cursor::line_of(pango, c) || !(a == b) ||
              std::bit_cast<std::uint32_t>(a.x0) != std::bit_cast<std::uint32_t>(b.x0)) {
            ADD_FAILURE() << at << ": line " << cursor::line_of(plain, c) << " against "
                          << cursor::line_of(pango, c) << ", x " << a.x0 << " against " << b.x0
                          << ", y " << a.y0 << " against " << b.y0;
            return;
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 400u);
}

// Paragraphs shaped by the helper threads and handed over keep to the plain path's carets, as
// the calling thread's own do.
TEST(PlainLatin, AHelpersParagraphKeepsItsCarets) {
  Typesetter& t = shared_typesetter();
  const auto texts = paragraphs(600, false);
  const vorlan_core::emphasis::Marks none;
  std::vector<detail::ShapeJob> jobs;
  for (const auto& text : texts) jobs.push_back({text, &none, 432, 12, false, Alignment::Start});
  const std::size_t helpers = t.helper_threads;
  t.helper_threads = 2;
  const std::vector<Shaped> shaped = detail::shape_jobs(t, jobs);
  t.helper_threads = helpers;
  std::size_t plain = 0;
  for (std::size_t j = 0; j < texts.size(); ++j) {
    const Shaped own =
        detail::shape_paragraph(t, texts[j], {}, 432, 12, false, Alignment::Start, kScriptInk);
    ASSERT_EQ(detail::set_as_plain_latin(shaped[j]), detail::set_as_plain_latin(own)) << texts[j];
    plain += detail::set_as_plain_latin(own);
    const cursor::Cursor middle{shaped[j].text.size() / 2, false};
    EXPECT_EQ(cursor::caret_box(shaped[j], middle, 1), cursor::caret_box(own, middle, 1));
  }
  EXPECT_GT(plain, texts.size() / 2);
}

// The first difference between two settings of a paragraph, or nothing.
std::string first_difference(const Shaped& plain, const Shaped& pango) {
  const auto& a = plain.layout.lines;
  const auto& b = pango.layout.lines;
  if (a.size() != b.size())
    return std::to_string(a.size()) + " lines against " + std::to_string(b.size());
  for (std::size_t l = 0; l < a.size(); ++l) {
    const std::string at = "line " + std::to_string(l) + ": ";
    if (!(a[l].range == b[l].range))
      return at + std::to_string(a[l].range.start) + ".." + std::to_string(a[l].range.end) +
             " against " + std::to_string(b[l].range.start) + ".." + std::to_string(b[l].range.end);
    if (std::bit_cast<std::uint32_t>(a[l].offset) != std::bit_cast<std::uint32_t>(b[l].offset) ||
        a[l].advance != b[l].advance)
      return at + "offset or advance";
    if (a[l].runs.size() != b[l].runs.size()) return at + "runs";
    for (std::size_t r = 0; r < a[l].runs.size(); ++r)
      if (!(a[l].runs[r].glyphs == b[l].runs[r].glyphs)) return at + "glyphs";
  }
  return {};
}

// Strings of the path's own characters, few letters and many marks and digits, so that words
// are short and every pair of characters meets at a line's end: where the path and Pango break
// differently, lines differ, and so do the carets read from them.
TEST(PlainLatin, BreaksWherePangoBreaksCharacterByCharacter) {
  constexpr std::string_view kCharacters = "aKxW7390.,;:'\"!?()&-    ";
  Typesetter& t = shared_typesetter();
  std::mt19937 random(89);
  std::size_t compared = 0;
  for (std::size_t k = 0; k < 6000; ++k) {
    std::string drawn;
    const std::size_t length = 8 + random() % 90;
    while (drawn.size() < length) drawn += kCharacters[random() % kCharacters.size()];
    // Spaces put where the path would not take the string otherwise (a dash between spaces,
    // nothing straight after "!", "?" or ")" but what closes), so that most strings are tried.
    std::string text;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const char c = drawn[i];
      const char next = i + 1 < drawn.size() ? drawn[i + 1] : ' ';
      if ((c == '-' || c == '(') && !text.empty() && text.back() != ' ') text += ' ';
      text += c;
      if (c == '-' ||
          (std::string_view("!?)").contains(c) && !std::string_view(" .,;:!?)\"'").contains(next)))
        text += ' ';
    }
    while (!text.empty() && (text.front() == ' ' || text.front() == '-')) text.erase(0, 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!detail::plain_latin_text("\u200E" + text, 4096)) continue;
    for (const Request& r : {Request{72, Alignment::Start}, Request{100.3f, Alignment::Center},
                             Request{252, Alignment::End}}) {
      const Shaped plain =
          detail::shape_paragraph(t, text, {}, r.width, r.size, false, r.align, kScriptInk, true);
      if (!detail::set_as_plain_latin(plain)) continue;
      const Shaped pango =
          detail::shape_paragraph(t, text, {}, r.width, r.size, false, r.align, kScriptInk, false);
      ++compared;
      const std::string difference = first_difference(plain, pango);
      if (!difference.empty()) {
        std::string shown;
        for (const Shaped* s : {&plain, &pango}) {
          for (const Line& line : s->layout.lines)
            shown +=
                "[" + s->text.substr(line.range.start, line.range.end - line.range.start) + "]";
          shown += "\n";
        }
        ADD_FAILURE() << "\"" << text << "\" at " << r.width << ": " << difference << "\n" << shown;
        return;
      }
      // And its carets, read from those lines, are Pango's.
      for (std::size_t at = 0; at <= plain.text.size(); ++at) {
        for (const bool upstream : {false, true}) {
          const cursor::Cursor c{at, upstream};
          const cursor::Box a = cursor::caret_box(plain, c, 1);
          const cursor::Box b = cursor::caret_box(pango, c, 1);
          if (!(a == b)) {
            ADD_FAILURE() << "\"" << text << "\" at " << r.width << ": caret at " << at
                          << (upstream ? " upstream" : "") << " x " << a.x0 << " against " << b.x0
                          << ", y " << a.y0 << " against " << b.y0;
            return;
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 3000u);
}

TEST(PlainLatin, LeavesToPangoWhatItMayBreakOtherwise) {
  struct Case {
    std::string_view text;
    bool plain;
  };
  constexpr Case kCases[] = {
      {"She looks at the door.", true},
      {"INT. MAYA'S APARTMENT - KITCHEN - NIGHT", true},
      {"(beat) \"Now,\" she says: it's 3 o'clock & late!", true},
      {"INT./EXT. CAR", false},  // a break after "/"
      {"well-known", false},     // after a hyphen
      {"wait -- no", false},     // a dash that hangs
      {"Two.  Spaces,   three", true},
      {" leading", false},                          // a line of spaces alone
      {"trailing ", false},                         // a last line's space
      {"what?no", false},                           // a break after "?"
      {"end.(aside)", false},                       // after a full stop, before "("
      {"tab\there", false},                         // a tab's width
      {"line\nbreak", false},                       // a hard break
      {"caf\xc3\xa9", false},                       // beyond ASCII
      {"\xd8\xa8\xd8\xa7\xd8\xb1\xd8\xb4", false},  // Urdu
      {"", false},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(detail::plain_latin_text("\u200E" + std::string(c.text), 4096), c.plain) << c.text;
  EXPECT_FALSE(
      detail::plain_latin_text("\u200F"
                               "text",
                               4096));                                              // right to left
  EXPECT_FALSE(detail::plain_latin_text("\u200E" + std::string(5000, 'a'), 4096));  // items
}

}  // namespace
}  // namespace vorlan_layout::typeset::testing
