// The comparison screen: the rows worked out from a saved version and the script, opening it on
// a version kept in the document file, and leaving it for a paragraph.
#include <gtest/gtest.h>

#include <vorlan_store/serial.hpp>
#include <vorlan_store/versions.hpp>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "compare/compare_screen.hpp"
#include "interface/theme/theme.hpp"

namespace vorlan {
namespace {

namespace diff = vorlan_core::diff;
using compare::Change;
using compare::Compare;
using compare::Heading;
using compare::Item;
using vorlan_core::script::Block;
using vorlan_core::script::Script;
using K = vorlan_core::element::ElementKind;

Script script_of(std::vector<Block> blocks) {
  Script s;
  s.blocks = std::move(blocks);
  return s;
}

std::vector<Block> two_scenes() {
  return {Block::make(K::Action, "A cold open."),
          Block::make(K::SceneHeading, "INT. HOUSE - DAY"),
          Block::make(K::Action, "Anna waits by the window."),
          Block::make(K::Character, "ANNA"),
          Block::make(K::Dialogue, "He said noon."),
          Block::make(K::SceneHeading, "EXT. ROAD - NIGHT"),
          Block::make(K::Action, "A car stops."),
          Block::make(K::Action, "Nobody gets out.")};
}

// Items written short: "H:text" for a heading, "C a b" / "R a" / "A b" for a change.
std::vector<std::string> shape(const Compare& c) {
  std::vector<std::string> out;
  for (const Item& item : c.items) {
    if (const auto* h = std::get_if<Heading>(&item)) {
      out.push_back("H:" + h->text);
      continue;
    }
    const auto& row = std::get<Change>(item).row;
    if (const auto* x = std::get_if<diff::Changed>(&row))
      out.push_back("C " + std::to_string(x->old_index) + " " + std::to_string(x->new_index));
    else if (const auto* r = std::get_if<diff::Removed>(&row))
      out.push_back("R " + std::to_string(r->old_index));
    else if (const auto* a = std::get_if<diff::Added>(&row))
      out.push_back("A " + std::to_string(a->new_index));
  }
  return out;
}

TEST(Compare, RowsAndCountsOfVersionPairs) {
  struct Case {
    const char* name;
    void (*edit)(std::vector<Block>&);
    std::vector<std::string> items;
    std::array<std::uint64_t, 3> counts;
  };
  const Case cases[] = {
      {"unchanged", [](auto&) {}, {}, {0, 0, 0}},
      {"a word changed",
       [](auto& b) { b[4].text = "He said one."; },
       {"H:INT. HOUSE - DAY", "C 4 4"},
       {1, 0, 0}},
      {"before the first scene",
       [](auto& b) { b[0].text = "A warm open."; },
       {"H:", "C 0 0"},
       {1, 0, 0}},
      {"a paragraph added",
       [](auto& b) { b.insert(b.begin() + 7, Block::make(K::Action, "Rain.")); },
       {"H:EXT. ROAD - NIGHT", "A 7"},
       {0, 1, 0}},
      {"a paragraph removed",
       [](auto& b) { b.erase(b.begin() + 6); },
       {"H:EXT. ROAD - NIGHT", "R 6"},
       {0, 0, 1}},
      // A rewritten heading opens its own group; what follows in its scene needs no heading.
      {"the heading rewritten",
       [](auto& b) {
         b[5].text = "EXT. ROAD - DAWN";
         b[7].text = "Nobody moves.";
       },
       {"C 5 5", "C 7 7"},
       {2, 0, 0}},
      // A cut heading is the first row of its group too, in the old column.
      {"the heading cut",
       [](auto& b) {
         b.erase(b.begin() + 5);
         b[6].text = "Somebody gets out.";
       },
       {"R 5", "C 7 6"},
       {1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto now = two_scenes();
    c.edit(now);
    const Compare made = Compare::make(7, "Draft", 100, script_of(two_scenes()), now);
    EXPECT_EQ(shape(made), c.items);
    EXPECT_EQ(made.counts, c.counts);
    EXPECT_EQ(made.id, 7);
    EXPECT_EQ(made.old.blocks, two_scenes());
  }
}

TEST(Compare, AMovedParagraphIsCutWhereItWasAndNewWhereItIs) {
  auto now = two_scenes();
  std::rotate(now.begin() + 2, now.begin() + 3, now.begin() + 5);  // the action after the speech
  const Compare made = Compare::make(1, "", 0, script_of(two_scenes()), now);
  EXPECT_EQ(made.counts[0], 0u);
  EXPECT_EQ(made.counts[1], made.counts[2]);
  EXPECT_GE(made.counts[1], 1u);
  ASSERT_FALSE(made.items.empty());
  EXPECT_EQ(std::get<Heading>(made.items.front()).text, "INT. HOUSE - DAY");
}

TEST(Compare, MixedChangesAndALongScript) {
  auto now = two_scenes();
  now[0].text = "A warmer open.";
  now[2].text = "Anna paces by the window.";
  now[6].text = "A van stops.";
  now.erase(now.begin() + 7);
  now.insert(now.begin() + 4, Block::make(K::Parenthetical, "(quietly)"));
  now.push_back(Block::make(K::Transition, "CUT TO:"));
  auto old = two_scenes();
  old.insert(old.begin() + 1, Block::make(K::Action, "Gone."));
  EXPECT_EQ(Compare::make(1, "", 0, script_of(old), now).counts,
            (std::array<std::uint64_t, 3>{3, 2, 2}));

  // Three thousand paragraphs with an edit every 300: every edit is one rewritten row under the
  // heading of its scene.
  std::vector<Block> big;
  for (int i = 0; i < 3000; ++i)
    big.push_back(i % 10 == 0 ? Block::make(K::SceneHeading, "INT. ROOM " + std::to_string(i))
                              : Block::make(K::Action, "Line " + std::to_string(i) + " stays."));
  auto edited = big;
  for (int i = 5; i < 3000; i += 300) edited[std::size_t(i)].text += " Changed.";
  const Compare long_one = Compare::make(1, "", 0, script_of(big), edited);
  EXPECT_EQ(long_one.counts, (std::array<std::uint64_t, 3>{10, 0, 0}));
  ASSERT_EQ(long_one.items.size(), 20u);
  EXPECT_EQ(std::get<Heading>(long_one.items[2]).text, "INT. ROOM 300");
}

struct Kept {
  test::TempDir docs;
  std::filesystem::path file;
  std::int64_t id = 0;
};

// A Vorlan document of the script now with a version holding `old`, opened in the app.
std::unique_ptr<Kept> keep_version(App& app, const Script& old, const Script& now) {
  auto kept = std::make_unique<Kept>();
  kept->file = kept->docs.path / "letters.vorlan";
  EXPECT_TRUE(vorlan_store::save_serial(kept->file, now, nullptr));
  kept->id = vorlan_store::snapshot_episode(kept->file, old, "First draft", 0).value();
  test::install(app, now);
  app.path = kept->file;
  return kept;
}

// The spans of a cell's text, found below its frames.
std::vector<toolkit::Span> spans_of(const toolkit::Element& e) {
  if (const auto* t = std::get_if<toolkit::TextData>(&e.props)) return t->spans;
  for (const auto& child : e.children)
    if (auto spans = spans_of(child); !spans.empty()) return spans;
  return {};
}

// Changed words are struck through or highlighted as the cell's kind says, in either script.
TEST(CompareScreen, ChangedWordsCarryTheirMarks) {
  const auto& p = theme::p();
  const struct {
    const char* text;
    diff::Word word;
    std::uint8_t mode;
    bool strike;
    std::optional<toolkit::Color> background;
  } cases[] = {
      {"gone", diff::Word::Removed, 0, true,
       toolkit::Color{p.danger.r, p.danger.g, p.danger.b, 0.14f}},
      {"gone", diff::Word::Removed, 2, true, std::nullopt},
      {"added", diff::Word::Added, 0, false,
       toolkit::Color{p.accent.r, p.accent.g, p.accent.b, 0.32f}},
      {"added", diff::Word::Added, 3, false, std::nullopt},
      {"kept", diff::Word::Same, 0, false, std::nullopt},
      {"گیا", diff::Word::Removed, 0, true,
       toolkit::Color{p.danger.r, p.danger.g, p.danger.b, 0.14f}},
      {"گیا", diff::Word::Removed, 2, true, std::nullopt},
      {"نیا", diff::Word::Added, 0, false,
       toolkit::Color{p.accent.r, p.accent.g, p.accent.b, 0.32f}},
      {"نیا", diff::Word::Added, 3, false, std::nullopt},
      {"رکا", diff::Word::Same, 0, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " mode " << int(c.mode));
    const Block block = Block::make(K::Action, c.text);
    const std::vector<diff::Piece> pieces{{c.word, c.text}};
    const auto spans = spans_of(compare::paragraph(block, pieces, c.mode));
    ASSERT_FALSE(spans.empty());
    for (const auto& span : spans) {
      EXPECT_EQ(span.strike, c.strike);
      EXPECT_EQ(span.background, c.background);
      EXPECT_FALSE(span.underline);
    }
  }
  // In a rewritten paragraph only the changed words are marked: the cut one struck through on
  // the old side, the new one highlighted on the current side.
  const struct {
    const char *old_text, *new_text, *cut, *added;
  } rewrites[] = {
      {"She runs home", "She walks home", "runs", "walks"},
      {"وہ گھر جاتی ہے", "وہ گھر دوڑتی ہے", "جاتی", "دوڑتی"},
  };
  for (const auto& r : rewrites) {
    SCOPED_TRACE(r.new_text);
    const auto words = diff::words(r.old_text, r.new_text);
    std::string struck, highlighted;
    for (const auto& span :
         spans_of(compare::paragraph(Block::make(K::Action, r.old_text), words.old_pieces, 0)))
      if (span.strike) struck += span.text;
    for (const auto& span :
         spans_of(compare::paragraph(Block::make(K::Action, r.new_text), words.new_pieces, 0)))
      if (span.background) highlighted += span.text;
    EXPECT_EQ(vorlan_core::text::trim(struck), r.cut);
    EXPECT_EQ(vorlan_core::text::trim(highlighted), r.added);
  }
}

TEST(CompareScreen, OpensOnAKeptVersionAndClosesBackToThePages) {
  auto b = test::boot_app();
  App& app = b->app;
  auto now = two_scenes();
  now[4].text = "He said one.";
  const auto kept = keep_version(app, script_of(two_scenes()), script_of(now));
  app.report_open = true;
  app.settings_open = true;

  const Task opened = app.update(Message::open_compare(kept->id));
  ASSERT_TRUE(app.compare);
  EXPECT_EQ(app.compare->id, kept->id);
  EXPECT_EQ(app.compare->counts, (std::array<std::uint64_t, 3>{1, 0, 0}));
  EXPECT_EQ(app.compare->label, "");  // the versions list is not open
  EXPECT_FALSE(app.report_open);
  EXPECT_FALSE(app.settings_open);
  const auto* scroll = test::find_task<Task::Widget>(opened);
  ASSERT_TRUE(scroll);

  // With the versions list open the label and the time come from it.
  app.versions = versions::VersionsPanel{};
  app.update(Message::open_compare(kept->id));
  EXPECT_EQ(app.compare->label, "First draft");
  EXPECT_GT(app.compare->created, 0);

  app.scroll_y = 420;
  const Task closed = app.update(Message::close_compare());
  EXPECT_FALSE(app.compare);
  EXPECT_TRUE(test::find_task<Task::Widget>(closed));
  EXPECT_TRUE(app.update(Message::close_compare()).get<Task::None>());
}

TEST(CompareScreen, AVersionThatCannotBeReadOnlyShowsANotice) {
  auto b = test::boot_app();
  App& app = b->app;
  const auto kept = keep_version(app, script_of(two_scenes()), script_of(two_scenes()));
  app.update(Message::open_compare(kept->id));
  ASSERT_TRUE(app.compare);
  app.toast_shown.reset();

  app.update(Message::open_compare(kept->id + 40));
  ASSERT_TRUE(app.toast_shown);
  EXPECT_TRUE(app.toast_shown->message.starts_with("Couldn’t open that file: "));
  EXPECT_FALSE(app.toast_shown->ok);
  ASSERT_TRUE(app.compare);  // the screen stays as it was
  EXPECT_EQ(app.compare->id, kept->id);

  // A document that is no Vorlan file keeps no versions: nothing happens.
  app.compare.reset();
  app.toast_shown.reset();
  app.path = kept->docs.path / "letters.fountain";
  app.update(Message::open_compare(kept->id));
  EXPECT_FALSE(app.compare);
  EXPECT_FALSE(app.toast_shown);
}

TEST(CompareScreen, JumpingPutsTheCaretOnTheParagraph) {
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, script_of(two_scenes()));
  app.compare = Compare::make(1, "", 0, script_of(two_scenes()), app.editor.script.blocks);

  app.update(Message::compare_jump(6));
  EXPECT_FALSE(app.compare);
  EXPECT_EQ(app.editor.selection.focus.block, 6u);
  EXPECT_EQ(app.editor.selection.focus.offset, 0u);
  EXPECT_EQ(app.editor.selection.anchor, app.editor.selection.focus);

  // Past the end only closes the screen.
  app.compare = Compare::make(1, "", 0, script_of(two_scenes()), app.editor.script.blocks);
  app.update(Message::compare_jump(99));
  EXPECT_FALSE(app.compare);
  EXPECT_EQ(app.editor.selection.focus.block, 6u);

  // From a panel the overlays close; from another screen the report and the board close.
  app.settings_open = true;
  app.update(Message::panel_jump(2));
  EXPECT_FALSE(app.settings_open);
  EXPECT_EQ(app.editor.selection.focus.block, 2u);
  app.report_open = true;
  app.main_view = 0;
  app.update(Message::jump_to_paragraph(4));
  EXPECT_FALSE(app.report_open);
  EXPECT_EQ(app.main_view, 2);
  EXPECT_EQ(app.editor.selection.focus.block, 4u);
}

}  // namespace
}  // namespace vorlan
