#include <vorlan_layout/cursor.hpp>
#include <vorlan_layout/released.hpp>
#include <vorlan_layout/typeset.hpp>

#include "../src/hanging_space.hpp"
#include "../src/urdu_runs.hpp"
#include "fonts_folder.hpp"

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

namespace vorlan_layout::typeset {
namespace {

namespace fs = std::filesystem;
using vorlan_core::emphasis::Emphasis;
using vorlan_core::emphasis::Mark;
using vorlan_core::emphasis::Marks;
using vorlan_core::lang::UrduFace;
using vorlan_core::lang::UrduSpacing;
using vorlan_core::text::Range;

const fs::path kFonts = test_support::page_fonts_folder();
constexpr float kEps = 1e-3f;

// The default font set, but with an Urdu face that the fonts folder has, so
// that the set's own (Gulzar) factors hold.
fonts::FontSet urdu_face_present() {
  fonts::FontSet set;
  set.urdu = "Noto Nastaliq Urdu";
  return set;
}

class Shaping : public ::testing::Test {
 protected:
  static Typesetter make(fonts::FontSet set = {}) {
    return Typesetter(fonts::font_context(kFonts, false), std::move(set));
  }
  Shaped shape(std::string_view text, const Marks& marks = {}, bool rtl = false, float width = 432,
               Alignment align = Alignment::Start) {
    return typesetter.shape_with(text, marks, width, 12, rtl, align, kScriptInk);
  }
  Typesetter typesetter = make();
};

const typeset::Run* run_at(const Shaped& shaped, std::size_t byte) {
  for (const auto& line : shaped.layout.lines) {
    for (const auto& run : line.runs) {
      if (run.range.start <= byte && byte < run.range.end) return &run;
    }
  }
  return nullptr;
}

std::string file_of(const typeset::Run* run) {
  if (!run || !run->font) return "";
  return fs::path(run->font->file).filename().string();
}

void expect_line_heights(const Shaped& shaped, float height) {
  float top = 0;
  for (const auto& line : shaped.layout.lines) {
    EXPECT_NEAR(line.top, top, kEps);
    EXPECT_NEAR(line.bottom - line.top, height, kEps);
    EXPECT_GT(line.baseline, line.top);
    EXPECT_LT(line.baseline, line.bottom);
    top = line.bottom;
  }
}

const std::string kLatin =
    "The kettle screams on the stove while Mara counts the coins on the table, twice, "
    "then a third time, as if the sum could change.";

TEST_F(Shaping, LineHeights) {
  const Shaped latin = shape(kLatin, {}, false, 200);
  ASSERT_GE(latin.layout.lines.size(), 3u);
  expect_line_heights(latin, 12);

  // One Arabic-script letter makes every line urdu_line x size.
  Typesetter present = make(urdu_face_present());
  const Shaped mixed =
      present.shape_with(kLatin + " \u0628", {}, 200, 12, false, Alignment::Start, kScriptInk);
  ASSERT_GE(mixed.layout.lines.size(), 3u);
  expect_line_heights(mixed, 22.8f);

  // Without a Gulzar face the Urdu falls to Noto Nastaliq, and its factors hold.
  EXPECT_FALSE(typesetter.urdu_present);
  expect_line_heights(shape(kLatin + " \u0628", {}, false, 200), 27.6f);
  EXPECT_NEAR(typesetter.shape_with("\u0628", {}, 432, 12, true, Alignment::Start, kScriptInk)
                  .layout.lines[0]
                  .bottom,
              27.6f, kEps);
}

TEST_F(Shaping, SixtyCourierCharactersFitTheActionWidth) {
  EXPECT_EQ(shape(std::string(60, 'x')).layout.lines.size(), 1u);
  EXPECT_EQ(shape(std::string(61, 'x')).layout.lines.size(), 2u);
  std::string words;
  for (int i = 0; i < 11; ++i) words += "word ";
  words += "wordy";  // 60 characters of words
  ASSERT_EQ(words.size(), 60u);
  EXPECT_EQ(shape(words).layout.lines.size(), 1u);
  EXPECT_EQ(shape(words + "s").layout.lines.size(), 2u);
}

// Characters of width 10 broken at 60: "." is white space, "|" a break
// opportunity before the next character, "-" a dash.
std::vector<detail::BreakChar> break_chars(std::string_view text) {
  std::vector<detail::BreakChar> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '|') continue;
    detail::BreakChar c;
    c.width = 10;
    c.white = text[i] == '.';
    c.dash = text[i] == '-';
    c.line_break = i > 0 && (text[i - 1] == '|' || (text[i - 1] == '.' && text[i] != '.'));
    c.char_break = true;
    out.push_back(c);
  }
  return out;
}

TEST(HangingSpaces, WhiteSpacePastTheWidthTakesNone) {
  using R = detail::CharRange;
  struct Case {
    std::string_view text;
    std::vector<R> expected;
  };
  const Case cases[] = {
      {"abcdef.gh", {{6, 7}}},       // one space past the width
      {"abcdef..gh", {{6, 8}}},      // two
      {"abcdef....gh", {{6, 10}}},   // however many there are
      {"abcde..gh", {{6, 7}}},       // the first fits and keeps its width
      {"abcd..gh", {}},              // both fit
      {"abcdef...", {{6, 9}}},       // at the end of the text too
      {"ab..cd..ef..gh", {{6, 8}}},  // only at the end of a line
      {"abcdefghij..k", {}},         // a word cut in two, then "ghij.." fits
      {"abc|def..gh", {{6, 8}}},     // breaks other than after spaces count
      {"abcdefg", {}},               // no white space at all
      {"abcdef--|gh", {{6, 8}}},     // a final dash after a word hangs
      {"abcde--.gh", {{6, 8}}},      // the first dash fits; the second and the space hang
      {"abc.--|gh", {}},             // dashes after white space are a word of their own
      {"ab|cd--ef|gh", {}},          // dashes inside a word take their room
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(detail::hanging_spaces(break_chars(c.text), 60), c.expected);
  }
}

// A paragraph as the typesetter first lays it out: in the script's font,
// wrapped at `width`.
PangoLayout* natural_layout(Typesetter& typesetter, const std::string& text, float width) {
  PangoLayout* layout = pango_layout_new(typesetter.layout_context.ltr.get());
  const std::string laid = "\u200E" + text;
  pango_layout_set_text(layout, laid.data(), static_cast<int>(laid.size()));
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_family_new(typesetter.fonts.family().c_str()));
  pango_attr_list_insert(attrs, pango_attr_size_new_absolute(12 * PANGO_SCALE));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  pango_layout_set_width(layout, static_cast<int>(std::lround(width * PANGO_SCALE)) + 64);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  return layout;
}

// Lines that stand by their break opportunities and white space alone are
// lines that the widths show to stand: random words, runs of one to three
// spaces, hyphens, full stops and white space at the end, at three widths.
// The line filled to its width before two spaces does not stand.
TEST_F(Shaping, LinesStandByTheirBreaksOnlyWhereTheirWidthsAgree) {
  std::mt19937 random(65);
  int stand = 0, checked = 0;
  for (int paragraph = 0; paragraph < 200; ++paragraph) {
    std::string text;
    const int words = 5 + static_cast<int>(random() % 50);
    for (int word = 0; word < words; ++word) {
      if (word) text.append(random() % 3 == 0 ? 2 + random() % 2 : 1, ' ');
      text.append(1 + random() % 11, static_cast<char>('a' + random() % 26));
      if (random() % 9 == 0) text += "-" + std::string(1 + random() % 6, 'h');
      if (random() % 5 == 0) text += '.';
    }
    if (random() % 4 == 0) text += "  ";
    for (const float width : {432.0f, 252.0f, 172.8f}) {
      SCOPED_TRACE(testing::Message() << width << ": " << text);
      PangoLayout* layout = natural_layout(typesetter, text, width);
      ++checked;
      if (detail::lines_stand(layout, true)) {
        ++stand;
        const auto found =
            detail::hanging_ranges(layout, pango_layout_get_width(layout), {}, 0, true);
        ASSERT_TRUE(found);
        EXPECT_TRUE(found->set_by_pango);
      }
      g_object_unref(layout);
    }
  }
  EXPECT_GT(stand, checked / 10);
  EXPECT_LT(stand, checked);
  PangoLayout* filled = natural_layout(
      typesetter, "Some action text that is exactly sixty characters long here.  Next words.", 432);
  EXPECT_FALSE(detail::lines_stand(filled, true));
  g_object_unref(filled);
}

// A line that fills its width exactly breaks after the white space that
// follows it, however much there is; that space takes no width past the
// width, and the caret and selection over it stay on the line and in order.
TEST_F(Shaping, WhiteSpaceAtTheEndOfALineHangs) {
  const std::string sixty = "Some action text that is exactly sixty characters long here.";
  const std::string dialogue = "Thirty-five characters end here ok.";
  ASSERT_EQ(sixty.size(), 60u);
  ASSERT_EQ(dialogue.size(), 35u);
  struct Case {
    std::string text;
    float width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {sixty + " Next words.", 432, {sixty + " ", "Next words."}},
      {sixty + "  Next words.", 432, {sixty + "  ", "Next words."}},
      {sixty + "    Next words.", 432, {sixty + "    ", "Next words."}},
      {sixty + "   ", 432, {sixty + "   "}},
      {dialogue + "  Next.", 252, {dialogue + "  ", "Next."}},
      {"Mid  line  spaces stay wide.", 432, {"Mid  line  spaces stay wide."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Shaped shaped = shape(c.text, {}, false, c.width);
    std::vector<std::string> lines;
    for (const auto& line : shaped.layout.lines) {
      const std::size_t start = std::max(line.range.start, kMarkBytes);
      lines.push_back(shaped.text.substr(start, line.range.end - start));
    }
    EXPECT_EQ(lines, c.lines);
    const Line& first = shaped.layout.lines[0];
    float x = -1;
    for (std::size_t at = kMarkBytes; at <= first.range.end; ++at) {
      const cursor::Box caret = cursor::caret_box(shaped, {at, true}, 1);
      EXPECT_GE(caret.x0, x);
      EXPECT_LE(caret.x0, c.width + 7.2f);
      EXPECT_EQ(caret.y0, first.top);
      x = caret.x0;
    }
    for (const auto& [line, box] :
         cursor::selection_boxes(shaped, {kMarkBytes, false}, {first.range.end, true})) {
      EXPECT_EQ(line, 0u);
      EXPECT_LE(box.x1, c.width + 7.2f);
    }
  }
  // Two spaces in the middle of a line keep their width.
  const Shaped mid = shape("Mid  line");
  EXPECT_NEAR(mid.layout.lines[0].advance, 9 * shape("x").layout.lines[0].advance, kEps);
}

// A dash that ends a line after a word hangs past the width, drawn there: the
// word stays on its line, the next words go on the next. Set right to left,
// or mid-line, a dash takes its room.
TEST_F(Shaping, AFinalDashHangsPastTheWidth) {
  const std::string line = "As he leaves, Will mutters in perfect unison with his father";
  ASSERT_EQ(line.size(), 60u);
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {line + "--", {line + "--"}},
      {line + "-", {line + "-"}},
      {line + "-- and goes.", {line + "-- ", "and goes."}},
      {line + "--and goes.", {line + "--", "and goes."}},
      {line + "s--", {"As he leaves, Will mutters in perfect unison with his ", "fathers--"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Shaped shaped = shape(c.text);
    std::vector<std::string> lines;
    for (const auto& l : shaped.layout.lines) {
      const std::size_t start = std::max(l.range.start, kMarkBytes);
      lines.push_back(shaped.text.substr(start, l.range.end - start));
    }
    EXPECT_EQ(lines, c.lines);
    // Every dash is drawn, the hanging ones past the width, one after the other; the line's own
    // width stays within it.
    const Line& first = shaped.layout.lines[0];
    std::vector<float> dashes;
    for (const auto& run : first.runs) {
      for (const Glyph g : run.glyphs) {
        if (shaped.text[g.cluster] == '-') dashes.push_back(g.x);
      }
    }
    const std::string& drawn = c.lines[0];
    EXPECT_EQ(dashes.size(), static_cast<std::size_t>(std::ranges::count(drawn, '-')));
    EXPECT_LE(first.advance, 432 + 7.2f);
    if (drawn.size() > 60 && drawn[60] == '-') {
      ASSERT_FALSE(dashes.empty());
      EXPECT_NEAR(dashes.back() - dashes.front(), 7.2f * static_cast<float>(dashes.size() - 1),
                  0.01f);
      EXPECT_NEAR(dashes.front(), 432, 0.5f);
    }
  }
  // Right to left, the dash is not hung.
  const Shaped rtl = shape(line + "--", {}, true);
  EXPECT_EQ(rtl.layout.lines.size(), 2u);
}

// Lines that end in white space, however the paragraph is set: one space
// that Pango lets hang itself, more than one, a word cut in two, a line
// break inside the paragraph, and each alignment, whose lines stand at the
// width as if their hanging white space were not there.
TEST_F(Shaping, WhiteSpaceHangsInEveryAlignment) {
  const std::string sixty = "Some action text that is exactly sixty characters long here.";
  const std::string long_word(70, 'x');
  struct Case {
    std::string text;
    Alignment align;
    std::vector<std::string> lines;  // empty: only the first is checked
    std::string first;
  };
  const Case cases[] = {
      {sixty + " Next  words.", Alignment::Start, {sixty + " ", "Next  words."}, ""},
      {sixty + "  Next words.", Alignment::Start, {sixty + "  ", "Next words."}, ""},
      {"Go.  " + long_word, Alignment::Start, {}, "Go.  "},
      {"First  line.\n" + sixty + "   Next.",
       Alignment::Start,
       {"First  line.", sixty + "   ", "Next."},
       ""},
      {sixty + "  Next  words.", Alignment::End, {sixty + "  ", "Next  words."}, ""},
      {sixty + " Next  words.", Alignment::Center, {sixty + " ", "Next  words."}, ""},
  };
  const float x_advance = shape("x").layout.lines[0].advance;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Shaped shaped = shape(c.text, {}, false, 432, c.align);
    std::vector<std::string> lines;
    std::string joined;
    for (const auto& line : shaped.layout.lines) {
      const std::size_t start = std::max(line.range.start, kMarkBytes);
      lines.push_back(shaped.text.substr(start, line.range.end - start));
      joined += lines.back();
      // The glyphs up to the last one that shows stay within the width.
      float right = line.offset;
      for (const auto& run : line.runs) {
        for (const auto& glyph : run.glyphs) {
          const std::size_t at = glyph.cluster;
          if (at < shaped.text.size() && shaped.text[at] != ' ')
            right = std::max(right, glyph.x + glyph.advance);
        }
      }
      EXPECT_LE(right, 432 + 0.1f);
      const std::string shown = lines.back().substr(0, lines.back().find_last_not_of(' ') + 1);
      const float ink = x_advance * static_cast<float>(shown.size());
      if (c.align == Alignment::End) {
        EXPECT_NEAR(right, 432, 0.1f);
      } else if (c.align == Alignment::Center) {
        EXPECT_NEAR(right - ink / 2, 216, 0.1f);
      }
    }
    if (c.lines.empty()) {
      EXPECT_EQ(lines.front(), c.first);
    } else {
      EXPECT_EQ(lines, c.lines);
    }
    std::string flat = c.text;
    std::erase(flat, '\n');
    EXPECT_EQ(joined, flat);
  }
}

// Random words and runs of spaces: no line holds more than 60 characters
// before its white space, and none could have taken the next word.
TEST_F(Shaping, EveryLineIsFilledWhateverTheSpaces) {
  std::mt19937 random(18);
  for (int paragraph = 0; paragraph < 40; ++paragraph) {
    std::string text;
    for (int word = 0; word < 60; ++word) {
      if (word) text.append(1 + random() % 3, ' ');
      text.append(1 + random() % 12, static_cast<char>('a' + random() % 26));
    }
    SCOPED_TRACE(text);
    const Shaped shaped = shape(text);
    const auto& lines = shaped.layout.lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::size_t start = std::max(lines[i].range.start, kMarkBytes) - kMarkBytes;
      const std::string line = text.substr(start, lines[i].range.end - kMarkBytes - start);
      const std::size_t content = line.find_last_not_of(' ') + 1;
      EXPECT_LE(content, 60u) << line;
      if (i + 1 == lines.size()) continue;
      const std::size_t next_word = text.find(' ', lines[i + 1].range.start - kMarkBytes);
      const std::size_t next = std::min(next_word, text.size()) - start;
      EXPECT_GT(next, 60u) << line;
    }
  }
}

TEST_F(Shaping, RealBoldAndItalicFaces) {
  struct Case {
    std::string_view text;
    Emphasis emphasis;
    std::string file;
  };
  const Case cases[] = {
      {"Plain", {}, "CourierPrime-Regular.ttf"},
      {"Bold", {true, false, false}, "CourierPrime-Bold.ttf"},
      {"Italic", {false, true, false}, "CourierPrime-Italic.ttf"},
      {"Both", {true, true, false}, "CourierPrime-BoldItalic.ttf"},
      {"\u0633\u0644\u0627\u0645", {}, "NotoNastaliqUrdu-Regular.ttf"},
      {"\u0633\u0644\u0627\u0645", {true, false, false}, "NotoNastaliqUrdu-Bold.ttf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Shaped shaped = shape(c.text, {Mark{{0, c.text.size()}, c.emphasis}});
    const typeset::Run* run = run_at(shaped, kMarkBytes);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(file_of(run), c.file);
    EXPECT_FALSE(run->font->synthetic_bold);
    EXPECT_EQ(run->font->synthetic_slant, 0);
    EXPECT_NE(run->font->scaled, nullptr);
    EXPECT_FALSE(run->glyphs.empty());
  }
}

TEST_F(Shaping, MarksAreShiftedByTheDirectionMark) {
  const Shaped shaped = shape(
      "Hello world", {Mark{{0, 5}, {true, false, false}}, Mark{{6, 11}, {false, false, true}}});
  EXPECT_EQ(shaped.text, "\u200EHello world");
  EXPECT_EQ(shaped.marks[0].range, (Range{0, 5}));  // kept as given
  const typeset::Run* bold = run_at(shaped, 3);
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->range, (Range{3, 8}));
  EXPECT_EQ(file_of(bold), "CourierPrime-Bold.ttf");
  EXPECT_FALSE(bold->underline);
  EXPECT_EQ(file_of(run_at(shaped, 8)), "CourierPrime-Regular.ttf");
  EXPECT_TRUE(run_at(shaped, 9)->underline);
  EXPECT_EQ(run_at(shaped, 9)->range, (Range{9, 14}));
}

TEST_F(Shaping, UrduIsJoinedRightToLeftInLogicalOrder) {
  const Shaped alone = shape("\u0628", {}, true);
  const Shaped pair = shape("\u0628\u0628", {}, true);
  const typeset::Run* isolated = run_at(alone, 3);
  const typeset::Run* joined = run_at(pair, 3);
  ASSERT_TRUE(isolated && joined);
  EXPECT_EQ(joined->level % 2, 1);
  EXPECT_EQ(file_of(joined), "NotoNastaliqUrdu-Regular.ttf");
  // The initial form of the first letter is not its isolated form.
  auto first_letter = [](const typeset::Run& run) {
    for (const auto& g : run.glyphs) {
      if (g.cluster == 3 && g.advance > 0) return g.id;
    }
    return 0u;
  };
  EXPECT_NE(first_letter(*joined), 0u);
  EXPECT_NE(first_letter(*joined), first_letter(*isolated));
  // Visual order, left to right: the last letter comes first.
  EXPECT_GT(joined->glyphs.front().cluster, joined->glyphs.back().cluster);

  // Start of a right-to-left paragraph is its right edge; hits give logical offsets.
  const Line& line = pair.layout.lines[0];
  EXPECT_NEAR(line.offset + line.advance, 432, kEps);
  const float mid = (line.top + line.bottom) / 2;
  EXPECT_EQ(cursor::from_point(pair, 431.9f, mid).index, 3u);
  EXPECT_EQ(cursor::from_point(pair, line.offset - 5, mid).index, pair.text.size());
  EXPECT_GT(cursor::caret_box(pair, {3, false}, 1.25f).x0,
            cursor::caret_box(pair, {5, false}, 1.25f).x0);
}

TEST_F(Shaping, ColonAfterUrduTakesTheUrduFontAndSize) {
  fonts::FontSet set = urdu_face_present();
  set.urdu_scale = 1.5f;  // so that the Urdu size shows
  Typesetter t = make(set);
  const std::string after_urdu = "\u0646\u0627\u0645: ok";
  const Shaped urdu = t.shape_with(after_urdu, {}, 432, 12, true, Alignment::Start, kScriptInk);
  const typeset::Run* colon = run_at(urdu, kMarkBytes + after_urdu.find(':'));
  ASSERT_NE(colon, nullptr);
  EXPECT_EQ(file_of(colon), "NotoNastaliqUrdu-Regular.ttf");
  EXPECT_FLOAT_EQ(colon->font->size, 18);
  EXPECT_FLOAT_EQ(urdu.urdu_size, 18);

  const std::string after_latin = "Name: \u0646\u0627\u0645";
  const Shaped latin = t.shape_with(after_latin, {}, 432, 12, false, Alignment::Start, kScriptInk);
  const typeset::Run* plain = run_at(latin, kMarkBytes + after_latin.find(':'));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(file_of(plain), "CourierPrime-Regular.ttf");
  EXPECT_FLOAT_EQ(plain->font->size, 12);
}

TEST(UrduRuns, SpacesBetweenUrduWords) {
  struct Case {
    std::string_view text;
    std::vector<Range> spaces;
  };
  const Case cases[] = {
      {"\u0627 \u0628", {{2, 3}}},
      {"\u0627 (\u0628)", {{2, 3}}},  // brackets are neither spaces nor alphanumeric
      {"\u0627 b \u0628", {}},        // a Latin word between
      {"\u0627\u00A0\u0628", {{2, 4}}},
      {" \u0627 \u0628 ", {{3, 4}}},  // ends untouched
      {"\u0627  \u0628", {{2, 3}, {3, 4}}},
      {"\u06F1 \u0628", {{2, 3}}},  // an Urdu digit is an Urdu word
      {"\u0627 1 \u0628", {}},      // a Western digit is not
      {"a b", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(detail::urdu_runs(c.text).spaces, c.spaces);
  }
  const detail::UrduRuns cue = detail::urdu_runs("Ali \u0646\u0627\u0645:\u0628 x:");
  EXPECT_EQ(cue.arabic, (std::vector<Range>{{4, 10}, {11, 13}}));
  EXPECT_EQ(cue.colons, (std::vector<Range>{{10, 11}}));
}

TEST_F(Shaping, SpaceBetweenUrduWordsIsWidened) {
  const std::string text = "\u0627 \u0628";
  auto space_advance = [&](const Shaped& shaped) {
    const typeset::Run* run = run_at(shaped, kMarkBytes + 2);
    return run && run->glyphs.size() == 1 ? run->glyphs[0].advance : -1.0f;
  };
  const float widened = space_advance(shape(text, {}, true));
  typesetter.fonts.urdu_space = 0;
  const float plain = space_advance(shape(text, {}, true));
  ASSERT_GT(plain, 0);
  EXPECT_NEAR(widened - plain, 0.12f * 12, kEps);  // Noto Nastaliq's factor: no Gulzar here
}

TEST_F(Shaping, Alignment) {
  const std::string text = "Short line";
  for (auto [align, rtl, side] : {std::tuple{Alignment::Start, false, 0},
                                  {Alignment::End, false, 1},
                                  {Alignment::Center, false, 2},
                                  {Alignment::Start, true, 1},
                                  {Alignment::End, true, 0},
                                  {Alignment::Center, true, 2}}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(align) << " rtl " << rtl);
    const Shaped shaped = shape(text, {}, rtl, 300, align);
    const Line& line = shaped.layout.lines[0];
    const float expected = side == 0   ? 0
                           : side == 1 ? 300 - line.advance
                                       : (300 - line.advance) / 2;
    EXPECT_NEAR(line.offset, expected, kEps);
    EXPECT_NEAR(line.runs.empty() ? line.offset : shaped.layout.lines[0].runs.front().offset,
                line.offset, kEps);
  }
}

TEST_F(Shaping, UnboundedWidthAndEmptyText) {
  const std::string long_text = kLatin + kLatin + kLatin;
  for (float width : {std::numeric_limits<float>::infinity(), std::nanf("")}) {
    EXPECT_EQ(shape(long_text, {}, false, width).layout.lines.size(), 1u);
  }
  const Shaped empty = shape("");
  EXPECT_EQ(empty.text, "\u200E");
  ASSERT_EQ(empty.layout.lines.size(), 1u);
  EXPECT_NEAR(empty.layout.lines[0].bottom, 12, kEps);
  EXPECT_EQ(shape("", {}, true).text, "\u200F");
  // Hostile input: a NUL byte, invalid UTF-8, marks past the end; all shape.
  const Shaped odd = shape(std::string("a\0b\xff", 4), {Mark{{2, 99}, {true, false, false}}});
  EXPECT_EQ(odd.text.size(), 7u);
  EXPECT_EQ(odd.layout.lines.size(), 1u);
  EXPECT_EQ(odd.layout.lines[0].range.end, 7u);
}

// Past some 291,000 characters the width of the unbroken text no longer fits
// Pango's int of 1/1024 pt, nor did the running x of the glyphs.
TEST_F(Shaping, VeryLongParagraphsWrapAndKeepTheirPositions) {
  std::string words;
  while (words.size() < (1u << 20)) words += "word ";
  const Shaped wrapped = shape(words);
  // Twelve words of five characters fill each 60-character line.
  EXPECT_EQ(wrapped.layout.lines.size(), (words.size() / 5 + 11) / 12);
  std::size_t letters = 0;
  float widest = 0;
  for (const auto& line : wrapped.layout.lines) {
    widest = std::max(widest, line.advance);
    for (const auto& run : line.runs) {
      for (const auto& glyph : run.glyphs) letters += words[glyph.cluster - kMarkBytes] != ' ';
    }
  }
  EXPECT_EQ(letters, words.size() / 5 * 4);
  EXPECT_LE(widest, 432.1f);

  const std::string one_line(320'000, 'x');
  const Shaped unwrapped = shape(one_line, {}, false, std::numeric_limits<float>::infinity());
  ASSERT_EQ(unwrapped.layout.lines.size(), 1u);
  const auto& runs = unwrapped.layout.lines[0].runs;
  ASSERT_FALSE(runs.empty());
  const double x_advance = shape("x").layout.lines[0].advance;
  EXPECT_NEAR(runs.back().glyphs.back().x, x_advance * (one_line.size() - 1), 1.0);
  EXPECT_NEAR(unwrapped.layout.lines[0].advance, x_advance * one_line.size(), 1.0);
  EXPECT_NEAR(runs.back().offset + runs.back().advance, x_advance * one_line.size(), 1.0);
}

TEST_F(Shaping, CaretAndSelectionUseTheParagraphLines) {
  // A mixed line, where Pango's own line box would differ from ours.
  const Shaped shaped =
      shape("Ali said \u0633\u0644\u0627\u0645 and left the room", {}, false, 120);
  ASSERT_GE(shaped.layout.lines.size(), 2u);
  const Line& first = shaped.layout.lines[0];
  const cursor::Box caret = cursor::caret_box(shaped, {kMarkBytes, false}, 1.25f);
  EXPECT_NEAR(caret.x0, 0, kEps);
  EXPECT_NEAR(caret.x1, 1.25f, kEps);
  EXPECT_EQ(caret.y0, first.top);
  EXPECT_EQ(caret.y1, first.bottom);

  // At a line wrap the two affinities land on different lines.
  const std::size_t wrap = shaped.layout.lines[1].range.start;
  EXPECT_EQ(cursor::line_of(shaped, {wrap, false}), 1u);
  EXPECT_EQ(cursor::line_of(shaped, {wrap, true}), 0u);

  const auto boxes =
      cursor::selection_boxes(shaped, {kMarkBytes, false}, {shaped.text.size(), true});
  ASSERT_GE(boxes.size(), shaped.layout.lines.size());
  EXPECT_EQ(boxes.front().first, 0u);
  EXPECT_EQ(boxes.back().first, shaped.layout.lines.size() - 1);
  EXPECT_EQ(boxes.back().second.y1, shaped.layout.lines.back().bottom);

  const Shaped words = shape("Hello world");
  const Line& line = words.layout.lines[0];
  const float mid = (line.top + line.bottom) / 2;
  EXPECT_EQ(cursor::word_at(words, line.advance - 10, mid), (Range{9, 14}));
  EXPECT_EQ(cursor::word_at(words, 10, mid).end, 8u);
  const cursor::Cursor hit = cursor::from_point(words, 7.2f * 2 + 5, mid);  // right half of 'l'
  EXPECT_EQ(hit, (cursor::Cursor{6, true}));
}

// A paragraph of many lines is laid out in several Pango layouts; every
// query answers across them as for one.
TEST_F(Shaping, CursorQueriesAcrossAParagraphOfManyLines) {
  for (const bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    std::string text;
    // Right-to-left lines without digits, whose order would mix the motion.
    const std::string word = rtl ? "\u0633\u0644\u0627\u0645" : "line";
    auto line_text = [&](std::size_t i) {
      if (!rtl) return word + " " + std::to_string(i);
      std::string out = word + " ";
      for (std::size_t k = 0; k <= i % 3; ++k) out += "\u0628";
      return out;
    };
    for (std::size_t i = 0; i < 700; ++i) text += (i ? "\n" : "") + line_text(i);
    const Shaped shaped = shape(text, {}, rtl);
    ASSERT_GT(shaped.layout.pieces.size(), 1u);
    const auto& lines = shaped.layout.lines;
    ASSERT_EQ(lines.size(), 700u);
    const auto boxes =
        cursor::selection_boxes(shaped, {kMarkBytes, false}, {shaped.text.size(), false});
    ASSERT_EQ(boxes.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Line& line = lines[i];
      const std::size_t start = i == 0 ? kMarkBytes : line.range.start;
      EXPECT_EQ(shaped.text.substr(start, line.range.end - start), line_text(i));
      EXPECT_EQ(boxes[i].first, i);
      // The queries, on the lines around each cut and on some others.
      bool near_cut = i % 50 == 0;
      for (const auto& piece : shaped.layout.pieces)
        near_cut = near_cut || i + 1 == piece.first_line || i == piece.first_line;
      if (!near_cut) continue;
      EXPECT_EQ(cursor::line_of(shaped, {line.range.end, false}), i);
      EXPECT_EQ(cursor::caret_box(shaped, {start, false}, 1).y0, line.top);
      const float mid = (line.top + line.bottom) / 2;
      const float word_x = rtl ? line.offset + line.advance - 1 : line.offset + 1;
      EXPECT_EQ(cursor::word_at(shaped, word_x, mid), (Range{start, start + word.size()}));
      const cursor::Cursor hit = cursor::from_point(shaped, word_x, mid);
      EXPECT_LE(hit.index, start + word.size());
      EXPECT_GE(hit.index, start);
      EXPECT_EQ(cursor::line_of(shaped, {line.range.end + 1, true}), i);
      if (rtl || i + 1 == lines.size()) continue;
      // On past the end of a line to the start of the next, and back.
      const cursor::Cursor end{line.range.end, false};
      const cursor::Cursor next{lines[i + 1].range.start, false};
      EXPECT_EQ(cursor::move_visually(shaped, end, !rtl), next);
      EXPECT_EQ(cursor::move_visually(shaped, next, rtl), (cursor::Cursor{end.index, true}));
    }
  }
}

TEST_F(Shaping, VisualMotionInRightToLeftText) {
  const Shaped shaped = shape("\u0633\u0644\u0627\u0645", {}, true);
  // Right moves towards the start of right-to-left text.
  const cursor::Cursor end{shaped.text.size(), false};
  const cursor::Cursor moved = cursor::move_visually(shaped, end, true);
  EXPECT_LT(moved.index, end.index);
  EXPECT_EQ(cursor::move_visually(shaped, end, false).index, end.index);  // at the left edge
}

TEST_F(Shaping, CacheKeysByFloatBits) {
  const Marks none;
  auto a = typesetter.shape_sized("Same", none, false, 0.0f, 12, Alignment::Start);
  auto b = typesetter.shape_sized("Same", none, false, -0.0f, 12, Alignment::Start);
  EXPECT_NE(a, b);
  EXPECT_EQ(typesetter.cache.size(), 2u);
  const float nan = std::nanf("");
  auto c = typesetter.shape_sized("Same", none, false, nan, 12, Alignment::Start);
  EXPECT_EQ(typesetter.shape_sized("Same", none, false, nan, 12, Alignment::Start), c);
  EXPECT_EQ(typesetter.shape_sized("Same", none, false, 0.0f, 12, Alignment::Start), a);
  EXPECT_EQ(typesetter.cache.size(), 3u);
  EXPECT_EQ(typesetter.shaped_count, 3u);

  // Every other part of the request is part of the key.
  typesetter.shape_sized("Same", {Mark{{0, 1}, {true, false, false}}}, false, 0, 12,
                         Alignment::Start);
  typesetter.shape_sized("Same", none, true, 0, 12, Alignment::Start);
  typesetter.shape_sized("Same", none, false, 0, 13, Alignment::Start);
  typesetter.shape_sized("Same", none, false, 0, 12, Alignment::End);
  typesetter.shape_sized("Samf", none, false, 0, 12, Alignment::Start);
  EXPECT_EQ(typesetter.shaped_count, 8u);
}

TEST_F(Shaping, PassesReuseAndSweepTheCache) {
  const Marks none;
  auto pass = [&](std::vector<std::string> texts, UrduSpacing spacing = UrduSpacing::Normal,
                  UrduFace face = UrduFace::Gulzar) {
    typesetter.begin_pass(face, spacing);
    for (const auto& t : texts) typesetter.shape_sized(t, none, false, 432, 12, Alignment::Start);
    typesetter.end_pass();
  };
  pass({"one", "two", "three"});
  EXPECT_EQ(typesetter.shaped_count, 3u);
  pass({"one", "two", "three"});
  EXPECT_EQ(typesetter.shaped_count, 3u);  // an unchanged script shapes nothing
  pass({"one", "three"});
  EXPECT_EQ(typesetter.cache.size(), 2u);  // "two" was swept
  EXPECT_EQ(typesetter.generation, 3u);

  const float line = typesetter.fonts.urdu_line;
  pass({"one", "three"}, UrduSpacing::Loose);  // spacing alone clears the cache
  EXPECT_EQ(typesetter.shaped_count, 5u);
  EXPECT_NEAR(typesetter.fonts.urdu_line, line * 1.1f, kEps);
  pass({"one"}, UrduSpacing::Normal);
  EXPECT_FLOAT_EQ(typesetter.fonts.urdu_line, line);  // from the base set: no compounding
  EXPECT_EQ(typesetter.shaped_count, 6u);
  pass({"one"}, UrduSpacing::Normal, UrduFace::NotoNastaliq);  // so does the face
  EXPECT_EQ(typesetter.shaped_count, 7u);
  EXPECT_EQ(typesetter.fonts.urdu, "Noto Nastaliq Urdu");
}

// A long script let go of on another thread leaves its layouts to the typesetter's thread, which
// frees them a share at a time: a shaping or a pass's start or end frees no more than
// kFreedAtWork, `free_released` frees what it is asked to, and the typesetter's end frees the
// rest, each once (the weak pointers; an ASan build checks the frees).
TEST_F(Shaping, LayoutsDroppedElsewhereAreFreedAShareAtATime) {
  Typesetter local = make();
  constexpr std::size_t kParagraphs = 5 * kFreedAtWork + 3;
  std::vector<std::shared_ptr<const Shaped>> held;
  std::vector<gpointer> layouts(kParagraphs);  // sized first: the weak pointers point into it
  for (std::size_t i = 0; i < kParagraphs; ++i) {
    held.push_back(std::make_shared<const Shaped>(local.shape_with(
        "Paragraph " + std::to_string(i), {}, 432, 12, false, Alignment::Start, kScriptInk)));
    ASSERT_EQ(held.back()->layout.pieces.size(), 1u);
    layouts[i] = held.back()->layout.pieces[0].pango.get();
    g_object_add_weak_pointer(G_OBJECT(layouts[i]), &layouts[i]);
  }
  const auto alive = [&] {
    return std::size_t(std::ranges::count_if(layouts, [](gpointer p) { return p != nullptr; }));
  };
  std::thread([gone = std::move(held)]() mutable { gone.clear(); }).join();
  EXPECT_EQ(alive(), kParagraphs);
  EXPECT_EQ(released_waiting(local), kParagraphs);

  (void)local.shape_with("The next paragraph", {}, 432, 12, false, Alignment::Start, kScriptInk);
  EXPECT_EQ(alive(), kParagraphs - kFreedAtWork);
  local.begin_pass(UrduFace::Gulzar, UrduSpacing::Normal);
  local.end_pass();
  EXPECT_EQ(alive(), kParagraphs - 3 * kFreedAtWork);
  EXPECT_EQ(free_released(local, 2), 2u);
  EXPECT_EQ(released_waiting(local), kParagraphs - 3 * kFreedAtWork - 2);
  EXPECT_EQ(alive(), released_waiting(local));

  { const Typesetter gone = std::move(local); }
  EXPECT_EQ(alive(), 0u);
  EXPECT_EQ(free_released(local, 1), 0u);  // a typesetter moved from holds nothing
}

TEST_F(Shaping, LayoutDroppedOnAnotherThreadIsFreedByTheOwner) {
  auto shaped = std::make_shared<const Shaped>(shape("Threads"));
  gpointer layout = shaped->layout.pieces[0].pango.get();
  g_object_add_weak_pointer(G_OBJECT(layout), &layout);
  std::thread([held = std::move(shaped)]() mutable { held.reset(); }).join();
  EXPECT_NE(layout, nullptr);  // waiting for the owner
  typesetter.begin_pass(UrduFace::Gulzar, UrduSpacing::Normal);
  EXPECT_EQ(layout, nullptr);
}

}  // namespace
}  // namespace vorlan_layout::typeset

namespace vorlan_layout::typeset {
namespace {

std::shared_ptr<const Shaped> cached_paragraph(const std::string& shown) {
  auto shaped = std::make_shared<Shaped>();
  shaped->text = "\u200E" + shown;
  shaped->width = 432;
  shaped->size = 12;
  return shaped;
}

ShapeKeyView request_of(std::string_view shown) {
  return {shown, {}, 432, 12, false, Alignment::Start};
}

// A long text is hashed by samples: two that differ only between them hash alike and are told
// apart all the same. A paragraph cached again under its request replaces the entry whole, so
// that no key reads the text of a paragraph let go of.
TEST(ShapeCache, TellsLongTextsApartAndKeysReadTheirOwnParagraph) {
  ShapeCache cache(7);
  const std::string one(200000, 'a');
  std::string two = one;
  two[100001] = 'b';
  ASSERT_EQ(cache.entries.hash_function()(request_of(one)),
            cache.entries.hash_function()(request_of(two)))
      << "the byte changed is one the hash does not read";
  auto first = cached_paragraph(one);
  cache.insert_held(first, 1);
  EXPECT_EQ(cache.find(request_of(two), 1), nullptr);
  EXPECT_EQ(cache.find(request_of(one), 1), first);
  const auto second = cached_paragraph(two);
  cache.insert_held(second, 1);
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.find(request_of(two), 1), second);

  const std::weak_ptr<const Shaped> gone = first;
  const auto again = cached_paragraph(one);
  cache.insert_held(again, 2);
  first.reset();
  EXPECT_TRUE(gone.expired()) << "the cache let go of the paragraph it replaced";
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.find(request_of(one), 2), again);
  cache.sweep(2);
  EXPECT_EQ(cache.size(), 1u) << "the other request was not used in the last pass";
  EXPECT_EQ(cache.find(request_of(one), 3), again);
}

}  // namespace
}  // namespace vorlan_layout::typeset
