// Long paragraphs set by Pango in pieces of whole lines: Urdu, English and Urdu mixed in
// paragraphs of either direction, curly quotes and emphasis. Laid out whole, in pieces, and again
// in pieces after each of a run of edits, they give the same lines, runs, glyphs and levels, and
// Pango answers the same about carets and points.
#include "page_fixture.hpp"

#include <vorlan_layout/cursor.hpp>

#include "../src/pango_pieces.hpp"
#include "../src/shape_paragraph.hpp"
#include "../src/shaping_helpers.hpp"

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace vorlan_layout::typeset::testing {
namespace {

namespace emphasis = vorlan_core::emphasis;

constexpr std::string_view kUrdu[] = {
    "بارش", "دروازہ", "آہستہ", "کیوں",  "خاموش", "کھڑکی", "میں", "سے",  "اور",     "نہیں",
    "وہ",   "ہے",     "تھا",   "کراچی", "۱۹۹۰",  "۔",     "،",   "رات", "(رک کر)", "دن"};
constexpr std::string_view kEnglish[] = {
    "the",  "rain",  "keeps", "falling", "on",   "Karachi", "while", "Mara",   "waits,",
    "cars", "that",  "pass",  "below",   "her",  "window.", "1990",  "(beat)", "café",
    "dog",  "barks", "twice", "and",     "then", "stops;",  "Dr.",   "42",     "again."};
constexpr std::string_view kCurly[] = {"“Now”", "don’t", "‘yes’", "“Why?”", "it’s", "“Stop.”"};

constexpr std::string_view kHyphened[] = {"well-known", "twenty-two", "re-enter", "so-called",
                                          "x-ray",      "left-",      "-",        "half-"};

enum class Kind { Urdu, Mixed, Curly, Hyphens };

// Words of one kind joined by single spaces, up to `bytes`.
std::string prose(std::mt19937& random, std::size_t bytes, Kind kind) {
  std::string out;
  while (out.size() < bytes) {
    if (!out.empty()) out += ' ';
    const std::uint32_t r = random();
    if (kind == Kind::Urdu || (kind == Kind::Mixed && r % 3 == 0)) {
      out += kUrdu[(r / 7) % std::size(kUrdu)];
      if (kind == Kind::Urdu && r % 11 == 0) out += " Karachi";
    } else if ((kind == Kind::Curly || kind == Kind::Hyphens) && r % 4 == 0) {
      out += kCurly[(r / 7) % std::size(kCurly)];
    } else if (kind == Kind::Hyphens && r % 4 == 1) {
      // Dashes after words, which may hang past a line's end, and two spaces after a sentence.
      out += kHyphened[(r / 7) % std::size(kHyphened)];
      if (r % 3 == 0) out += ". ";
    } else {
      out += kEnglish[(r / 7) % std::size(kEnglish)];
    }
  }
  return out;
}

// Bold, italic and underlined stretches here and there.
emphasis::Marks some_marks(std::mt19937& random, std::size_t n) {
  emphasis::Marks out;
  for (std::size_t at = random() % 400; at + 60 < n; at += 200 + random() % 900) {
    const emphasis::Emphasis styles[] = {emphasis::kBold, emphasis::kItalic, emphasis::kUnderline};
    out.push_back({{at, at + 5 + random() % 50}, styles[random() % 3]});
  }
  return out;
}

struct Paragraph {
  std::string what;
  Kind kind;
  bool rtl;
  bool marked;
  float width;
  Alignment align;
};
const Paragraph kParagraphs[] = {
    {"urdu", Kind::Urdu, true, false, 432, Alignment::Start},
    {"mixed rtl", Kind::Mixed, true, false, 252, Alignment::End},
    {"mixed ltr", Kind::Mixed, false, false, 300, Alignment::Start},
    {"curly", Kind::Curly, false, false, 237.6f, Alignment::Center},
    {"emphasised", Kind::Curly, false, true, 432, Alignment::Start},
    {"hyphens", Kind::Hyphens, false, false, 300, Alignment::Start},
};

bool near(float a, float b, float tolerance) {
  return tolerance == 0 ? std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b)
                        : std::abs(a - b) <= tolerance * (1 + std::abs(a));
}

// The same lines, runs and glyphs; heights to `tolerance` (relative; 0: to the bit), for lines
// moved down or up by an edit that added or took away lines before them. With `any_runs`, the
// lines draw the same glyphs at the same levels in runs cut anywhere, as one layout of the whole
// cuts its items every so many characters.
void expect_same(const Shaped& a, const Shaped& b, const std::string& what, float tolerance = 0,
                 bool any_runs = false) {
  ASSERT_EQ(a.layout.lines.size(), b.layout.lines.size()) << what;
  for (std::size_t l = 0; l < a.layout.lines.size(); ++l) {
    const Line& x = a.layout.lines[l];
    const Line& y = b.layout.lines[l];
    const std::string at = what + " line " + std::to_string(l);
    ASSERT_EQ(x.range, y.range) << at;
    ASSERT_TRUE(near(x.offset, y.offset, 0) && near(x.advance, y.advance, 0)) << at;
    ASSERT_TRUE(near(x.top, y.top, tolerance) && near(x.bottom, y.bottom, tolerance) &&
                near(x.baseline, y.baseline, tolerance))
        << at << ": " << x.top << " against " << y.top;
    if (any_runs) {
      std::vector<std::pair<Glyph, std::uint8_t>> gx, gy;
      for (const Run& run : x.runs)
        for (const Glyph& g : run.glyphs) gx.push_back({g, run.level});
      for (const Run& run : y.runs)
        for (const Glyph& g : run.glyphs) gy.push_back({g, run.level});
      ASSERT_EQ(gx, gy) << at;
      continue;
    }
    ASSERT_EQ(x.runs.size(), y.runs.size()) << at;
    for (std::size_t r = 0; r < x.runs.size(); ++r) {
      const Run& u = x.runs[r];
      const Run& v = y.runs[r];
      ASSERT_EQ(u.range, v.range) << at << " run " << r;
      ASSERT_EQ(u.level, v.level) << at << " run " << r;
      ASSERT_EQ(u.font.get(), v.font.get()) << at << " run " << r;
      ASSERT_EQ(u.underline, v.underline) << at << " run " << r;
      ASSERT_TRUE(near(u.offset, v.offset, 0) && near(u.advance, v.advance, 0) &&
                  near(u.baseline, v.baseline, tolerance))
          << at << " run " << r;
      ASSERT_EQ(u.glyphs.size(), v.glyphs.size()) << at << " run " << r;
      for (std::size_t g = 0; g < u.glyphs.size(); ++g) {
        const Glyph p = u.glyphs[g], q = v.glyphs[g];
        ASSERT_TRUE(p.id == q.id && p.cluster == q.cluster && near(p.x, q.x, 0) &&
                    near(p.advance, q.advance, 0) && near(p.y, q.y, tolerance))
            << at << " run " << r << " glyph " << g;
      }
    }
  }
}

// The first difference between Pango's answers about the indices `from`..`to` and the lines
// that hold them, or nothing.
std::string query_difference(const Shaped& a, const Shaped& b, std::size_t from, std::size_t to) {
  to = std::min(to, a.text.size());
  const auto same_box = [](const cursor::Box& x, const cursor::Box& y) {
    return x.x0 == y.x0 && x.x1 == y.x1 && near(x.y0, y.y0, 1e-6f) && near(x.y1, y.y1, 1e-6f);
  };
  for (std::size_t i = from; i <= to; ++i) {
    for (const bool upstream : {false, true}) {
      const cursor::Cursor c{i, upstream};
      if (cursor::line_of(a, c) != cursor::line_of(b, c)) return "line of " + std::to_string(i);
      if (!same_box(cursor::caret_box(a, c, 1), cursor::caret_box(b, c, 1)))
        return "caret at " + std::to_string(i) + (upstream ? " upstream" : "");
      for (const bool right : {false, true})
        if (!(cursor::move_visually(a, c, right) == cursor::move_visually(b, c, right)))
          return "move " + std::string(right ? "right" : "left") + " from " + std::to_string(i) +
                 (upstream ? " upstream" : "");
    }
  }
  const std::size_t first = cursor::line_of(a, {from, false});
  const std::size_t last = cursor::line_of(a, {to, false});
  for (std::size_t l = first; l <= last && l < a.layout.lines.size(); ++l) {
    const Line& line = a.layout.lines[l];
    const float y = (line.top + line.bottom) / 2;
    for (const float x : {-5.0f, line.offset + 0.3f, line.offset + line.advance / 2,
                          line.offset + line.advance - 1, a.width + 20}) {
      if (!(cursor::from_point(a, x, y) == cursor::from_point(b, x, y)))
        return "point on line " + std::to_string(l) + " at " + std::to_string(x);
      if (!(cursor::word_at(a, x, y) == cursor::word_at(b, x, y)))
        return "word on line " + std::to_string(l) + " at " + std::to_string(x);
    }
  }
  return {};
}

void erase(std::string& text, emphasis::Marks& marks, std::size_t at, std::size_t count) {
  text.erase(at, count);
  marks = emphasis::after_delete(marks, at, at + count);
}

bool in_pieces(const Shaped& shaped) {
  const auto& pieces = shaped.layout.pieces;
  if (pieces.size() < 2) return false;
  for (std::size_t p = 1; p < pieces.size(); ++p)
    if (pieces[p].start != pieces[p - 1].end ||
        pieces[p].start != shaped.layout.lines[pieces[p].first_line].range.start)
      return false;
  return true;
}

Shaped shape(Typesetter& t, const Paragraph& p, const std::string& text,
             const emphasis::Marks& marks, const Shaped* before = nullptr,
             detail::Laying laying = detail::Laying::Pieces) {
  return detail::shape_paragraph(t, text, marks, p.width, 12, p.rtl, p.align, kScriptInk, true,
                                 before, laying);
}

// Laid out in pieces from the start, every kind of paragraph is what one layout of it gives, at
// the edges between pieces too.
TEST(PangoPieces, LayOutALongParagraphAsOneLayoutDoes) {
  Typesetter& t = shared_typesetter();
  for (const Paragraph& p : kParagraphs) {
    std::mt19937 random(7);
    const std::string text = prose(random, 12000, p.kind);
    const emphasis::Marks marks = p.marked ? some_marks(random, text.size()) : emphasis::Marks{};
    const Shaped pieces = shape(t, p, text, marks);
    const Shaped whole = shape(t, p, text, marks, nullptr, detail::Laying::Uncut);
    ASSERT_TRUE(in_pieces(pieces)) << p.what;
    ASSERT_EQ(whole.layout.pieces.size(), 1u) << p.what;
    expect_same(pieces, whole, p.what);
    expect_same(pieces, shape(t, p, text, marks, nullptr, detail::Laying::Whole), p.what, 0, true);
    for (std::size_t k = 1; k < std::min<std::size_t>(pieces.layout.pieces.size(), 4); ++k) {
      const std::size_t edge = pieces.layout.pieces[k].start;
      ASSERT_EQ(query_difference(pieces, whole, edge - 6, edge + 6), "")
          << p.what << " at the edge " << edge;
    }
    // A selection across pieces.
    EXPECT_EQ(cursor::selection_boxes(pieces, {100, false}, {5000, false}),
              cursor::selection_boxes(whole, {100, false}, {5000, false}))
        << p.what;
  }
}

// Edits of every kind, set again from the paragraph before each, at the edges between pieces
// too: the lines are those of the paragraph laid out anew, and of one layout of it, and so are
// Pango's answers around the edit; most pieces are taken over.
TEST(PangoPieces, SetAgainAroundAnEditWhatALayoutOfTheWholeGives) {
  Typesetter& t = shared_typesetter();
  for (const Paragraph& p : kParagraphs) {
    std::mt19937 random(static_cast<std::uint32_t>(p.width) + p.rtl);
    std::string text = prose(random, 12000, p.kind);
    emphasis::Marks marks = p.marked ? some_marks(random, text.size()) : emphasis::Marks{};
    Shaped before = shape(t, p, text, marks);
    std::size_t reused = 0, laid = 0, whole = 0;
    for (int step = 0; step < 16; ++step) {
      const auto& pieces = before.layout.pieces;
      std::size_t at = random() % (text.size() + 1);
      if (step % 3 == 0 && pieces.size() > 2) {  // about an edge between pieces
        const std::size_t edge = pieces[1 + random() % (pieces.size() - 1)].start - kMarkBytes;
        at = edge - std::min<std::size_t>(edge, random() % 3);
      }
      at = vorlan_core::text::floor_boundary(text, at);
      std::string inserted;
      std::size_t removed = 0;
      switch (random() % 6) {
        case 0:
          inserted = p.kind == Kind::Urdu ? "ی" : "a";
          break;
        case 1:
          inserted = " " + prose(random, 6, p.kind) + " ";
          break;
        case 2:
          removed = 1;
          break;
        case 3:
          removed = random() % 300;
          break;
        case 4:  // a paste
          inserted = " " + prose(random, 50 + random() % 1500, p.kind) + " ";
          break;
        default:  // a stretch made bold, the text as it was
          if (p.marked)
            marks = emphasis::set(marks, text.size(), {at, std::min(text.size(), at + 30)},
                                  emphasis::kBold, true);
          break;
      }
      removed = vorlan_core::text::floor_boundary(text, at + removed) - at;
      erase(text, marks, at, removed);
      text.insert(at, inserted);
      marks = emphasis::after_insert(marks, at, inserted.size());
      // Two spaces made by the edit are taken back where the path leaves them to one layout.
      for (std::size_t s = text.find("  "); p.kind != Kind::Hyphens && s != std::string::npos;
           s = text.find("  "))
        erase(text, marks, s, 1);
      while (!text.empty() && text.front() == ' ') erase(text, marks, 0, 1);
      while (!text.empty() && text.back() == ' ') erase(text, marks, text.size() - 1, 1);
      const std::string what = p.what + " step " + std::to_string(step);
      const Shaped now = shape(t, p, text, marks, &before);
      const Shaped fresh = shape(t, p, text, marks);
      ASSERT_EQ(in_pieces(now), in_pieces(fresh)) << what;
      expect_same(now, fresh, what, 1e-6f);
      if (::testing::Test::HasFailure()) return;
      if (!in_pieces(fresh)) {
        // Laid out whole, as when a bracket the edit left open may close past any cut: the edit
        // is taken back.
        ++whole;
        text = std::string(std::string_view(before.text).substr(kMarkBytes));
        marks = before.marks;
        continue;
      }
      if (step % 8 == 0)
        expect_same(fresh, shape(t, p, text, marks, nullptr, detail::Laying::Uncut), what);
      const std::size_t i = at + kMarkBytes;
      if (step % 3 == 0) {
        ASSERT_EQ(query_difference(now, fresh, i > 6 ? i - 6 : 0, i + 6), "") << what;
      }
      for (const Piece& a : now.layout.pieces) {
        ++laid;
        for (const Piece& b : before.layout.pieces) reused += a.pango == b.pango;
      }
      before = now;
    }
    EXPECT_GT(reused * 10, laid * 7) << p.what;
    EXPECT_LT(whole, 6u) << p.what;
  }
}

// The edges between the pieces of `shaped` that `before` had not, where Pango's answers must be
// those of one layout of the whole (`fresh`).
void expect_same_at_new_edges(const Shaped& shaped, const Shaped& before, const Shaped& fresh,
                              const std::string& what) {
  const auto& pieces = shaped.layout.pieces;
  const auto& old = before.layout.pieces;
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    const Piece& piece = pieces[k];
    const auto same = [&](std::size_t i) {
      return old[i].pango == piece.pango && old[i - 1].pango == pieces[k - 1].pango &&
             old[i - 1].end - old[i - 1].start == pieces[k - 1].end - pieces[k - 1].start;
    };
    bool kept = false;
    for (std::size_t i = 1; i < old.size() && !kept; ++i) kept = same(i);
    if (kept) continue;
    ASSERT_EQ(query_difference(shaped, fresh, piece.start - 3, piece.start + 3), "")
        << what << " at the edge " << piece.start;
  }
}

// Bytes of the lines of `now` that are not lines of `before`, moved by an edit or not.
std::size_t changed_bytes(const Shaped& before, const Shaped& now) {
  const std::ptrdiff_t delta = std::ptrdiff_t(now.text.size()) - std::ptrdiff_t(before.text.size());
  std::set<std::pair<std::ptrdiff_t, std::ptrdiff_t>> old;
  for (std::size_t l = 0; l < before.layout.lines.size(); ++l) {
    const auto r = before.layout.lines.box(l).range;
    old.insert({std::ptrdiff_t(r.start), std::ptrdiff_t(r.end)});
  }
  std::size_t out = 0;
  for (std::size_t l = 0; l < now.layout.lines.size(); ++l) {
    const auto r = now.layout.lines.box(l).range;
    const auto a = std::ptrdiff_t(r.start), b = std::ptrdiff_t(r.end);
    if (!old.contains({a, b}) && !old.contains({a - delta, b - delta})) out += r.end - r.start;
  }
  return out;
}

// Bytes of the layouts of `now` laid out anew, not taken over from `before`.
std::size_t laid_bytes(const Shaped& before, const Shaped& now) {
  std::size_t laid = 0;
  for (const Piece& a : now.layout.pieces) {
    bool kept = false;
    for (const Piece& b : before.layout.pieces) kept = kept || a.pango == b.pango;
    if (!kept) laid += std::strlen(pango_layout_get_text(a.pango.get()));
  }
  return laid;
}

// Typing at one place, each key set again from the paragraph before it, then edits in the lines
// just before that place and at their starts, where the layout starts again after an edit and
// the pieces kept before it hold text the typing changed: every paragraph is what one layout of
// it gives, at the new edges too; and a key lays out far less than the paragraph.
TEST(PangoPieces, TypingAndEditsJustBeforeIt) {
  Typesetter& t = shared_typesetter();
  for (const std::size_t which : {0, 2, 5}) {
    const Paragraph& p = kParagraphs[which];
    std::mt19937 random(11);
    std::string text = prose(random, 9000, p.kind);
    const emphasis::Marks none;
    Shaped before = shape(t, p, text, none);
    const auto line_start = [&](std::size_t line) {
      return before.layout.lines.box(line).range.start - kMarkBytes;
    };
    // A place in the middle, a few words into a line.
    const std::size_t middle = before.layout.lines.size() / 2;
    std::size_t at = text.find(' ', line_start(middle) + 12) + 1;
    const auto step = [&](const std::string& what) {
      const Shaped now = shape(t, p, text, none, &before);
      const Shaped fresh = shape(t, p, text, none);
      ASSERT_TRUE(in_pieces(now)) << what;
      expect_same(now, fresh, what, 1e-6f);
      expect_same_at_new_edges(now, before, fresh, what);
      EXPECT_LT(laid_bytes(before, now), changed_bytes(before, now) + 3 * 1536) << what;
      before = now;
    };
    const std::string letter = p.kind == Kind::Urdu ? "ی" : "e";
    for (int key = 0; key < 5; ++key) {
      text.insert(at, key % 4 == 3 ? " " : letter);
      at += key % 4 == 3 ? 1 : letter.size();
      step(p.what + " key " + std::to_string(key));
      if (::testing::Test::HasFailure()) return;
    }
    // A letter typed and a word taken away at the starts of the lines before the place, and a
    // word typed at the ends of those lines: each may change where the line before breaks.
    const std::size_t line = cursor::line_of(before, {at + kMarkBytes, false});
    for (std::size_t back = 0; back < 3 && back < line; ++back) {
      const std::string what = p.what + " " + std::to_string(back) + " lines back";
      std::size_t start = line_start(line - back);
      text.insert(start, letter);
      step(what + ", a letter at the start");
      const std::size_t word = text.find(' ', start);
      text.erase(start, word + 1 - start);
      step(what + ", the first word taken away");
      start = line_start(line - back);
      const std::string word_typed = " " + prose(random, 4, p.kind);
      text.insert(start - 1, word_typed);
      step(what + ", a word at the end of the line before");
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// Words all alike break into lines that, moved on by a word, never meet the old ones again: a
// letter typed early changes every line after it, and they are laid out again to the end.
TEST(PangoPieces, AnEditThatMovesEveryLineAfterIt) {
  Typesetter& t = shared_typesetter();
  for (const std::size_t which : {0, 2}) {
    const Paragraph& p = kParagraphs[which];
    const std::string word = p.kind == Kind::Urdu ? "کھڑکی" : "window";
    std::string text;
    while (text.size() < 9000) text += (text.empty() ? "" : " ") + word;
    const emphasis::Marks none;
    const Shaped before = shape(t, p, text, none);
    ASSERT_TRUE(in_pieces(before)) << p.what;
    text.insert(text.find(' ', 2000), p.kind == Kind::Urdu ? "ی" : "s");
    const Shaped now = shape(t, p, text, none, &before);
    const Shaped fresh = shape(t, p, text, none, nullptr, detail::Laying::Uncut);
    expect_same(now, fresh, p.what, 1e-6f);
    expect_same_at_new_edges(now, before, fresh, p.what);
    const std::size_t last = now.layout.lines.size() - 1;
    EXPECT_NE(now.layout.lines.box(last).range.start, before.layout.lines.box(last).range.start + 1)
        << p.what << ": the lines met again";
  }
}

// Two spaces at the end of the fullest line, which one layout of the whole lets hang past it
// and so sets every line's final space apart: set in pieces so too, and as Pango sets them once
// the second space is taken away again, as they are set again around each edit.
TEST(PangoPieces, SpacesThatHangAtOneLineAlone) {
  Typesetter& t = shared_typesetter();
  const Paragraph& p = kParagraphs[3];
  std::mt19937 random(5);
  std::string text = prose(random, 9000, p.kind);
  const emphasis::Marks none;
  const Shaped plain = shape(t, p, text, none);
  ASSERT_TRUE(in_pieces(plain));
  std::size_t fullest = 0;
  for (std::size_t l = 1; l + 1 < plain.layout.lines.size(); ++l)
    if (plain.layout.lines[l].advance > plain.layout.lines[fullest].advance) fullest = l;
  const std::size_t at = plain.layout.lines.box(fullest).range.end - kMarkBytes;
  ASSERT_EQ(text[at - 1], ' ');
  text.insert(at, " ");
  const Shaped hung = shape(t, p, text, none, &plain);
  ASSERT_TRUE(in_pieces(hung));
  expect_same(hung, shape(t, p, text, none, nullptr, detail::Laying::Uncut), "two spaces", 1e-6f);
  text.erase(at, 1);
  const Shaped again = shape(t, p, text, none, &hung);
  ASSERT_TRUE(in_pieces(again));
  expect_same(again, shape(t, p, text, none, nullptr, detail::Laying::Uncut), "one space", 1e-6f);
}

// A paragraph shaped on a helper thread, its layouts handed over, is still set again around an
// edit alone.
TEST(PangoPieces, AHelpersParagraphIsSetAgainAroundAnEdit) {
  Typesetter& t = shared_typesetter();
  const Paragraph& p = kParagraphs[0];
  std::mt19937 random(3);
  std::vector<std::string> texts;
  for (int k = 0; k < 6; ++k) texts.push_back(prose(random, 9000, p.kind));
  const emphasis::Marks none;
  std::vector<detail::ShapeJob> jobs;
  for (const auto& text : texts) jobs.push_back({text, &none, p.width, 12, p.rtl, p.align});
  const std::size_t helpers = t.helper_threads;
  t.helper_threads = 2;
  const std::vector<Shaped> shaped = detail::shape_jobs(t, jobs);
  t.helper_threads = helpers;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    ASSERT_TRUE(in_pieces(shaped[k]));
    std::string text = texts[k];
    text.insert(vorlan_core::text::floor_boundary(text, 4000), "ی");
    const Shaped now = shape(t, p, text, none, &shaped[k]);
    expect_same(now, shape(t, p, text, none), "after the edit");
    std::size_t reused = 0;
    for (const Piece& a : now.layout.pieces)
      for (const Piece& b : shaped[k].layout.pieces) reused += a.pango == b.pango;
    EXPECT_GT(reused, now.layout.pieces.size() / 2) << "paragraph " << k;
  }
}

// Whether a paragraph set in pieces hangs its white space, as one layout of the whole does once
// anything in it must hang.
bool hung(const Shaped& shaped) {
  const std::string mark = detail::pieces_mark(shaped.layout.pieces.front().pango.get());
  return !mark.empty() && (mark.back() == '\x01' || mark.back() == '\x02');
}

// One layout of the whole hangs every line's final space once Pango cut a word anywhere in a
// paragraph where anything may hang: a word too long for a line typed into a paragraph whose
// dashes never needed to hang, and two spaces typed into one that holds such a word, make the
// paragraph set again so too, far from what may hang and from the word.
TEST(PangoPieces, AWordCutAcrossLinesHangsTheSpacesOfAParagraphThatMayHang) {
  Typesetter& t = shared_typesetter();
  const Paragraph& p = kParagraphs[3];
  const emphasis::Marks none;
  const std::string long_word(150, 'w');
  struct Case {
    std::string what;
    std::size_t first_at;
    std::string first;  // a word in the paragraph before the edit
    std::size_t edit_at;
    std::string edit;  // typed after a space
  };
  const Case cases[] = {
      {"a long word pasted", 600, "x-ray", 8000, long_word + " "},
      {"two spaces typed", 600, long_word, 8000, " "},
  };
  for (const Case& c : cases) {
    std::mt19937 random(9);
    std::string text = prose(random, 12000, Kind::Curly);
    text.insert(text.find(' ', c.first_at), " " + c.first);
    const Shaped before = shape(t, p, text, none);
    ASSERT_TRUE(in_pieces(before)) << c.what;
    ASSERT_FALSE(hung(before)) << c.what;
    text.insert(text.find(' ', c.edit_at) + 1, c.edit);
    const Shaped now = shape(t, p, text, none, &before);
    const Shaped whole = shape(t, p, text, none, nullptr, detail::Laying::Uncut);
    ASSERT_TRUE(in_pieces(now)) << c.what;
    EXPECT_TRUE(hung(now)) << c.what;
    expect_same(now, whole, c.what, 1e-6f);
  }
}

// A line of `plain`, a few lines into its piece `piece` and past what the piece before holds,
// at whose end a second space must hang: where to type it, in offsets of the given text.
std::optional<std::size_t> hanging_line(Typesetter& t, const Paragraph& p, const std::string& text,
                                        const Shaped& plain, std::size_t piece) {
  const std::size_t first = plain.layout.pieces[piece].first_line;
  std::vector<std::size_t> candidates;
  for (std::size_t l = first + 4; l < first + 14; ++l) candidates.push_back(l);
  std::sort(candidates.begin(), candidates.end(), [&](std::size_t a, std::size_t b) {
    return plain.layout.lines[a].advance > plain.layout.lines[b].advance;
  });
  for (std::size_t l : candidates) {
    std::string spaced = text;
    const std::size_t at = plain.layout.lines.box(l).range.end - kMarkBytes;
    spaced.insert(at, " ");
    const Shaped shaped = shape(t, p, spaced, {});
    if (in_pieces(shaped) && hung(shaped)) return at;
  }
  return std::nullopt;
}

// 24 KB of prose with curly quotes, with no white space or dash that may hang.
std::string long_curly() {
  std::mt19937 random(5);
  return prose(random, 24000, Kind::Curly);
}

// A paragraph hung for a word cut across lines sets its white space as Pango does once the only
// dash in it that may hang is taken away.
TEST(PangoPieces, TheLastDashTakenAwayFromAParagraphWithAWordCutAcrossLines) {
  Typesetter& t = shared_typesetter();
  const Paragraph& p = kParagraphs[3];
  const emphasis::Marks none;
  std::mt19937 random(9);
  std::string text = prose(random, 12000, Kind::Curly);
  text.insert(text.find(' ', 8000), " " + std::string(150, 'w'));
  const std::size_t word = text.find(' ', 600);
  text.insert(word, " x-ray");
  const std::size_t dash = word + 2;
  const Shaped before = shape(t, p, text, none);
  ASSERT_TRUE(in_pieces(before) && hung(before));
  // The dash deleted, or parted from the letter before it by a space typed.
  for (const bool typed : {false, true}) {
    std::string edited = text;
    if (typed)
      edited.insert(dash, " ");
    else
      edited.erase(dash, 1);
    const Shaped now = shape(t, p, edited, none, &before);
    EXPECT_FALSE(in_pieces(now) && hung(now)) << typed;
    expect_same(now, shape(t, p, edited, none, nullptr, detail::Laying::Uncut),
                typed ? "space before the dash" : "no dash", 1e-6f);
  }
}

// Two spaces at the end of one line alone make the paragraph hang; typing a few lines after that
// line, where the layout starts again inside its piece, keeps setting it again around each key,
// never the whole paragraph.
TEST(PangoPieces, TypingAfterTheOnlyLineThatHangsLaysOutLittle) {
  Typesetter& t = shared_typesetter();
  const Paragraph& p = kParagraphs[3];
  std::string text = long_curly();
  const emphasis::Marks none;
  const Shaped plain = shape(t, p, text, none);
  ASSERT_TRUE(in_pieces(plain) && plain.layout.pieces.size() > 4);
  const auto spaced = hanging_line(t, p, text, plain, 2);
  ASSERT_TRUE(spaced) << "no line whose two spaces must hang";
  text.insert(*spaced, " ");
  std::optional<Shaped> before = shape(t, p, text, none);
  const std::size_t line = cursor::line_of(*before, {*spaced + kMarkBytes, false});
  std::size_t at = text.find(' ', before->layout.lines.box(line + 6).range.start - kMarkBytes) + 1;
  std::size_t most = 0;
  for (int key = 0; key < 12; ++key) {
    text.insert(at++, key % 5 == 4 ? " " : "e");
    const Shaped now = shape(t, p, text, none, &*before);
    most = std::max(most, laid_bytes(*before, now));
    if (key % 4 == 0)
      expect_same(now, shape(t, p, text, none), "key " + std::to_string(key), 1e-6f);
    if (::testing::Test::HasFailure()) return;
    before = now;
  }
  EXPECT_LT(most, 4 * 1536u);
}

// Two lines far apart whose second spaces hang, taken back one after the other: the piece the
// first edit cut short still holds that line's two spaces, and once the other line's are taken
// back too, nothing hangs, as in one layout of the whole.
TEST(PangoPieces, SpacesTakenBackInAPieceCutShortHangNoMore) {
  Typesetter& t = shared_typesetter();
  const Paragraph& p = kParagraphs[3];
  std::string text = long_curly();
  const emphasis::Marks none;
  const Shaped plain = shape(t, p, text, none);
  ASSERT_TRUE(in_pieces(plain) && plain.layout.pieces.size() > 6);
  const auto close_by = hanging_line(t, p, text, plain, 2);
  const auto far_off = hanging_line(t, p, text, plain, 6);
  ASSERT_TRUE(close_by && far_off);
  text.insert(*far_off, " ");
  text.insert(*close_by, " ");
  const Shaped both = shape(t, p, text, none);
  ASSERT_TRUE(in_pieces(both) && hung(both));
  text.erase(*close_by, 1);
  const Shaped one = shape(t, p, text, none, &both);
  expect_same(one, shape(t, p, text, none, nullptr, detail::Laying::Uncut), "one taken back",
              1e-6f);
  text.erase(*far_off, 1);
  const Shaped none_left = shape(t, p, text, none, &one);
  EXPECT_FALSE(in_pieces(none_left) && hung(none_left));
  expect_same(none_left, shape(t, p, text, none, nullptr, detail::Laying::Uncut), "both taken back",
              1e-6f);
}

}  // namespace
}  // namespace vorlan_layout::typeset::testing
