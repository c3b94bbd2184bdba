// After an edit: which bands of which pages are marked for drawing again, the completion list,
// and the scrolling that keeps the caret in view.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include <vorlan_layout/fonts.hpp>
#include <vorlan_layout/typeset.hpp>

#include "../page/page_input_support.hpp"
#include "page/aftermath.hpp"
#include "page/page_geometry.hpp"
#include "page/page_lines.hpp"

namespace vorlan {
namespace {

using K = vorlan_core::element::ElementKind;
using toolkit::NamedKey;
using vorlan_core::script::Block;
using vorlan_core::script::Script;

// About 120 pages of scenes: heading, a wrapped action, a speech and a one-line action.
Script long_script(std::size_t scenes) {
  Script s;
  for (std::size_t i = 0; i < scenes; ++i) {
    s.blocks.push_back(Block::make(K::SceneHeading, "INT. ROOM " + std::to_string(i) + " - DAY"));
    s.blocks.push_back(
        Block::make(K::Action,
                    "The light comes in slowly over the table, the chairs and the cold cups of "
                    "tea that nobody has touched since the morning, and the clock keeps on."));
    s.blocks.push_back(Block::make(K::Character, i % 2 ? "MAYA" : "OMAR"));
    s.blocks.push_back(Block::make(
        K::Dialogue, "We said we would leave before the rain, and here we are again, waiting."));
    s.blocks.push_back(Block::make(K::Action, "He waits."));
  }
  return s;
}

// What each page's raster looked like before an operation.
struct Drawn {
  std::vector<std::uint64_t> versions;  // 0 for a page without a raster
};
Drawn drawn(const App& app) {
  Drawn d;
  for (const auto& slot : app.page_slots)
    d.versions.push_back(slot.raster ? slot.raster->version : 0);
  return d;
}

// The bands of `page` drawn since `before`, or still waiting to be drawn.
std::set<std::size_t> redrawn_bands(const App& app, const Drawn& before, std::size_t page) {
  std::set<std::size_t> bands;
  const auto& slot = app.page_slots[page];
  for (std::size_t b = 0; b < kPageBands; ++b)
    if (slot.dirty[b]) bands.insert(b);
  if (!slot.raster) return bands;
  const auto since = page < before.versions.size() ? before.versions[page] : 0;
  if (since == 0 || slot.raster->floor > since) {
    if (slot.raster->version > since)
      for (std::size_t b = 0; b < kPageBands; ++b) bands.insert(b);
    return bands;
  }
  const auto rows = page_geometry::bands(slot.raster->height);
  for (const auto& entry : slot.raster->history) {
    if (entry.version <= since) continue;
    for (std::size_t b = 0; b < kPageBands; ++b)
      if (entry.start < rows[b].end && rows[b].start < entry.end) bands.insert(b);
  }
  return bands;
}

std::set<std::size_t> redrawn_pages(const App& app, const Drawn& before) {
  std::set<std::size_t> pages;
  for (std::size_t p = 0; p < app.page_slots.size(); ++p)
    if (!redrawn_bands(app, before, p).empty()) pages.insert(p);
  return pages;
}

// The widened bands that a line from `top` to `bottom` (page points) meets.
std::set<std::size_t> bands_of(const App& app, float top, float bottom) {
  const float eighth = app.document.page_height / 8;
  std::set<std::size_t> bands;
  for (std::size_t b = 0; b < kPageBands; ++b)
    if ((b + 1) * eighth + kBandOverlap >= top && b * eighth - kBandOverlap <= bottom)
      bands.insert(b);
  return bands;
}

// The band lists followed after an edit are those made from the whole new layout, and every
// band whose list changed from `old` is drawn again.
void expect_followed(const App& app, const PageLines& old, const Drawn& before,
                     const std::string& what) {
  const PageLines whole = page_line_spans(app.document);
  ASSERT_EQ(app.page_lines.size(), whole.size()) << what;
  ASSERT_EQ(app.page_slots.size(), whole.size()) << what;
  for (std::size_t p = 0; p < whole.size(); ++p) {
    const auto bands = redrawn_bands(app, before, p);
    for (std::size_t b = 0; b < kPageBands; ++b) {
      ASSERT_EQ(app.page_lines[p][b], whole[p][b]) << what << " page " << p;
      if (p >= old.size() || old[p][b] != whole[p][b]) {
        EXPECT_TRUE(bands.count(b)) << what << " page " << p << " band " << b;
      }
    }
  }
}

class EditedLongScript : public ::testing::Test {
 protected:
  void SetUp() override {
    booted = test::boot_app();
    test::install(app(), long_script(620));
    ASSERT_GE(app().document.pages.size(), 120u);
    // A one-line action in the middle of the script, the caret at its end.
    const auto& blocks = app().editor.script.blocks;
    block = blocks.size() / 2;
    while (blocks[block].text != "He waits.") ++block;
    app().editor.set_focus(block, blocks[block].text.size(), false);
    page = *app().document.first_page_of(block);
    // The page in view and drawn, as it is while the writer types on it.
    const auto caret = *app().document.caret(block, app().editor.selection.focus.offset);
    app().viewport_height = 900;
    app().scroll_y = editing::page_geometry(app()).y_of(caret.page, caret.top) - 300;
    app().render_visible();
    before = drawn(app());
  }
  App& app() { return booted->app; }
  std::unique_ptr<test::Booted> booted;
  std::size_t block = 0;
  std::size_t page = 0;
  Drawn before;
};

TEST_F(EditedLongScript, OneLetterMarksTheBandsOfItsLineOnly) {
  (void)app().update(test::character("s"));
  ASSERT_EQ(app().editor.script.blocks[block].text, "He waits.s");
  const auto caret = app().document.caret(block, app().editor.selection.focus.offset);
  ASSERT_TRUE(caret);
  ASSERT_EQ(caret->page, page);
  EXPECT_EQ(redrawn_pages(app(), before), std::set<std::size_t>{page});
  const auto expected = bands_of(app(), caret->top, caret->bottom);
  EXPECT_EQ(redrawn_bands(app(), before, page), expected);
  EXPECT_LE(expected.size(), 2u);
}

TEST_F(EditedLongScript, AnExtraLineMarksEverythingBelowIt) {
  const auto caret = *app().document.caret(block, app().editor.selection.focus.offset);
  (void)app().update(Message::pasted(
      std::string(" And then he waits a little longer, for as long as it takes the kettle to "
                  "boil and the rain to start.")));
  ASSERT_GT(app().editor.script.blocks[block].text.size(), 60u);
  const auto first = *bands_of(app(), caret.top, caret.bottom).begin();
  const auto bands = redrawn_bands(app(), before, page);
  for (std::size_t b = 0; b < first; ++b) EXPECT_FALSE(bands.count(b)) << b;
  for (std::size_t b = first; b < kPageBands; ++b) EXPECT_TRUE(bands.count(b)) << b;
  const auto pages = redrawn_pages(app(), before);
  EXPECT_EQ(*pages.begin(), page) << "no page before the edit is marked";
  EXPECT_TRUE(pages.count(page + 1)) << "the following page's lines moved";
}

// Random edits through the window's path: after each, the band lists and scene tops followed from
// the last layout are those made from the whole new one, and every band whose list changed is
// drawn again.
TEST_F(EditedLongScript, FollowedBandsEqualTheWholeLayoutsAfterRandomEdits) {
  std::mt19937 random(64);
  // 0 to n, both included.
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n)(random);
  };
  for (int step = 0; step < 60; ++step) {
    const PageLines old = page_line_spans(app().document);
    const auto& blocks = app().editor.script.blocks;
    // Mostly near the page in view, now and then anywhere.
    const std::size_t at =
        step % 5 == 4 ? pick(blocks.size() - 1) : std::min(blocks.size() - 1, block - 8 + pick(16));
    app().editor.set_focus(at, pick(blocks[at].text.size()), false);
    before = drawn(app());
    switch (pick(7)) {
      case 0:
        (void)app().update(test::named(NamedKey::Backspace));
        break;
      case 1:
        (void)app().update(test::named(NamedKey::Enter));
        break;
      case 2:
        (void)app().update(Message::pasted(std::string(" and on, and on, and on again")));
        break;
      case 3:
        (void)app().update(test::named(NamedKey::Delete));
        break;
      case 4:
        (void)app().update(Message::set_element(std::uint8_t(K::SceneHeading)));
        break;
      case 5:
        (void)app().update(Message::set_element(std::uint8_t(K::Action)));
        break;
      default:
        (void)app().update(test::character("x"));
        break;
    }
    ASSERT_EQ(app().scene_tops, editing::scene_positions(app())) << "step " << step;
    expect_followed(app(), old, before, "step " + std::to_string(step));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The pages of `now` whose rows are not those of `old`, or whose lines are not its lines taken
// over in their places: the pages a follower must walk again to know their band lists.
std::size_t pages_set_again(const PageLines& old, const vorlan_layout::typeset::Document& now) {
  std::size_t count = 0;
  for (std::size_t p = 0; p < now.pages.size(); ++p) {
    const auto& rows = now.pages[p].rows;
    bool same = p < old.size() && old.pages[p].rows == rows;
    for (std::size_t i = 0; same && i < rows.size(); ++i) {
      const auto* was = old.pages[p].shaped[i].get();
      const auto* is =
          rows[i].shaped < now.shaped.size() ? now.shaped[rows[i].shaped].get() : nullptr;
      if (was == is) continue;
      same = was && is && is->layout.lines.size() == was->layout.lines.size() &&
             rows[i].line_end <= is->layout.lines.size() &&
             is->layout.lines.taken_from(was->layout.lines, rows[i].line_start, rows[i].line_end,
                                         rows[i].line_start);
    }
    count += !same;
  }
  return count;
}

// Edits in one long paragraph that fills its pages, the paragraph set again around each, in
// English and in English with Urdu words (set by Pango, its lines known by their paragraph): the
// band lists followed are those of the whole new layout, though the pages whose lines the edit
// left in their places are not walked again (but those in view), and every band whose list
// changed is drawn again.
TEST(EditedLongParagraph, FollowedBandsEqualTheWholeLayoutsAfterEdits) {
  for (const bool mixed : {false, true}) {
    std::string text = "Rain";
    for (std::size_t k = 0; text.size() < 40000; ++k)
      text += mixed && k % 7 == 3 ? " بارش"
              : k % 9 == 8        ? " again. The"
              : k % 3             ? " keeps falling"
                                  : " on the roof";
    Script script;
    script.blocks.push_back(Block::make(K::SceneHeading, "INT. FLAT - NIGHT"));
    script.blocks.push_back(Block::make(K::Action, std::move(text)));
    const auto booted = test::boot_app();
    App& app = booted->app;
    test::install(app, script);
    ASSERT_GE(app.document.pages.size(), 10u);
    std::mt19937 random(91);
    for (int step = 0; step < 16; ++step) {
      const std::string what = (mixed ? "mixed step " : "step ") + std::to_string(step);
      const PageLines old = page_line_spans(app.document);
      const std::size_t length = app.editor.script.blocks[1].text.size();
      app.editor.set_focus(1, std::uniform_int_distribution<std::size_t>(1, length - 1)(random),
                           false);
      // The caret's page in view and drawn, as while the writer types on it.
      const auto caret = *app.document.caret(1, app.editor.selection.focus.offset);
      app.viewport_height = 900;
      app.scroll_y = editing::page_geometry(app).y_of(caret.page, caret.top) - 300;
      app.render_visible();
      const Drawn before = drawn(app);
      const auto walked = app.page_lines.pages_walked;
      const auto visible =
          page_geometry::visible_pages(app.scroll_y, app.viewport_height, app.page_pitch());
      const std::size_t in_view = visible.last - visible.first + 1;
      switch (step % 5) {
        case 0:
          (void)app.update(test::named(NamedKey::Backspace));
          break;
        case 1:
          (void)app.update(Message::pasted(std::string(" and on, and on, and on again")));
          break;
        case 2:
          (void)app.update(Message::undo());
          break;
        default:
          (void)app.update(test::character("x"));
          break;
      }
      expect_followed(app, old, before, what);
      if (::testing::Test::HasFatalFailure()) return;
      EXPECT_LE(app.page_lines.pages_walked - walked, pages_set_again(old, app.document) + in_view)
          << what << " of " << app.document.pages.size() << " pages";
    }
  }
}

// Passages pasted into a paragraph of many pages and taken back, letters typed between: the pages
// hold the rows a fresh layout of the script gives them, as pages come and go, and the band lists
// followed are those of the whole new layout.
TEST(EditedLongParagraph, PagesEqualAFreshLayoutAsPassagesAddAndTakeOutPages) {
  std::mt19937 random(17);
  std::string text = "Rain";
  constexpr std::string_view kWords[] = {"falls", "on",    "the",    "roof,", "slowly", "and",
                                         "Mara",  "waits", "again.", "Cars",  "pass",   "below"};
  while (text.size() < 40000) {
    text += ' ';
    text += kWords[random() % std::size(kWords)];
  }
  std::string passage;
  while (passage.size() < 4000) passage += " a car stops, its lights on the wall, and goes";
  Script script;
  script.blocks.push_back(Block::make(K::SceneHeading, "INT. FLAT - NIGHT"));
  script.blocks.push_back(Block::make(K::Action, std::move(text)));
  script.blocks.push_back(Block::make(K::Character, "MARA"));
  script.blocks.push_back(Block::make(K::Dialogue, "Still nothing."));
  const auto booted = test::boot_app();
  App& app = booted->app;
  test::install(app, script);
  ASSERT_GE(app.document.pages.size(), 10u);
  vorlan_layout::typeset::Typesetter fresh(vorlan_layout::fonts::font_context(app.fonts_dir),
                                           vorlan_layout::fonts::FontSet{});
  std::set<std::size_t> page_counts{app.document.pages.size()};
  for (int step = 0; step < 12; ++step) {
    const std::string what = "step " + std::to_string(step);
    const PageLines old = page_line_spans(app.document);
    const std::size_t length = app.editor.script.blocks[1].text.size();
    app.editor.set_focus(1, std::uniform_int_distribution<std::size_t>(1, length - 1)(random),
                         false);
    const Drawn before = drawn(app);
    switch (step % 4) {
      case 0:
      case 2:
        (void)app.update(Message::pasted(passage));
        break;
      case 1:
        (void)app.update(test::character("x"));
        break;
      default:
        (void)app.update(Message::undo());
        (void)app.update(Message::undo());
        break;
    }
    const auto whole = fresh.typeset(app.editor.script);
    ASSERT_EQ(app.document.pages.size(), whole.pages.size()) << what;
    for (std::size_t p = 0; p < whole.pages.size(); ++p)
      ASSERT_EQ(app.document.pages[p].rows, whole.pages[p].rows) << what << " page " << p;
    page_counts.insert(whole.pages.size());
    expect_followed(app, old, before, what);
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GE(page_counts.size(), 3u) << "pages came and went";
}

// Keys a pause apart in a long paragraph, each its own undo step: the history keeps what each
// key changed, not the paragraph, and undoing them all through the window gives it back.
TEST(EditedLongParagraph, SpacedKeysKeepTheirHistorySmall) {
  std::string text;
  while (text.size() < (64u << 10)) text += "The rain keeps falling on the roof. ";
  Script script;
  script.blocks.push_back(Block::make(K::SceneHeading, "INT. FLAT - NIGHT"));
  script.blocks.push_back(Block::make(K::Action, text));
  const auto booted = test::boot_app();
  App& app = booted->app;
  test::install(app, script);
  auto now = std::make_shared<vorlan_editor::history::Instant>();
  app.editor.clock = [now] { return *now += std::chrono::seconds(2); };
  app.editor.set_focus(1, text.size() / 2, false);
  constexpr int kKeys = 24;
  for (int k = 0; k < kKeys; ++k)
    (void)app.update(k % 4 == 3 ? test::named(NamedKey::Backspace) : test::character("x"));
  const auto& history = app.editor.history;
  ASSERT_EQ(history.undo.size(), std::size_t(kKeys));
  std::size_t kept = 0;
  for (const auto& change : history.undo) {
    if (change.edit) kept += change.edit->text.size();
    for (const Block& b : change.blocks) kept += b.text.size();
  }
  EXPECT_LT(kept, std::size_t(kKeys));
  for (int k = 0; k < kKeys; ++k) (void)app.update(Message::undo());
  EXPECT_EQ(app.editor.script.blocks[1].text, text);
  EXPECT_EQ(app.editor.word_count(), vorlan_editor::Editor(script).word_count());
}

TEST_F(EditedLongScript, CaretMovesDoNotTypeset) {
  const auto* first_line =
      app().page_lines[page][0].empty() ? nullptr : app().page_lines[page][0].front().source;
  const auto caret = *app().document.caret(block, app().editor.selection.focus.offset);
  app().scroll_y = editing::page_geometry(app()).y_of(caret.page, caret.top) - 300;
  // The rail already shows the scene being written: a move inside it asks for nothing.
  app().rail_followed = app().active_scene();
  const Task task = app().update(test::named(NamedKey::ArrowLeft));
  EXPECT_TRUE(task.is_none());
  EXPECT_TRUE(redrawn_pages(app(), before).empty());
  if (first_line) {
    EXPECT_EQ(app().page_lines[page][0].front().source, first_line);
  }
}

TEST_F(EditedLongScript, PageDownJumpsAViewportAndAtTheEndGoesToTheLastBlock) {
  app().viewport_height = 800;
  const auto from = *app().document.caret(block, app().editor.selection.focus.offset);
  (void)app().update(test::named(NamedKey::PageDown));
  const auto to = *app().document.caret(app().editor.selection.focus.block,
                                        app().editor.selection.focus.offset);
  const auto g = editing::page_geometry(app());
  EXPECT_NEAR(g.y_of(to.page, to.top) - g.y_of(from.page, from.top), 0.85f * 800, g.pitch / 20);
  const auto& blocks = app().editor.script.blocks;
  app().editor.set_focus(blocks.size() - 1, 0, false);
  (void)app().update(test::named(NamedKey::PageDown));
  (void)app().update(test::named(NamedKey::PageDown));
  EXPECT_EQ(app().editor.selection.focus,
            (vorlan_editor::Position{blocks.size() - 1, blocks.back().text.size()}));
}

TEST(CaretIntoView, ScrollsByTheMarginRules) {
  auto booted = test::boot_app();
  App& app = booted->app;
  test::install(app, long_script(20));
  app.viewport_height = 600;
  app.editor.set_focus(30, 0, false);
  const auto caret = *app.document.caret(30, 0);
  const auto g = editing::page_geometry(app);
  const float top = g.y_of(caret.page, caret.top);
  const float bottom = g.y_of(caret.page, caret.bottom);

  struct Case {
    const char* name;
    bool typewriter;
    float scroll;
    std::optional<float> expected;  // none: no scroll
  };
  const float middle = (top + bottom) / 2 - 300;
  const Case cases[] = {
      {"40 px under the top", false, top - 40, top - 128},
      {"in view", false, top - 200, std::nullopt},
      {"below the bottom margin", false, bottom - 600 + 70, bottom - 600 + 78 + 64},
      {"typewriter off centre", true, middle - 50, middle},
      {"typewriter within a pixel", true, middle - 0.5f, std::nullopt},
  };
  for (const auto& c : cases) {
    app.typewriter = c.typewriter;
    app.scroll_y = c.scroll;
    const Task task = editing::caret_into_view(app);
    if (!c.expected) {
      EXPECT_TRUE(task.is_none()) << c.name;
      EXPECT_EQ(app.scroll_y, c.scroll) << c.name;
      continue;
    }
    EXPECT_NEAR(app.scroll_y, std::max(*c.expected, 0.0f), 0.01) << c.name;
    EXPECT_TRUE(test::find_task<Task::Widget>(task)) << c.name;
  }
  // Near the start of the script the target is clamped at 0.
  app.typewriter = false;
  app.editor.set_focus(0, 0, false);
  app.scroll_y = 10;
  const auto first = *app.document.caret(0, 0);
  app.scroll_y = g.y_of(first.page, first.top) - 40;
  (void)editing::caret_into_view(app);
  EXPECT_EQ(app.scroll_y, 0);
}

TEST(Completion, MovesWrapAndAnOutOfRangeAcceptChangesNothing) {
  auto booted = test::boot_app();
  App& app = booted->app;
  test::install(app, {});
  app.completion = vorlan_editor::complete::Completion{{"A", "B", "C"}, 0, {0, 0}};
  app.completion_row = 0;
  (void)editing::move_completion(app, -1);
  EXPECT_EQ(app.completion_row, 2u);
  (void)editing::move_completion(app, 1);
  EXPECT_EQ(app.completion_row, 0u);
  const auto revision = app.editor.revision;
  (void)app.update(Message::accept_completion(7));
  EXPECT_FALSE(app.completion);
  EXPECT_EQ(app.editor.revision, revision);
}

TEST(AfterChange, ClosesTheNoteOfADeletedScene) {
  auto booted = test::boot_app();
  App& app = booted->app;
  test::install(app, long_script(2));
  (void)app.update(Message::open_scene_note(5));  // the second heading
  ASSERT_EQ(app.note_scene, 5u);
  (void)app.update(Message::omit_scene(1));  // from the command bar, the popover still open
  EXPECT_EQ(app.editor.script.blocks.size(), 5u);
  EXPECT_FALSE(app.note_scene);
}

}  // namespace
}  // namespace vorlan
