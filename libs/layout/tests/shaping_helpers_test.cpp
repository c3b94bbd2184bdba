// A whole typeset shaped on helper threads: the same Document as on the calling thread alone,
// a typesetter left as one thread leaves it, paragraphs that answer caret queries alike, and a
// layout that may be dropped on any thread.
#include "page_fixture.hpp"

#include "../src/shaping_helpers.hpp"

#include <vorlan_core/lang.hpp>
#include <vorlan_layout/cursor.hpp>
#include <vorlan_layout/idle_lines.hpp>
#include <vorlan_layout/typeset.hpp>

#include <pango/pango.h>

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vorlan_layout::typeset::testing {
namespace {

// Ordinary words without capitals or punctuation. The two lists may differ in length, since
// words() takes each index modulo the size of the list it reads.
constexpr std::string_view kWords[] = {"rain",  "door",   "slowly", "she", "never", "the",
                                       "light", "across", "keys",   "why", "now",   "quiet"};
constexpr std::string_view kUrdu[] = {"بارش",  "دروازہ", "آہستہ",  "وہ",   "کبھی", "نہیں",
                                      "روشنی", "پار",    "چابیاں", "کیوں", "ابھی", "خاموش"};

// Builds `count` words with single spaces between them and a full stop at the end, so a count of 0
// gives just ".". The generator is taken by reference: each call goes on where the last one
// stopped, so adding or removing a draw anywhere changes all the text made after it.
std::string words(std::mt19937& random, std::size_t count, bool urdu, bool mixed) {
  std::string out;
  for (std::size_t k = 0; k < count; ++k) {
    if (k) out += ' ';
    // `mixed` is tested first, so text in one script spends no draw here. In mixed text about one
    // word in seven changes script.
    const bool other = mixed && random() % 7 == 0;  // a word of the other script
    // The two flags work as an exclusive or: Urdu text with `other` set takes an English word, and
    // English text with `other` set takes an Urdu one.
    out +=
        (urdu != other) ? kUrdu[random() % std::size(kUrdu)] : kWords[random() % std::size(kWords)];
  }
  return out + ".";
}

// Some `scenes` scenes of headings, action and speeches: paragraphs that mix directions, a
// speech and an action repeated word for word, bold and italic runs, a dual pair. With `urdu`,
// Urdu words in the drama form.
Script long_script(std::size_t scenes, bool urdu) {
  // Fixed seeds, one for each language: the same arguments give the same script at every call and
  // in every run, so a failure can be repeated.
  std::mt19937 random(urdu ? 5 : 3);
  std::vector<Block> blocks;
  for (std::size_t s = 0; s < scenes; ++s) {
    // The room numbers wrap at nine, so a long script has headings whose text recurs: scenes 0, 9
    // and 18 are all "INT. ROOM 0".
    blocks.push_back(block(ElementKind::SceneHeading, "INT. ROOM " + std::to_string(s % 9)));
    Block act = block(ElementKind::Action, words(random, 20 + random() % 60, urdu, true));
    // The mark covers the first four bytes. Latin letters take one byte and the Urdu ones two, so
    // the range ends between characters in either script, and twenty words or more are always long
    // enough for it.
    act.marks.push_back({{0, 4}, vorlan_core::emphasis::kBold});
    blocks.push_back(std::move(act));
    for (int k = 0; k < 4; ++k) {
      blocks.push_back(cue(random() % 2 ? "MAYA" : "DANIEL"));
      // The first speech of every fifth scene has the same words, 40 times in 200 scenes, so that
      // equal paragraphs turn up far apart in the script. The second speech of each scene mixes
      // the scripts; the others keep to one.
      blocks.push_back(
          block(ElementKind::Dialogue, s % 5 == 0 && k == 0
                                           ? std::string("Again, the same words.")
                                           : words(random, 3 + random() % 50, urdu, k == 1)));
    }
    // Scenes 4, 15, 26 and so on get a dual pair: the second cue carries the flag, and its speech
    // holds both scripts in one short paragraph.
    if (s % 11 == 4) {
      blocks.push_back(cue("SARA"));
      blocks.push_back(block(ElementKind::Dialogue, words(random, 12, urdu, false)));
      Block right = cue("AHMED");
      right.dual = true;
      blocks.push_back(std::move(right));
      blocks.push_back(block(ElementKind::Dialogue, "کیا حال ہے؟ Fine."));
    }
    if (s % 6 == 5) blocks.push_back(block(ElementKind::Action, "The rain stops."));
  }
  Script script = script_of(std::move(blocks));
  script.settings.scene_numbers = true;
  if (urdu) {
    script.settings.language = vorlan_core::lang::ScriptLanguage::Urdu;
    script.settings.urdu_format = vorlan_core::lang::UrduFormat::Drama;
  }
  return script;
}

// Each call makes its own font context, so two typesetters compared in a test share no fonts or
// layouts. With 0 helpers, all shaping stays on the calling thread.
Typesetter make_typesetter(std::size_t helpers) {
  Typesetter out(fonts::font_context(test_support::page_fonts_folder(), false), {});
  out.helper_threads = helpers;
  return out;
}

// Compares what the fonts hold and not their addresses, since each typesetter makes its own
// RunFonts. For the same reason `scaled` is only checked for being there in both or in neither.
void expect_same_font(const RunFont* a, const RunFont* b, std::size_t i) {
  ASSERT_EQ(a == nullptr, b == nullptr) << "paragraph " << i;
  if (!a) return;
  EXPECT_EQ(a->file, b->file) << "paragraph " << i;
  EXPECT_EQ(a->face_index, b->face_index) << "paragraph " << i;
  EXPECT_EQ(a->variations, b->variations) << "paragraph " << i;
  EXPECT_EQ(a->size, b->size) << "paragraph " << i;
  EXPECT_EQ(a->synthetic_bold, b->synthetic_bold) << "paragraph " << i;
  EXPECT_EQ(a->synthetic_slant, b->synthetic_slant) << "paragraph " << i;
  EXPECT_EQ(a->ascent, b->ascent) << "paragraph " << i;
  EXPECT_EQ(a->descent, b->descent) << "paragraph " << i;
  EXPECT_EQ(a->scaled != nullptr, b->scaled != nullptr) << "paragraph " << i;
}

// The counts are asserted before the loops that index both sides by them. A failed ASSERT leaves
// this function only, so the caller still goes on to the next paragraph.
void expect_same_paragraph(const Shaped& a, const Shaped& b, std::size_t i) {
  ASSERT_EQ(a.text, b.text) << "paragraph " << i;
  EXPECT_EQ(a.marks, b.marks) << "paragraph " << i;
  // Compared as bits, so that a NaN width equals itself and -0 differs from 0.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(a.width), std::bit_cast<std::uint32_t>(b.width));
  EXPECT_EQ(a.size, b.size);
  EXPECT_EQ(a.urdu_size, b.urdu_size);
  EXPECT_EQ(a.urdu_space, b.urdu_space);
  EXPECT_EQ(a.rtl, b.rtl);
  EXPECT_EQ(a.align, b.align);
  EXPECT_EQ(a.colour, b.colour);
  EXPECT_EQ(a.layout.pango_dx, b.layout.pango_dx);
  // Only the number of pieces is compared: the Pango layouts in them are separate objects in each
  // document.
  ASSERT_EQ(a.layout.pieces.size(), b.layout.pieces.size()) << "paragraph " << i;
  ASSERT_EQ(a.layout.lines.size(), b.layout.lines.size()) << "paragraph " << i;
  for (std::size_t l = 0; l < a.layout.lines.size(); ++l) {
    const Line& x = a.layout.lines[l];
    const Line& y = b.layout.lines[l];
    ASSERT_EQ(x.range, y.range) << "paragraph " << i << " line " << l;
    ASSERT_EQ(x.offset, y.offset) << "paragraph " << i << " line " << l;
    ASSERT_EQ(x.advance, y.advance) << "paragraph " << i << " line " << l;
    ASSERT_EQ(x.top, y.top) << "paragraph " << i << " line " << l;
    ASSERT_EQ(x.bottom, y.bottom) << "paragraph " << i << " line " << l;
    ASSERT_EQ(x.baseline, y.baseline) << "paragraph " << i << " line " << l;
    ASSERT_EQ(x.runs.size(), y.runs.size()) << "paragraph " << i << " line " << l;
    for (std::size_t r = 0; r < x.runs.size(); ++r) {
      const Run& u = x.runs[r];
      const Run& v = y.runs[r];
      ASSERT_EQ(u.range, v.range) << "paragraph " << i;
      ASSERT_EQ(u.level, v.level) << "paragraph " << i;
      ASSERT_EQ(u.offset, v.offset) << "paragraph " << i;
      ASSERT_EQ(u.advance, v.advance) << "paragraph " << i;
      ASSERT_EQ(u.baseline, v.baseline) << "paragraph " << i;
      ASSERT_EQ(u.underline, v.underline) << "paragraph " << i;
      expect_same_font(u.font.get(), v.font.get(), i);
      ASSERT_EQ(u.glyphs.size(), v.glyphs.size()) << "paragraph " << i;
      for (std::size_t g = 0; g < u.glyphs.size(); ++g) {
        const Glyph& p = u.glyphs[g];
        const Glyph& q = v.glyphs[g];
        ASSERT_TRUE(p.id == q.id && p.x == q.x && p.y == q.y && p.advance == q.advance &&
                    p.cluster == q.cluster)
            << "paragraph " << i << " line " << l << " glyph " << g;
      }
    }
  }
}

// Equal pages and rows, paragraphs in every value, maps and first pages; paragraphs shared by
// several blocks in one the same way in the other.
void expect_same_document(const Document& got, const Document& want) {
  ASSERT_EQ(got.pages.size(), want.pages.size());
  for (std::size_t p = 0; p < want.pages.size(); ++p) {
    ASSERT_EQ(got.pages[p].number, want.pages[p].number) << "page " << p;
    ASSERT_EQ(got.pages[p].label, want.pages[p].label) << "page " << p;
    ASSERT_EQ(got.pages[p].rows, want.pages[p].rows) << "page " << p;
  }
  ASSERT_EQ(got.shaped.size(), want.shaped.size());
  // Each map gives, for a paragraph object, the first index at which it was met.
  std::map<const Shaped*, std::size_t> got_first, want_first;
  for (std::size_t i = 0; i < want.shaped.size(); ++i) {
    expect_same_paragraph(*got.shaped[i], *want.shaped[i], i);
    // try_emplace keeps an entry that is already there, so both sides yield the first index of the
    // object at i. If paragraphs 3 and 9 are one object in `want`, it yields 3 for both; two equal
    // but separate objects in `got` would yield 9 the second time and fail.
    ASSERT_EQ(got_first.try_emplace(got.shaped[i].get(), i).first->second,
              want_first.try_emplace(want.shaped[i].get(), i).first->second)
        << "paragraph " << i << " shares another's";
  }
  EXPECT_EQ(got.display_maps, want.display_maps);
  EXPECT_EQ(got.title_maps, want.title_maps);
  EXPECT_EQ(got.first_pages, want.first_pages);
}

// Paragraphs the typesetter's helpers shaped, ever.
std::size_t helpers_shaped(const Typesetter& typesetter) {
  // A running total over all passes, so a test that asks about one pass compares the values before
  // and after it. It is 0 while no helpers have been made.
  std::size_t out = 0;
  if (typesetter.helpers)
    for (const auto& helper : typesetter.helpers->slots) out += helper.shaped;
  return out;
}

// Every paragraph's layouts are of the typesetter's own contexts.
bool layouts_are_own(const Typesetter& typesetter, const Document& doc) {
  for (const auto& shaped : doc.shaped) {
    for (const Piece& piece : shaped->layout.pieces) {
      // Pango lends this pointer without adding a reference, so it must not be released here.
      PangoContext* context = pango_layout_get_context(piece.pango.get());
      if (context != typesetter.layout_context.ltr.get() &&
          context != typesetter.layout_context.rtl.get())
        return false;
    }
  }
  return true;
}

// Every run's font is one of the typesetter's own RunFonts.
bool fonts_are_own(const Typesetter& typesetter, const Document& doc) {
  // Gathered by address: a font equal in every value but made elsewhere does not count as the
  // typesetter's own. Runs without a font are passed over.
  std::set<const RunFont*> own;
  for (const auto& [key, font] : typesetter.run_fonts.by_description) own.insert(font.get());
  for (const auto& shaped : doc.shaped)
    for (const Line& line : shaped->layout.lines)
      for (const Run& run : line.runs)
        if (run.font && !own.contains(run.font.get())) return false;
  return true;
}

TEST(ShapingHelpers, AWholeTypesetEqualsOneOnOneThread) {
  for (const bool urdu : {false, true}) {
    SCOPED_TRACE(urdu ? "Urdu drama" : "English");
    const Script script = long_script(urdu ? 60 : 200, urdu);
    Typesetter alone = make_typesetter(0);
    Typesetter shared = make_typesetter(3);
    const Document want = alone.typeset(script);
    const Document got = shared.typeset(script);
    ASSERT_GT(want.pages.size(), urdu ? 20u : 60u);
    // Without this the comparison could pass with all the work done on the calling thread.
    EXPECT_GT(helpers_shaped(shared), 0u);
    expect_same_document(got, want);
    EXPECT_TRUE(layouts_are_own(shared, got));
    EXPECT_TRUE(fonts_are_own(shared, got));
    // Equal counts show that a paragraph repeated in the script is not shaped once for each helper
    // that meets it.
    EXPECT_EQ(shared.shaped_count, alone.shaped_count);
    EXPECT_EQ(shared.cache.size(), alone.cache.size());

    // A second pass reuses every paragraph; a pass after `forget` shapes them all again on the
    // helpers made before, alike.
    const std::uint64_t before = shared.shaped_count;
    expect_same_document(shared.typeset(script), want);
    EXPECT_EQ(shared.shaped_count, before);
    shared.forget();
    expect_same_document(shared.typeset(script), want);
    // The count runs on through `forget`, so shaping everything a second time doubles it.
    EXPECT_EQ(shared.shaped_count, 2 * before);
  }
}

TEST(ShapingHelpers, AShortScriptStaysOnTheCallingThread) {
  Typesetter shared = make_typesetter(3);
  const Document doc = shared.typeset(long_script(2, false));
  EXPECT_EQ(shared.helpers, nullptr);
}

TEST(ShapingHelpers, AKeystrokeAfterwardsRetypesetsWhatItChanged) {
  Script script = long_script(200, false);
  Typesetter shared = make_typesetter(3);
  Document doc = shared.typeset(script);
  ASSERT_GT(helpers_shaped(shared), 0u);
  // A speech in the first scene, a block in the middle and one next to the end.
  for (const std::size_t at :
       {std::size_t{7}, script.blocks.size() / 2, script.blocks.size() - 2}) {
    script.blocks[at].text.insert(0, "x");
    Touched touched = Touched::none();
    // One block stands where one stood, so the range is a single block and the script's block
    // count stays as it was.
    touched.splice(at, at + 1, script.blocks.size());
    const std::uint64_t before = shared.shaped_count;
    // The document is handed over and replaced, so each edit builds on the result of the one
    // before.
    doc = shared.retypeset(script, std::move(doc), touched);
    EXPECT_LE(shared.shaped_count - before, 3u) << "block " << at;
    // A new typesetter each time, so that the expected document owes nothing to a cache from
    // earlier rounds.
    Typesetter alone = make_typesetter(0);
    expect_same_document(doc, alone.typeset(script));
  }
}

TEST(ShapingHelpers, CaretsOfHelpersParagraphsAnswerAsOnOneThread) {
  const Script script = long_script(60, true);
  Typesetter alone = make_typesetter(0);
  Typesetter shared = make_typesetter(3);
  const Document want = alone.typeset(script);
  const Document got = shared.typeset(script);
  ASSERT_GT(helpers_shaped(shared), 0u);
  idle_lines(got);  // laid aside, as an open document's far pages are: made again when asked
  for (std::size_t i = 0; i < got.shaped.size(); i += 3) {
    const Shaped& a = *got.shaped[i];
    const Shaped& b = *want.shaped[i];
    const std::size_t end = a.text.size();
    // Just after the direction mark, the middle and the end. The middle may fall inside a two-byte
    // Urdu letter, which is no matter here: both sides get the same offset and must answer alike.
    for (const std::size_t at : {kMarkBytes, end / 2, end}) {
      const cursor::Cursor c{at, false};
      ASSERT_EQ(cursor::caret_box(a, c, 1), cursor::caret_box(b, c, 1)) << i << " at " << at;
      ASSERT_EQ(cursor::move_visually(a, c, true), cursor::move_visually(b, c, true)) << i;
      ASSERT_EQ(cursor::move_visually(a, c, false), cursor::move_visually(b, c, false)) << i;
    }
    // The point is taken from one paragraph and put to both, so a difference can only come from
    // the answers.
    const float x = a.layout.lines.front().offset + 10;
    const float y = a.layout.lines.back().baseline;
    ASSERT_EQ(cursor::from_point(a, x, y), cursor::from_point(b, x, y)) << i;
    ASSERT_EQ(cursor::word_at(a, x, y), cursor::word_at(b, x, y)) << i;
    ASSERT_EQ(cursor::selection_boxes(a, {kMarkBytes, false}, {end, false}),
              cursor::selection_boxes(b, {kMarkBytes, false}, {end, false}))
        << i;
  }
}

TEST(ShapingHelpers, ALayoutMayBeDroppedOnAnotherThread) {
  const Script script = long_script(200, false);
  Typesetter shared = make_typesetter(3);
  Document first = shared.typeset(script);
  ASSERT_GT(helpers_shaped(shared), 0u);
  shared.forget();  // the cache lets go, so that the other thread drops the last references
  // The lambda is mutable so that it can overwrite the document it owns, which releases it on that
  // thread. The join makes sure this is over before the typesetter is used again.
  std::thread([doc = std::move(first)]() mutable { doc = Document{}; }).join();
  // The layouts it released are freed here, with the helpers shaping again meanwhile.
  const std::size_t before = helpers_shaped(shared);
  Document second = shared.typeset(script);
  // The cache was emptied above, so this pass had to shape again, and the helpers took part.
  ASSERT_GT(helpers_shaped(shared), before);

  // And after the typesetter is gone, on whichever thread lets go last.
  Typesetter alone = make_typesetter(0);
  const Document want = alone.typeset(script);
  { Typesetter gone = std::move(shared); }
  // The paragraphs must still read in full once the typesetter that made them is destroyed.
  expect_same_document(second, want);
  std::thread([doc = std::move(second)]() mutable { doc = Document{}; }).join();
}

}  // namespace
}  // namespace vorlan_layout::typeset::testing
