#include <vorlan_layout/cursor.hpp>
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/idle_lines.hpp>

#include "page_fixture.hpp"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace vorlan_layout::typeset::testing {
namespace {

using vorlan_core::lang::ScriptLanguage;

const std::string kLong =
    "The kettle screams on the stove while Mara counts the coins on the table, twice, "
    "then a third time, as if the sum could change if she only looked at it long enough.";
const std::string kUrdu =
    "وہ آہستہ سے دروازہ کھولتی ہے اور کمرے میں داخل ہوتی ہے۔ کھڑکی کے "
    "باہر بارش ہو رہی ہے اور سڑک پر کوئی نہیں۔ صرف ہوا کی آواز آتی ہے۔";

std::string double_spaced(std::string text) {
  for (std::size_t at = text.find(". "); at != std::string::npos; at = text.find(". ", at + 3))
    text.insert(at + 1, " ");
  for (std::size_t at = text.find(", "); at != std::string::npos; at = text.find(", ", at + 3))
    text.insert(at + 1, " ");
  return text;
}

// Every answer the paragraphs and pages give about positions, written out, at every `stride`th
// byte.
std::string answers(const Document& doc, std::size_t stride = 3) {
  std::ostringstream out;
  const auto box = [&](const cursor::Box& b) {
    out << b.x0 << ',' << b.y0 << ',' << b.x1 << ',' << b.y1 << ' ';
  };
  for (std::size_t b = 0; b < doc.display_maps.size(); ++b) {
    const Shaped& shaped = *doc.shaped[b];
    out << "block " << b << ":";
    // The queries clamp to a character boundary.
    for (std::size_t i = 0; i <= shaped.text.size(); i += stride) {
      for (const bool upstream : {false, true}) {
        const cursor::Cursor c{i, upstream};
        out << cursor::line_of(shaped, c) << ' ';
        box(cursor::caret_box(shaped, c, 1));
        const auto left = cursor::move_visually(shaped, c, false);
        const auto right = cursor::move_visually(shaped, c, true);
        out << left.index << left.upstream << right.index << right.upstream << ' ';
      }
      if (const auto caret = doc.caret(b, i)) {
        out << caret->page << ',' << caret->x << ',' << caret->top << ' ';
        if (const auto hit = doc.hit(caret->page, caret->x + 1, (caret->top + caret->bottom) / 2))
          out << hit->block << '@' << hit->offset << ' ';
      }
    }
    for (const auto& [line, b2] :
         cursor::selection_boxes(shaped, {0, false}, {shaped.text.size(), false})) {
      out << line << ' ';
      box(b2);
    }
    for (float y = 0; y < 60; y += 11) {
      for (float x = -5; x < 460; x += 41) {
        const auto c = cursor::from_point(shaped, x, y);
        const auto w = cursor::word_at(shaped, x, y);
        out << c.index << c.upstream << w.start << '-' << w.end << ' ';
      }
    }
    out << '\n';
  }
  return out.str();
}

// A document laid aside answers every position query as it did before, and
// keeps answering the same once its paragraphs have been laid out again.
TEST(IdleLines, QueriesAnswerAsBefore) {
  Script english = script_of(
      {block(ElementKind::SceneHeading, "int. straße - day"), block(ElementKind::Action, kLong),
       cue("maya"), block(ElementKind::Dialogue, double_spaced(kLong)),
       block(ElementKind::Action, ""), block(ElementKind::Action, kLong + "\n" + kUrdu + "\n\nend"),
       block(ElementKind::Action, lines(6))});
  Script urdu = script_of({block(ElementKind::SceneHeading, "اندرونی۔ گھر - رات"), cue("احمد"),
                           block(ElementKind::Dialogue, kUrdu),
                           block(ElementKind::Action, kUrdu + " Mara " + kUrdu),
                           block(ElementKind::Action, lines(4, "بارش"))});
  urdu.settings.language = ScriptLanguage::Urdu;
  for (const Script* script : {&english, &urdu}) {
    const Document doc = shared_typesetter().typeset(*script);
    const std::string before = answers(doc);
    idle_lines(doc);
    EXPECT_EQ(answers(doc), before);
    idle_lines(doc);
    idle_lines(doc);
    EXPECT_EQ(answers(doc), before);
  }
}

// A script of `n` blocks drawn from a seed: scenes of action and speeches, some long enough to
// run over a page, some in Urdu, some with several lines of their own.
Script seeded_script(std::uint32_t seed, std::size_t n) {
  std::mt19937 rng(seed);
  const auto pick = [&](std::size_t k) { return std::size_t(rng() % k); };
  const std::string texts[] = {
      kLong, kUrdu, double_spaced(kLong), kLong + "\n" + kUrdu, "She waits.", lines(3, "and then")};
  std::vector<Block> blocks;
  while (blocks.size() < n) {
    if (blocks.empty() || pick(6) == 0)
      blocks.push_back(
          block(ElementKind::SceneHeading, pick(3) ? "int. room - day" : "اندرونی۔ گھر - رات"));
    if (pick(2)) {
      blocks.push_back(block(ElementKind::Action, texts[pick(std::size(texts))]));
      continue;
    }
    blocks.push_back(cue(pick(2) ? "maya" : "احمد"));
    if (pick(4) == 0) blocks.push_back(paren());
    std::string speech = texts[pick(std::size(texts))];
    for (std::size_t more = pick(5) == 0 ? 6 : 0; more > 0; --more) speech += " " + kLong;
    blocks.push_back(block(ElementKind::Dialogue, speech));
  }
  return script_of(std::move(blocks));
}

// A long script laid out with its paragraphs laid aside as they are shaped, or laid aside but for
// the pages near the view, answers every query as the whole layout does: the pages of blocks,
// carets, hits and words.
TEST(IdleLines, TrimmedLayoutsAnswerAsTheWholeOne) {
  Typesetter idle_setter(fonts::font_context(test_support::page_fonts_folder(), false), {});
  idle_setter.idle_as_shaped = true;
  for (const std::uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    const Script script = seeded_script(seed, 70);
    const Document whole = shared_typesetter().typeset(script);
    ASSERT_GT(whole.pages.size(), 6u);
    const std::string expected = answers(whole, 23);

    const Document idled = idle_setter.typeset(script);
    EXPECT_EQ(idled.pages, whole.pages);
    EXPECT_EQ(idled.first_pages, whole.first_pages);
    EXPECT_EQ(answers(idled, 23), expected);

    // Near pages 3 and 4 only, after every paragraph was queried once.
    idle_lines_apart(idled, 3, 5);
    EXPECT_EQ(answers(idled, 23), expected);
    // A range past the end, and an empty one.
    idle_lines_apart(idled, 4, 1000);
    idle_lines_apart(idled, 2, 2);
    EXPECT_EQ(answers(idled, 23), expected);
  }
}

}  // namespace
}  // namespace vorlan_layout::typeset::testing
