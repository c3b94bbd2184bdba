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
    // What is read of a line's place without making it agrees with the line.
    const LineBox box = plain.layout.lines.box(l);
    EXPECT_EQ(box.range, a.range) << at;
    EXPECT_EQ(box.top, a.top) << at;
    EXPECT_EQ(box.bottom, a.bottom) << at;
    EXPECT_EQ(box.baseline, a.baseline) << at;
    EXPECT_EQ(box.ink, a.ink) << at;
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
      plain_ones += detail::plain_latin_text("\u200E" + text);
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
    if (!detail::plain_latin_text("\u200E" + text)) continue;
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

// Words of `kWords` up to `bytes`, sentences of the plain path's characters.
std::string prose(std::mt19937& random, std::size_t bytes) {
  std::string text = "So";
  while (text.size() < bytes) {
    text += ' ';
    std::string_view word = kWords[random() % std::size(kWords)];
    if (word.size() > 20) word = "rain";  // wider than the narrow columns below
    text += word;
  }
  if (text.back() == '-') text += " on";
  return text;
}

// Pieces that follow each other, each of whole lines and less than an item, its Pango layout
// breaking its own lines where the paragraph's lines are.
void expect_pieces(const Shaped& shaped, const std::string& what) {
  const auto& pieces = shaped.layout.pieces;
  const auto& lines = shaped.layout.lines;
  ASSERT_FALSE(pieces.empty()) << what;
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const Piece& piece = pieces[p];
    const std::size_t own_end = p + 1 < pieces.size() ? pieces[p + 1].first_line : lines.size();
    ASSERT_LT(piece.first_line, own_end) << what << " piece " << p;
    EXPECT_EQ(piece.start, piece.first_line == 0 ? 0 : lines[piece.first_line].range.start)
        << what << " piece " << p;
    EXPECT_EQ(piece.end, lines[own_end - 1].range.end) << what << " piece " << p;
    if (p + 1 < pieces.size()) {
      EXPECT_EQ(pieces[p + 1].start, piece.end) << what;
    }
    EXPECT_LE(piece.end - piece.start, 4096u) << what << " piece " << p;
    PangoLayout* layout = piece.pango.get();
    for (std::size_t l = piece.first_line; l < own_end; ++l) {
      const PangoLayoutLine* line =
          pango_layout_get_line_readonly(layout, static_cast<int>(l - piece.first_line));
      ASSERT_NE(line, nullptr) << what << " line " << l;
      EXPECT_EQ(piece.start + static_cast<std::size_t>(line->start_index), lines[l].range.start)
          << what << " line " << l;
    }
  }
}

// Where the queries that Pango answers agree on two settings of one text: points on every
// `stride`th line (0: on the lines of `from`..`to`), and the carets and visual moves from every
// index of `from`..`to`. The first difference, or nothing.
std::string query_difference(const Shaped& a, const Shaped& b, std::size_t from, std::size_t to,
                             std::size_t stride) {
  const auto& lines = a.layout.lines;
  for (std::size_t l = 0; l < lines.size(); l += std::max<std::size_t>(stride, 1)) {
    if (stride == 0 && (lines[l].range.end < from || lines[l].range.start > to)) continue;
    const float y = (lines[l].top + lines[l].bottom) / 2;
    for (const float x : {-5.0f, lines[l].offset + 0.3f, lines[l].offset + lines[l].advance / 2,
                          lines[l].offset + lines[l].advance - 1, a.width + 20}) {
      if (!(cursor::from_point(a, x, y) == cursor::from_point(b, x, y)))
        return "point on line " + std::to_string(l) + " at " + std::to_string(x);
      if (!(cursor::word_at(a, x, y) == cursor::word_at(b, x, y)))
        return "word on line " + std::to_string(l) + " at " + std::to_string(x);
    }
  }
  to = std::min(to, a.text.size());
  for (std::size_t i = from; i <= to; ++i) {
    for (const bool upstream : {false, true}) {
      for (const bool right : {false, true}) {
        const cursor::Cursor c{i, upstream};
        const cursor::Cursor x = cursor::move_visually(a, c, right);
        const cursor::Cursor y = cursor::move_visually(b, c, right);
        if (!(x == y))
          return "move " + std::string(right ? "right" : "left") + " from " + std::to_string(i) +
                 (upstream ? " upstream: " : ": ") + std::to_string(x.index) + " against " +
                 std::to_string(y.index);
      }
      if (!(cursor::caret_box(a, {i, upstream}, 1) == cursor::caret_box(b, {i, upstream}, 1)))
        return "caret at " + std::to_string(i);
    }
  }
  return {};
}

// Lines drawn alike: the same places and the same glyphs, in whatever runs of one font.
void expect_drawn_alike(const Shaped& a, const Shaped& b, const std::string& what) {
  ASSERT_EQ(a.layout.lines.size(), b.layout.lines.size()) << what;
  for (std::size_t l = 0; l < a.layout.lines.size(); ++l) {
    const Line& x = a.layout.lines[l];
    const Line& y = b.layout.lines[l];
    const std::string at = what + " line " + std::to_string(l);
    ASSERT_EQ(x.range, y.range) << at;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(x.offset), std::bit_cast<std::uint32_t>(y.offset)) << at;
    ASSERT_EQ(x.advance, y.advance) << at;
    ASSERT_EQ(x.top, y.top) << at;
    ASSERT_EQ(x.bottom, y.bottom) << at;
    ASSERT_EQ(x.baseline, y.baseline) << at;
    std::vector<Glyph> gx, gy;
    for (const Run& run : x.runs) gx.insert(gx.end(), run.glyphs.begin(), run.glyphs.end());
    for (const Run& run : y.runs) {
      ASSERT_EQ(run.font.get(), x.runs.front().font.get()) << at;
      gy.insert(gy.end(), run.glyphs.begin(), run.glyphs.end());
    }
    ASSERT_EQ(gx, gy) << at;
  }
}

// The paragraph with one Pango layout of its whole text, as the plain path gives a short one.
Shaped in_one_layout(const Shaped& shaped) {
  Shaped out = shaped;
  PangoLayout* layout = pango_layout_copy(shaped.layout.pieces.front().pango.get());
  pango_layout_set_text(layout, out.text.data(), static_cast<int>(out.text.size()));
  detail::mark_plain_latin(layout);
  out.layout.pieces = {
      Piece{std::shared_ptr<PangoLayout>(layout, g_object_unref), 0, out.text.size(), 0}};
  return out;
}

// A paragraph longer than an item holds takes the plain path too: its lines are drawn as Pango
// draws them (which cuts them into items of its own), its layout is cut into pieces at the starts
// of lines, and every query answers as on one layout of the whole paragraph, at the edges between
// pieces too.
TEST(PlainLatin, SetsALongParagraphInPieces) {
  Typesetter& t = shared_typesetter();
  std::mt19937 random(23);
  const std::string text = prose(random, 9000);
  ASSERT_TRUE(detail::plain_latin_text("\u200E" + text));
  for (const Request& r : {Request{252, Alignment::End}, Request{237.6f, Alignment::Center}}) {
    const std::string what = "at " + std::to_string(r.width);
    const Shaped plain =
        detail::shape_paragraph(t, text, {}, r.width, r.size, false, r.align, kScriptInk, true);
    const Shaped pango =
        detail::shape_paragraph(t, text, {}, r.width, r.size, false, r.align, kScriptInk, false);
    ASSERT_TRUE(detail::set_as_plain_latin(plain)) << what;
    ASSERT_GT(plain.layout.pieces.size(), 1u) << what;
    expect_drawn_alike(plain, pango, what);
    expect_pieces(plain, what);
    // Every line; the moves at the edges between pieces, where a line of one meets the next.
    const Shaped one = in_one_layout(plain);
    EXPECT_EQ(query_difference(plain, one, 0, 60, 1), "") << what;
    for (std::size_t p = 1; p < plain.layout.pieces.size(); ++p) {
      const std::size_t edge = plain.layout.pieces[p].start;
      EXPECT_EQ(query_difference(plain, one, edge - 24, edge + 24, 1u << 20), "") << what;
    }
    // A selection across pieces: the same boxes.
    for (std::size_t k = 0; k < 20; ++k) {
      const std::size_t a = random() % plain.text.size();
      const std::size_t b = std::min(plain.text.size(), a + random() % 5000);
      EXPECT_EQ(cursor::selection_boxes(plain, {a, false}, {b, false}),
                cursor::selection_boxes(one, {a, false}, {b, false}))
          << what << " " << a << ".." << b;
    }
  }
}

// Edits of a long paragraph, set again from the paragraph before each: the lines are those of
// the paragraph set whole, to the bit, and so are the answers of its queries around the edit;
// the pieces away from the edit are taken over. An edit that takes the text off the path (a
// character beyond ASCII, a space at an end) sets it whole, and the next one sets it whole again.
TEST(PlainLatin, SetsAgainAroundAnEditWhatItSetsWhole) {
  Typesetter& t = shared_typesetter();
  std::size_t reused = 0, again = 0, shared = 0;
  for (const Request& r : {Request{432, Alignment::Start}, Request{252, Alignment::End},
                           Request{172.8f, Alignment::Center}}) {
    std::mt19937 random(static_cast<std::uint32_t>(r.width));
    std::string text = prose(random, 9000);
    Shaped before =
        detail::shape_paragraph(t, text, {}, r.width, r.size, false, r.align, kScriptInk);
    bool off = false;  // whether the last edit took the text off the path
    for (int step = 0; step < 70; ++step) {
      std::size_t at = random() % (text.size() + 1);
      if (off) {  // back on it
        at = text.find("\xc3\xa9");
        text.erase(at, 2);
        off = false;
      } else {
        switch (random() % 8) {
          case 0:
          case 1:  // a letter or a word typed
            text.insert(at, random() % 2 ? "a" : " word ");
            break;
          case 2:
          case 3:  // a letter or a stretch taken away
            text.erase(at, random() % 2 ? 1 : random() % 300);
            break;
          case 4:  // a paste
            text.insert(at, " " + prose(random, 50 + random() % 3000) + " ");
            break;
          case 5:  // at either end
            at = random() % 2 ? 0 : text.size();
            text.insert(at, at == 0 ? "Then " : " at last.");
            break;
          case 6:  // two words joined
            at = std::min(text.find(' ', at), text.size());
            text.erase(at, 1);
            break;
          default:  // now and then off the path
            off = random() % 3 == 0;
            text.insert(at, off ? "\xc3\xa9" : " ");
            break;
        }
      }
      const std::size_t edited = at;
      // An edit that cut a dash from its spaces, say, is taken back: the text stays on the path
      // but for the edits meant to take it off.
      if (!off && !detail::plain_latin_text("\u200E" + text)) {
        text = std::string(std::string_view(before.text).substr(kMarkBytes));
        continue;
      }
      if (text.empty()) text = "So";
      const std::string what = "at " + std::to_string(r.width) + " step " + std::to_string(step);
      const Shaped now = detail::shape_paragraph(t, text, {}, r.width, r.size, false, r.align,
                                                 kScriptInk, true, &before);
      const Shaped whole =
          detail::shape_paragraph(t, text, {}, r.width, r.size, false, r.align, kScriptInk);
      ASSERT_EQ(detail::set_as_plain_latin(now), detail::set_as_plain_latin(whole)) << what;
      expect_same(now, whole, what);
      if (::testing::Test::HasFailure()) return;
      if (detail::set_as_plain_latin(now)) {
        expect_pieces(now, what);
        // Pango's answers take their time: at every fifth edit, about the edit.
        const std::size_t i = edited + kMarkBytes;
        if (step % 5 == 0) {
          ASSERT_EQ(query_difference(now, whole, i > 8 ? i - 8 : 0, i + 8, 0), "") << what;
        }
        for (const Piece& p : now.layout.pieces)
          for (const Piece& q : before.layout.pieces) reused += p.pango == q.pango;
        again += detail::set_as_plain_latin(before);
        shared += now.layout.lines.parts() > 1;
      }
      before = now;
    }
  }
  // Most edits were set around the edit alone, taking most pieces over.
  EXPECT_GT(again, 100u);
  EXPECT_GT(reused, again * 2);
  // and most shared the lines they kept, moved or not, with the paragraph before.
  EXPECT_GT(shared, again / 2);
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
    EXPECT_EQ(detail::plain_latin_text("\u200E" + std::string(c.text)), c.plain) << c.text;
  EXPECT_FALSE(
      detail::plain_latin_text("\u200F"
                               "text"));  // right to left
  // However long: a long paragraph's layout is cut into pieces each less than an item.
  EXPECT_TRUE(detail::plain_latin_text("\u200E" + std::string(5000, 'a')));
}

}  // namespace
}  // namespace vorlan_layout::typeset::testing
