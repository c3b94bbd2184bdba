// The caret in the blocks of an Urdu drama, which show more than their own text (labels, a
// colon, parentheses) and hide some of it: arrows both ways and presses at each end of each
// shown line reach every place between two shown letters, and a letter typed there goes there.
#include <gtest/gtest.h>

#include <vorlan_core/drama.hpp>

#include "page_input_support.hpp"

#include <algorithm>
#include <set>

namespace vorlan {
namespace {

using K = vorlan_core::element::ElementKind;
using toolkit::NamedKey;
using vorlan_core::script::Block;
using vorlan_core::script::Script;
namespace drama = vorlan_core::drama;
namespace text = vorlan_core::text;

constexpr std::string_view kHeading = "اندرونی۔ گھر - رات";
constexpr std::string_view kLetter = "ب";

Script drama_script() {
  Script s;
  s.settings.language = vorlan_core::lang::ScriptLanguage::Urdu;
  s.settings.urdu_format = vorlan_core::lang::UrduFormat::Drama;
  s.blocks.push_back(Block::make(K::SceneHeading, std::string(kHeading)));
  s.blocks.push_back(Block::make(K::Action, "وہ اندر آتا ہے"));
  s.blocks.push_back(Block::make(K::Character, "احمد"));
  s.blocks.push_back(Block::make(K::Dialogue, "کیا حال ہے؟"));
  return s;
}

constexpr std::size_t kDramaBlocks[] = {0, 1, 2};  // a heading, an action, a cue

// Every place between two shown letters of the block's own text: the character boundaries of
// each stretch of it that the drama form shows, its ends included.
std::vector<std::size_t> places(const Script& script, std::size_t block) {
  const auto rtl = drama::directions(script);
  const auto headings = drama::headings(script, drama::blocks(script, rtl, {}));
  const std::string& t = script.blocks[block].text;
  std::set<std::size_t> out;
  for (const auto& piece : drama::pieces(script, block, headings[block])) {
    const auto* stretch = std::get_if<drama::Text>(&piece);
    if (!stretch) continue;
    const std::size_t end = text::floor_boundary(t, std::min(stretch->range.end, t.size()));
    for (std::size_t at = text::ceil_boundary(t, stretch->range.start); at <= end;) {
      out.insert(at);
      if (at == t.size()) break;
      text::next(t, at);
    }
  }
  return {out.begin(), out.end()};
}

std::string typed_at(std::string_view t, std::size_t at) {
  return std::string(t.substr(0, at)) + std::string(kLetter) + std::string(t.substr(at));
}

class DramaCaret : public ::testing::Test {
 protected:
  void SetUp() override {
    booted = test::boot_app();
    test::install(app(), drama_script());
  }
  App& app() { return booted->app; }
  vorlan_editor::Position focus() { return app().editor.selection.focus; }
  void press(NamedKey key) { (void)app().update(test::named(key)); }
  // Types a letter where the caret is, checks where it went, and takes it out again.
  void type_here(const std::string& before) {
    const auto at = focus();
    test::type(app(), kLetter);
    EXPECT_EQ(app().editor.script.blocks[at.block].text, typed_at(before, at.offset))
        << "typed at " << at.block << ":" << at.offset;
    press(NamedKey::Backspace);
    app().completion.reset();  // a cue offers names; the arrows are for the caret here
    ASSERT_EQ(app().editor.script.blocks[at.block].text, before);
    ASSERT_EQ(focus(), at);
  }
  std::unique_ptr<test::Booted> booted;
};

TEST_F(DramaCaret, ArrowsBothWaysReachEveryPlaceAndTypingLandsThere) {
  const Script script = drama_script();
  for (const std::size_t block : kDramaBlocks) {
    SCOPED_TRACE(testing::Message() << "block " << block);
    const std::string& t = script.blocks[block].text;
    const auto expected = places(script, block);
    ASSERT_GE(expected.size(), 4u);
    // Left reads on through right-to-left text, Right back.
    for (const bool forward : {true, false}) {
      SCOPED_TRACE(forward ? "reading on" : "reading back");
      app().editor.selection =
          vorlan_editor::Selection::caret({block, forward ? expected.front() : expected.back()});
      std::vector<std::size_t> seen;
      for (int step = 0; step < 200 && focus().block == block; ++step) {
        seen.push_back(focus().offset);
        type_here(t);
        const auto at = focus();
        press(forward ? NamedKey::ArrowLeft : NamedKey::ArrowRight);
        if (focus() == at) break;  // the start of the script
      }
      if (!forward) std::reverse(seen.begin(), seen.end());
      EXPECT_EQ(seen, expected);
    }
  }
}

TEST_F(DramaCaret, APressAtEachEndOfEachShownLineTypesThere) {
  const Script script = drama_script();
  struct Press {
    std::size_t block, page;
    float x, y;
    bool own;  // the caret must show on the line pressed
  };
  std::vector<Press> presses;
  {
    const auto& doc = app().document;
    for (const std::size_t block : kDramaBlocks) {
      const auto expected = places(script, block);
      for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        for (const auto& row : doc.pages[p].rows) {
          if (row.kind != vorlan_layout::typeset::RowKind::Line || row.owner != block) continue;
          const auto& lines = doc.shaped[row.shaped]->layout.lines;
          for (auto i = row.line_start; i < row.line_end; ++i) {
            const auto& line = lines[i];
            const float y = row.y + (line.top + line.bottom) / 2;
            const bool own = std::any_of(expected.begin(), expected.end(), [&](std::size_t at) {
              const auto c = doc.caret(block, at);
              return c && c->page == p && c->top < y && c->bottom > y;
            });
            // The left end of a right-to-left line is where its text ends: with some of the
            // block's own text there, the caret must show there. The right end may begin with a
            // label, whose place is the end of the text before it.
            presses.push_back({block, p, row.x + line.offset + 0.5f, y, own});
            presses.push_back({block, p, row.x + line.offset + line.advance - 0.5f, y, false});
          }
        }
      }
    }
  }
  ASSERT_GE(presses.size(), 10u);
  for (const Press& press : presses) {
    SCOPED_TRACE(testing::Message()
                 << "block " << press.block << " at " << press.x << "," << press.y);
    const std::string& t = script.blocks[press.block].text;
    const auto expected = places(script, press.block);
    (void)app().update(Message::page_press({{press.x, press.y}, press.page}));
    ASSERT_EQ(focus().block, press.block);
    EXPECT_TRUE(std::binary_search(expected.begin(), expected.end(), focus().offset))
        << "the press put the caret at hidden text, offset " << focus().offset;
    if (press.own) {
      const auto caret = app().document.caret(press.block, focus().offset);
      ASSERT_TRUE(caret);
      EXPECT_EQ(caret->page, press.page);
      EXPECT_LT(caret->top, press.y);
      EXPECT_GT(caret->bottom, press.y);
    }
    type_here(t);
  }
}

TEST_F(DramaCaret, TypedAtTheEndOfThePlaceItJoinsThePlace) {
  // The place line shows "مقام: اندرونی، گھر": its left end is after گھر.
  const auto& doc = app().document;
  const std::size_t place_end = kHeading.find(" - ");
  const auto caret = doc.caret(0, place_end);
  ASSERT_TRUE(caret);
  (void)app().update(
      Message::page_press({{caret->x, (caret->top + caret->bottom) / 2}, caret->page}));
  EXPECT_EQ(focus(), (vorlan_editor::Position{0, place_end}));
  test::type(app(), "وں");
  EXPECT_EQ(app().editor.script.blocks[0].text, "اندرونی۔ گھروں - رات");
}

}  // namespace
}  // namespace vorlan
