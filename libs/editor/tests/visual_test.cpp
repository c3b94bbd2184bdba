// Caret motion in a long paragraph reads only the lines and words it touches: its answers equal
// those worked out from the whole paragraph at once.
#include "../src/visual_detail.hpp"

#include "support.hpp"

#include <vorlan_core/text.hpp>
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/fonts.hpp>
#include <vorlan_layout/typeset.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace vorlan_editor::testing {
namespace {

using vorlan_core::lang::ScriptLanguage;
using vorlan_layout::typeset::Document;
using vorlan_layout::typeset::Typesetter;
namespace visual = vorlan_editor::visual;
namespace text = vorlan_core::text;
using visual::Cursor;
using visual::Marks;

Typesetter& typesetter() {
  static Typesetter instance(
      vorlan_layout::fonts::font_context(std::filesystem::path(VORLAN_FONTS_DIR), false), {});
  return instance;
}

// Words that try the segmenters' long reaches: marks on a space, clusters and flags joined
// across many characters, numbers with separators, apostrophes, runs of spaces.
const std::vector<std::string> kEnglish = {"the",
                                           "kettle",
                                           "screams",
                                           "don't",
                                           "3.14",
                                           "1,000",
                                           "e\u0301te\u0301",
                                           "👩‍👩‍👧",
                                           "🇵🇰🇬🇧🇵",
                                           "(well)",
                                           "...",
                                           "  ",
                                           "co-op",
                                           "x\u0301\u0302\u0303",
                                           "café,",
                                           "न्त्र",
                                           "日本語"};
const std::vector<std::string> kUrdu = {"وہ",  "آہستہ", "دروازہ", "کھولتی", "ہے۔", "بِارش",
                                        "۱۲۳", "،",     "کمرے",   "ؐمیں",    "  ",  "سڑک"};

// A seeded paragraph of `words` words drawn from the lists given.
std::string paragraph(unsigned seed, std::size_t words,
                      const std::vector<const std::vector<std::string>*>& pools) {
  std::mt19937 rng(seed);
  std::string out;
  for (std::size_t i = 0; i < words; ++i) {
    const auto& pool = *pools[rng() % pools.size()];
    if (!out.empty()) out += ' ';
    out += pool[rng() % pool.size()];
  }
  return out;
}

struct Laid {
  Document doc;
  Laid(const std::string& s, bool urdu) {
    Script script = script_of({block(ElementKind::Action, s)});
    if (urdu) script.settings.language = ScriptLanguage::Urdu;
    doc = typesetter().typeset(script);
  }
  const visual::Shaped& shaped() const { return *doc.shaped.at(0); }
};

// A paragraph whose operations read the whole text's segmentation and every line's runs, as
// when they were worked out for the whole paragraph at once.
visual::Paragraph whole(const visual::Shaped& shaped) {
  visual::Paragraph p(shaped);
  p.graphemes.push_back(visual::all_clusters(shaped.text));
  p.words.push_back(visual::all_words(shaped.text));
  visual::Levels levels{{0, shaped.text.size()},
                        std::vector<std::uint8_t>(shaped.text.size(), shaped.rtl ? 1 : 0)};
  for (const auto& line : shaped.layout.lines) {
    for (const auto& run : line.runs) {
      for (std::size_t i = run.range.start; i < std::min(run.range.end, shaped.text.size()); ++i)
        levels.level[i] = run.level;
    }
  }
  p.levels.push_back(std::move(levels));
  return p;
}

struct Kind {
  const char* name;
  bool urdu;
  std::vector<const std::vector<std::string>*> pools;
};
const Kind kKinds[] = {
    {"English", false, {&kEnglish}},
    {"Urdu", true, {&kUrdu}},
    {"English with Urdu words", false, {&kEnglish, &kEnglish, &kUrdu}},
};

TEST(VisualParagraph, BoundariesOfAStretchAreTheWholeTexts) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const Laid laid(paragraph(7, 600, kind.pools), kind.urdu);
    const visual::Shaped& shaped = laid.shaped();
    const std::string_view s = shaped.text;
    const Marks all = visual::all_clusters(s), words = visual::all_words(s);
    visual::Paragraph reference = whole(shaped);
    std::mt19937 rng(11);
    for (int n = 0; n < 300; ++n) {
      std::size_t a = rng() % (s.size() + 1), b = rng() % (s.size() + 1);
      if (a > b) std::swap(a, b);
      b = std::min(b, a + 200);
      visual::Paragraph p(shaped);
      const Marks& m = visual::clusters(p, {a, b});
      for (std::size_t i = a; i <= b; ++i)
        ASSERT_EQ(m.start[i - m.covered.start], all.start[i]) << "cluster edge at " << i;
      // Positions inside the direction mark are never word edges.
      const std::size_t at = std::max(a, words.covered.start);
      const Marks& w = visual::word_edges(p, at);
      ASSERT_EQ(w.start[at - w.covered.start], words.start[at - words.covered.start]) << at;
      ASSERT_EQ(w.end[at - w.covered.start], words.end[at - words.covered.start]) << at;
      ASSERT_EQ(visual::byte_level(p, a), visual::byte_level(reference, a)) << "level at " << a;
    }
  }
}

TEST(VisualParagraph, CaretOperationsMatchTheWholeParagraphs) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const Laid laid(paragraph(3, 500, kind.pools), kind.urdu);
    const visual::Shaped& shaped = laid.shaped();
    ASSERT_GT(shaped.layout.lines.size(), 20u);
    const Marks all = visual::all_clusters(shaped.text);
    visual::Paragraph reference = whole(shaped);
    std::mt19937 rng(5);
    // The paragraph's two ends, then places anywhere.
    for (int n = 0; n < 52; ++n) {
      std::size_t at = n == 0 ? 0 : n == 1 ? shaped.text.size() : rng() % (shaped.text.size() + 1);
      while (!all.start[at]) --at;
      for (const bool upstream : {false, true}) {
        const Cursor from{at, upstream};
        for (const bool right : {false, true}) {
          SCOPED_TRACE(::testing::Message()
                       << at << (upstream ? "u" : "") << (right ? " >" : " <"));
          visual::Paragraph p(shaped);
          EXPECT_EQ(visual::step(p, from, right), visual::step(reference, from, right));
          visual::Paragraph q(shaped);
          EXPECT_EQ(visual::word_step(q, from, right), visual::word_step(reference, from, right));
          visual::Paragraph r(shaped);
          EXPECT_EQ(visual::line_edge(r, from, right), visual::line_edge(reference, from, right));
        }
      }
    }
  }
}

// What an operation segments is about the lines it reads, however long the paragraph.
TEST(VisualParagraph, AnOperationSegmentsTheLinesItReads) {
  // Ending on a word that is one segment, so that the last word's stretch is one too.
  const Laid laid(paragraph(9, 8000, {&kEnglish, &kUrdu}) + " kettle", false);
  const visual::Shaped& shaped = laid.shaped();
  ASSERT_GT(shaped.text.size(), 60'000u);
  for (std::size_t at : {std::size_t(3), shaped.text.size() / 3, shaped.text.size()}) {
    while (!text::is_boundary(shaped.text, at)) --at;
    const Cursor from{at, false};
    for (const bool right : {false, true}) {
      visual::Paragraph p(shaped);
      visual::step(p, from, right);
      visual::word_step(p, from, right);
      visual::line_edge(p, from, right);
      EXPECT_GT(p.segmented, 0u);
      EXPECT_LT(p.segmented, 2'000u);
      EXPECT_LE(p.lines.size(), 3u);
    }
  }
}

}  // namespace
}  // namespace vorlan_editor::testing
