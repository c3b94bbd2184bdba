// The board through update: its geometry and drop places, keys, picking and opening cards,
// dragging a card to move its scene, and the every-episode scope of a serial.
#include <gtest/gtest.h>

#include <vorlan_store/image.hpp>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "board/board_screen.hpp"
#include "board/card_text.hpp"
#include "interface/faces.hpp"

namespace vorlan {
namespace {

using vorlan_core::element::ElementKind;
using vorlan_core::script::Block;

// Scene i takes two blocks, its heading at 2i and its action at 2i + 1, and counting starts at 0,
// so scenes(10) runs from "INT. ROOM 0" to "INT. ROOM 9". Tests that insert or focus by block
// index rely on this layout.
vorlan_core::script::Script scenes(std::size_t n, std::string_view prefix = "INT. ROOM ") {
  vorlan_core::script::Script s;
  for (std::size_t i = 0; i < n; ++i) {
    s.blocks.push_back(
        Block::make(ElementKind::SceneHeading, std::string(prefix) + std::to_string(i)));
    s.blocks.push_back(Block::make(ElementKind::Action, "Action " + std::to_string(i)));
  }
  return s;
}

TEST(BoardGrid, ColumnsCardWidthsAndDropSlots) {
  // The expected card widths fit 52 px kept at the sides and 16 px between cards: at 1000, four
  // columns leave 1000 - 52 - 3 × 16 = 900, so 225 each. At 150 only 98 would be left, and the
  // card stays at 120 in one column, as it does for a negative width.
  const struct {
    float width;
    std::size_t columns;
    float card;
  } widths[] = {{300, 1, 248}, {1000, 4, 225}, {2000, 8, 229.5f}, {150, 1, 120}, {-50, 1, 120}};
  for (const auto& w : widths) {
    const auto g = board::Grid::for_width(w.width, false);
    EXPECT_EQ(g.columns, w.columns) << w.width;
    EXPECT_FLOAT_EQ(g.card_width, w.card) << w.width;
  }
  // A slot is a place between cards, from 0 to the card count. Rows are 208 apart below an inset
  // of 8, so y 500 falls in row 2, whose places start at 6. At x 20 the pointer is before that
  // row's first card left to right, but past its last right to left, which gives 9. Points beyond
  // the cards are held to 10 or 0.
  const board::Grid ltr{3, 228, false}, rtl{3, 228, true};
  EXPECT_EQ(ltr.slot(10, 20, 500), 6u);
  EXPECT_EQ(rtl.slot(10, 20, 500), 9u);
  EXPECT_EQ(ltr.slot(10, 20, 5000), 10u);
  EXPECT_EQ(ltr.slot(10, 740, 10), 3u) << "after the row's last card";
  EXPECT_EQ(ltr.slot(10, -100, -100), 0u);
}

TEST(BoardGrid, KeysAndTextFitting) {
  using K = board::BoardKey::Kind;
  // The result can be empty, so the checks below tell a key that gives a default BoardKey (Tab, a
  // plain letter) from one that gives none (an arrow with Control held).
  const auto key = [](toolkit::NamedKey k, bool rtl, bool ctrl = false) {
    return board::key(toolkit::Key::named_key(k), {.control = ctrl}, rtl);
  };
  // Step counts in reading order, so the left arrow goes back one card left to right and forward
  // one right to left.
  EXPECT_EQ(key(toolkit::NamedKey::ArrowLeft, false), (board::BoardKey{K::Step, -1}));
  EXPECT_EQ(key(toolkit::NamedKey::ArrowLeft, true), (board::BoardKey{K::Step, 1}));
  EXPECT_EQ(key(toolkit::NamedKey::End, false), (board::BoardKey{K::Edge, 0, true}));
  EXPECT_EQ(key(toolkit::NamedKey::Tab, false), board::BoardKey{});
  EXPECT_EQ(board::key(toolkit::Key::of("a"), {}, false), board::BoardKey{});
  EXPECT_FALSE(key(toolkit::NamedKey::ArrowLeft, false, true));

  // The limit counts the text without its "…": nine characters reach into "three", so the cut
  // falls back to the space before it, while a single long word is cut at the limit itself. Text
  // of just the limit's length stays whole.
  EXPECT_EQ(board::clip_chars("one two three", 9), "one two…");
  EXPECT_EQ(board::clip_chars("abcdefghij", 4), "abcd…");
  EXPECT_EQ(board::clip_chars("abc", 3), "abc");
  // The word joiner and no-break space tie the dash to the time of day, so a line can't end in a
  // bare dash with DAY alone on the next.
  EXPECT_EQ(board::card_heading(" int. house - day "), "INT. HOUSE -\u2060\u00A0DAY");

  // Lines broken at spaces as the card shows them; what is left out ends the last in "…".
  const struct {
    // Unlike clip_chars, the "…" here counts towards the line: a ten-letter word at four a line
    // gives "abcd" and then "efg…". In the heading case "INT. HOUSE -" would fill 12 exactly, but
    // the no-break space sends the dash down with DAY. Line breaks already in the text are kept,
    // and empty text takes no lines and isn't cut.
    std::string_view text;
    std::size_t per_line, most;
    board::CardLines lines;
  } cuts[] = {
      {"one two three four", 9, 2, {"one two\nthree…", 2, true}},
      {"INT. HOUSE -\u00A0DAY", 12, 3, {"INT. HOUSE\n-\u00A0DAY", 2, false}},
      {"abcdefghij", 4, 2, {"abcd\nefg…", 2, true}},  // a word longer than a line
      {"abc def", 7, 1, {"abc def", 1, false}},
      {"a\nb\nc", 5, 2, {"a\nb…", 2, true}},
      {"", 5, 2, {"", 0, false}},
  };
  for (const auto& c : cuts) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(board::card_lines(c.text, c.per_line, c.most), c.lines);
  }

  // The estimate works from lengths alone: 40 characters at 23 a line need two heading lines,
  // which leaves three for the body, and 3 × 25 gives its 75 characters.
  auto estimate = board::fit(228, std::string(40, 'x'), false, false, false);
  EXPECT_EQ(estimate.heading_lines, 2u);
  EXPECT_EQ(estimate.body_lines, 3u);
  EXPECT_EQ(estimate.body_chars, 75u);

  // A card 228 wide has 181 px of text: 23 heading characters a line and 25 of the body.
  auto f = board::card_fit(228, std::string(40, 'x'), false, std::string(200, 'y'), false, false);
  EXPECT_EQ(f.heading.lines, 2u);
  EXPECT_EQ(f.body.lines, 3u);
  EXPECT_TRUE(f.body.cut);
  // The 2 is for the line breaks. The "…" takes the last of the 75 places, and counts as one
  // character although it is three bytes in UTF-8.
  EXPECT_EQ(board::char_count(f.body.text), 3u * 25 + 2) << "three lines, the last ending in …";
  // Three lines of a heading leave the body two; a heading broken at its words may need a line
  // more than its characters alone would.
  f = board::card_fit(228, "INT. OLD CITY RAILWAY STATION PLATFORM FOUR -\u00A0DAY", false,
                      "Rain hammers the tin roof while the clerk counts stamps by lamplight", false,
                      false);
  // "STATION PLATFORM FOUR" has 21 characters, and the dash with DAY would bring the line to 27,
  // over the 23 allowed, so they take a third line. The first body line is exactly 25 long and
  // still fits.
  EXPECT_EQ(f.heading.text, "INT. OLD CITY RAILWAY\nSTATION PLATFORM FOUR\n-\u00A0DAY");
  EXPECT_EQ(f.body.text, "Rain hammers the tin roof\nwhile the clerk counts…");
  // An Urdu heading shows at most two lines, in the line height its face sets: with two, no line
  // of an Urdu body is left.
  std::string urdu;
  // Eighty letters without a space make one word, so the heading has to be broken inside it and
  // still overruns its two lines.
  for (int i = 0; i < 80; ++i) urdu += "ب";
  for (const bool nastaliq : {false, true}) {
    f = board::card_fit(228, urdu, true, urdu, true, nastaliq);
    EXPECT_EQ(f.heading.lines, 2u);
    EXPECT_TRUE(f.heading.cut);
    EXPECT_EQ(f.body.lines, 0u);
  }
  // A heading of one line is the other side of the same limit: it leaves room for one line of the
  // Urdu body.
  f = board::card_fit(228, "باہر۔ ساحل", true, urdu, true, true);
  EXPECT_EQ(f.heading.lines, 1u);
  EXPECT_EQ(f.body.lines, 1u);
}

// Each test gets a newly booted app with ten scenes. The booted object has to be declared before
// the reference, since members are initialised in order and the reference is taken from it.
struct Board : ::testing::Test {
  std::unique_ptr<test::Booted> b = test::boot_app();
  App& app = b->app;
  void SetUp() override { test::install(app, scenes(10)); }
};

TEST_F(Board, OpeningAndKeysMoveTheSelection) {
  (void)app.update(Message::toggle_board());
  // In these tests main_view reads 0 for the board of the open script, 1 for the every-episode
  // scope and 2 for the pages.
  ASSERT_EQ(app.main_view, 0);
  // Up and Down move by this many cards, so with three columns Down goes from card 0 to card 3.
  app.board_columns = 3;
  EXPECT_EQ(board::current_scene(app), 0u);
  (void)app.update(Message::board_hover(2));
  EXPECT_EQ(app.board_hover, 2u);

  const auto press = [&](toolkit::NamedKey k) { (void)app.update(test::named(k)); };
  press(toolkit::NamedKey::ArrowUp);
  EXPECT_EQ(board::current_scene(app), 0u) << "up from the first row does nothing";
  press(toolkit::NamedKey::ArrowDown);
  EXPECT_EQ(board::current_scene(app), 3u);
  press(toolkit::NamedKey::ArrowRight);
  EXPECT_EQ(board::current_scene(app), 4u);
  press(toolkit::NamedKey::End);
  EXPECT_EQ(board::current_scene(app), 9u);
  press(toolkit::NamedKey::ArrowRight);
  EXPECT_EQ(board::current_scene(app), 9u);
  // From card 0 the first three presses reach 3, 6 and 9. Card 9 is alone in the last row, so the
  // fourth press has nowhere further to go.
  press(toolkit::NamedKey::Home);
  press(toolkit::NamedKey::ArrowDown);
  press(toolkit::NamedKey::ArrowDown);
  press(toolkit::NamedKey::ArrowDown);
  press(toolkit::NamedKey::ArrowDown);
  EXPECT_EQ(board::current_scene(app), 9u) << "down past the end goes to the last card";
  const auto revision = app.editor.revision;
  (void)app.update(test::character("q"));
  EXPECT_EQ(app.editor.revision, revision) << "letters type nothing on the board";
  EXPECT_TRUE(app.board_picked);

  press(toolkit::NamedKey::Escape);
  EXPECT_EQ(app.main_view, 2);
}

// The families of the spans of a tree that hold Arabic letters.
void arabic_families(const toolkit::Element& e, std::vector<std::string>& out) {
  // These are the UTF-8 lead bytes of U+0600 to U+063F and U+06C0 to U+06FF. Continuation bytes
  // stay below 0xC0, so neither can turn up inside another character. A span without a font of its
  // own takes the family of the whole text.
  if (const auto* t = std::get_if<toolkit::TextData>(&e.props))
    for (const auto& span : t->spans)
      if (span.text.find("\xD8") != std::string::npos ||
          span.text.find("\xDB") != std::string::npos)
        out.push_back(span.font ? span.font->family : t->props.font.family);
  for (const auto& child : e.children) arabic_families(child, out);
}

TEST_F(Board, UrduCardsFallBackToTheNastaliqFaceWithoutGulzar) {
  // The test means something only while this holds: with the face present there would be no
  // fallback to see. The check of the script's default face below guards the other half.
  ASSERT_FALSE(app.typesetter->urdu_present) << "the build's fonts hold no Gulzar";
  vorlan_core::script::Script s;
  s.settings.language = vorlan_core::lang::ScriptLanguage::Urdu;
  ASSERT_EQ(s.settings.urdu_face, vorlan_core::lang::UrduFace::Gulzar);
  s.blocks.push_back(Block::make(ElementKind::SceneHeading, "اندرونی۔ یہاں – رات"));
  s.blocks.push_back(Block::make(ElementKind::Action, "عائشہ دروازہ کھولتی ہے۔"));
  s.blocks.push_back(Block::make(ElementKind::Character, "عائشہ"));
  s.blocks.push_back(Block::make(ElementKind::Dialogue, "کون ہے؟"));
  test::install(app, std::move(s));
  (void)app.update(Message::toggle_board());
  std::vector<std::string> families;
  arabic_families(board::board_grid(app, board::Grid::for_width(1000, false), {1.0f}), families);
  // Without a minimum, the loop below would pass on an empty list, for instance if no Arabic text
  // were found in the tree.
  ASSERT_GE(families.size(), 3u) << "heading, action and cast";
  for (const auto& family : families) EXPECT_EQ(family, ui::kInterfaceNastaliq);
}

TEST_F(Board, PickingScrollsTheCardIntoView) {
  (void)app.update(Message::toggle_board());
  // Two columns put card 4 in row 2, whose top is 8 + 2 × 208 = 424.
  app.board_columns = 2;
  toolkit::Viewport vp;
  vp.bounds.height = 300;
  vp.content.height = 2000;
  vp.offset.y = 0;
  (void)app.update(Message::board_scrolled(vp));
  const Task down = board::pick_card(app, 4);  // row 2: top 424
  const auto* to = test::find_task<Task::Widget>(down);
  ASSERT_TRUE(to);
  // The view moves just far enough to show the card's bottom at 616 with 16 px under it: 616 + 16
  // - 300 = 332.
  EXPECT_FLOAT_EQ(*std::get<toolkit::op::ScrollTo>(to->op).y, 424 + 192 + 16 - 300);
  vp.offset.y = 900;
  (void)app.update(Message::board_scrolled(vp));
  const Task up = board::pick_card(app, 0);
  ASSERT_TRUE(test::find_task<Task::Widget>(up));
  // Row 0 starts at 8, yet the scroll goes to 0, so the inset above the first row shows too.
  EXPECT_FLOAT_EQ(*std::get<toolkit::op::ScrollTo>(test::find_task<Task::Widget>(up)->op).y, 0);
  // With ten scenes, card 40 doesn't exist, and picking it gives an empty task instead of a
  // scroll.
  EXPECT_TRUE(board::pick_card(app, 40).is_none());
}

TEST_F(Board, DraggingACardMovesItsSceneAsOneUndoStep) {
  (void)app.update(Message::toggle_board());
  const board::Grid grid{3, 228, false};
  const auto before = app.editor.script.blocks;
  // A press that hardly moves is a click: the card is picked, the board stays.
  (void)app.update(Message::card_press(5));
  (void)app.update(Message::card_drag({{10, 10}, grid}));
  (void)app.update(Message::card_drag({{12, 12}, grid}));
  (void)app.update(Message::drag_release());
  // The pointer moved 2 px each way, too little to start a drag, so the release counts as a click
  // on card 5.
  EXPECT_EQ(app.main_view, 0);
  EXPECT_EQ(board::current_scene(app), 5u);
  EXPECT_EQ(app.editor.script.blocks, before);

  // Onto its own place: nothing changes.
  (void)app.update(Message::card_press(2));
  (void)app.update(Message::card_drag({{500, 20}, grid}));
  (void)app.update(Message::card_drag({{740, 20}, grid}));  // slot 3
  // Slots are numbered with the dragged card still in place, so slot 3 is the gap just after card
  // 2, which is where it already stands. The release must then leave the revision alone.
  EXPECT_EQ(app.scene_drag->slot, 3u);
  const auto revision = app.editor.revision;
  (void)app.update(Message::drag_release());
  EXPECT_EQ(app.editor.revision, revision);

  // Card 0 to the end.
  (void)app.update(Message::card_press(0));
  (void)app.update(Message::card_drag({{10, 10}, grid}));
  (void)app.update(Message::card_drag({{100, 5000}, grid}));
  // The drag has to be under way before the release, which would otherwise count as a click. At y
  // 5000 the slot is held to 10, the end of the script.
  ASSERT_EQ(app.scene_drag->kind, SceneDrag::Kind::Dragging);
  (void)app.update(Message::drag_release());
  EXPECT_FALSE(app.scene_drag);
  EXPECT_EQ(app.editor.script.scenes().back().heading, "INT. ROOM 0");
  EXPECT_EQ(app.editor.script.scenes().front().heading, "INT. ROOM 1");
  (void)app.update(Message::undo());
  // The move carried both blocks of the scene, and a single undo puts the whole script back.
  EXPECT_EQ(app.editor.script.blocks, before);
}

TEST_F(Board, OpeningACardAndClosingReturnToThePages) {
  (void)app.update(Message::toggle_board());
  (void)app.update(Message::board_hover(1));
  (void)app.update(Message::open_card(3));
  EXPECT_EQ(app.main_view, 2);
  EXPECT_FALSE(app.board_hover);

  // Nothing is picked between the two toggles below, so closing has to come back to this offset
  // and not to a scene.
  app.scroll_y = 640;
  (void)app.update(Message::toggle_board());
  const Task closed = app.update(Message::toggle_board());
  const auto* to = test::find_task<Task::Widget>(closed);
  ASSERT_TRUE(to) << "closing after only looking goes back to where the pages were";
  const auto& scroll = std::get<toolkit::op::ScrollTo>(to->op);
  EXPECT_EQ(scroll.id, "pages");
  EXPECT_FLOAT_EQ(*scroll.y, 640);

  app.home = home::Home{};
  (void)app.update(Message::toggle_board());
  EXPECT_FALSE(app.home) << "the board closes the start screen";
}

TEST(BoardSerial, EveryEpisodeScopeDecodesTheOtherEpisodes) {
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, scenes(2, "INT. EP3 "));
  serial::Episodes episodes;
  for (int e = 0; e < 5; ++e) {
    // Episode index 2 is the script open in the editor, so it isn't among the stored ones: 0 and 1
    // go before it, 3 and 4 after. Each stored episode has one scene more than its index, which
    // lets the checks below tell them apart.
    if (e == 2) continue;
    auto bytes = vorlan_store::episode_bytes(
        scenes(std::size_t(e + 1), "EXT. EP" + std::to_string(e + 1) + " "));
    ASSERT_TRUE(bytes);
    (e < 2 ? episodes.before : episodes.after)
        .push_back(vorlan_store::StoredEpisode::make(e + 10, std::move(*bytes)));
  }
  app.serial = episodes;
  (void)app.update(Message::toggle_board());
  (void)app.update(Message::set_board_scope(true));
  EXPECT_EQ(app.main_view, 1);
  // The four stored episodes are decoded into the app; every_episode then puts the open one back
  // between them, giving five in order.
  ASSERT_EQ(app.episodes.size(), 4u);
  const auto every = board::every_episode(app);
  ASSERT_EQ(every.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(every[i].first, i);
  // The open episode is the editor's own script, not a copy, so the board sees edits as they are
  // made.
  EXPECT_EQ(every[2].second, &app.editor.script);
  EXPECT_EQ(every[4].second->scenes().size(), 5u);
  EXPECT_EQ(every[0].second->scenes().front().heading, "EXT. EP1 0");

  (void)app.update(Message::open_episode_card({2, 1}));
  EXPECT_EQ(app.main_view, 2);
  // The decoded episodes are dropped once a card takes the writer back to the pages.
  EXPECT_TRUE(app.episodes.empty());
  (void)app.update(Message::toggle_board());
  (void)app.update(Message::set_board_scope(false));
  EXPECT_EQ(app.main_view, 0);
}

// Every text an element tree shows, its spans joined.
void texts_in(const toolkit::Element& e, std::vector<std::string>& out) {
  if (const auto* t = std::get_if<toolkit::TextData>(&e.props)) {
    std::string joined;
    // Spans are joined so that a phrase split between fonts or colours is still found as one text.
    for (const auto& span : t->spans) joined += span.text;
    out.push_back(std::move(joined));
  }
  for (const auto& c : e.children) texts_in(c, out);
}

// Each call builds the overview anew and looks for part of a text, so "ALI" would also match
// "ALINA"; that is why the check after the rename asks for the longer name.
bool overview_shows(const App& app, std::string_view text) {
  std::vector<std::string> all;
  texts_in(board::serial_board(app, 1000), all);
  return std::ranges::any_of(all, [&](const auto& t) { return t.find(text) != std::string::npos; });
}

// The overview keeps each episode's outline from frame to frame, and outlines the open episode
// again once one of its blocks changes.
TEST(BoardSerial, TheOverviewFollowsAnEditOfTheOpenEpisode) {
  auto b = test::boot_app();
  App& app = b->app;
  auto open = scenes(2, "INT. OPEN ");
  // The cue and its dialogue go in after the first scene's heading and action, which makes the cue
  // block 2, the one edited below.
  open.blocks.insert(open.blocks.begin() + 2, {Block::make(ElementKind::Character, "ALI"),
                                               Block::make(ElementKind::Dialogue, "Hello.")});
  test::install(app, std::move(open));
  serial::Episodes episodes;
  auto bytes = vorlan_store::episode_bytes(scenes(3, "EXT. OTHER "));
  ASSERT_TRUE(bytes);
  episodes.after.push_back(vorlan_store::StoredEpisode::make(10, std::move(*bytes)));
  app.serial = episodes;
  (void)app.update(Message::toggle_board());
  (void)app.update(Message::set_board_scope(true));
  ASSERT_EQ(app.main_view, 1);
  // These first builds matter: they give the overview an outline of the old cue to keep, so the
  // later check shows that it was replaced.
  EXPECT_TRUE(overview_shows(app, "EXT. OTHER 2"));
  EXPECT_TRUE(overview_shows(app, "ALI"));

  // The cue renamed: the card's cast names the new speaker.
  app.editor.set_focus(2, 3, false);
  // The caret is after the third letter of "ALI", so the insertion makes "ALINA". The edit goes
  // straight to the editor and not through update, so the test calls retypeset itself.
  app.editor.insert_text("NA");
  app.retypeset();
  ASSERT_EQ(app.editor.script.blocks[2].text, "ALINA");
  EXPECT_TRUE(overview_shows(app, "ALINA"));
  EXPECT_TRUE(overview_shows(app, "EXT. OTHER 2"));
}

}  // namespace
}  // namespace vorlan
