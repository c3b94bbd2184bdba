// Panels that name a block (the scene note, the comments panel, the alternates popover, the
// colour tray) go with their block when scenes change places, by command, key, rail or board,
// and close when it is gone; a reorder is an edit for everything that follows edits.
#include <gtest/gtest.h>

#include "ai/texts.hpp"
#include "annotation_support.hpp"
#include "page/block_pins.hpp"

namespace vorlan {
namespace {

using K = vorlan_core::element::ElementKind;
using toolkit::NamedKey;

// Two scenes of two paragraphs each.
vorlan_core::script::Script kitchen_and_office() {
  vorlan_core::script::Script s;
  s.blocks = {test::Block::make(K::SceneHeading, "INT. KITCHEN - DAY"),
              test::Block::make(K::Action, "Tea."),
              test::Block::make(K::SceneHeading, "INT. OFFICE - NIGHT"),
              test::Block::make(K::Action, "Papers.")};
  return s;
}

class BlockBound : public ::testing::Test {
 protected:
  void SetUp() override {
    booted = test::boot_app();
    test::install(app(), kitchen_and_office());
  }
  App& app() { return booted->app; }
  const test::Block& block(std::size_t b) { return app().editor.script.blocks[b]; }
  void key(toolkit::NamedKey k, toolkit::Modifiers m = {}) {
    (void)app().update(test::named(k, m));
  }
  // Ctrl+K, the command typed, Enter.
  void command(std::string text) {
    (void)app().update(test::ctrl("k"));
    ASSERT_TRUE(app().command_bar);
    (void)app().update(Message::command_input(std::move(text)));
    (void)app().update(Message::command_run(std::nullopt));
  }
  std::unique_ptr<test::Booted> booted;
};

TEST_F(BlockBound, ASceneNoteStaysWithItsSceneMovedFromTheCommandBar) {
  test::caret_at(app(), 1);
  (void)app().update(test::ctrl("n", false, true));
  (void)app().update(Message::note_edit(test::paste("Kitchen note.")));
  key(NamedKey::Escape);
  key(NamedKey::ArrowDown, test::mods(true));
  (void)app().update(test::ctrl("n", false, true));
  ASSERT_EQ(app().note_scene, 2u);
  (void)app().update(Message::note_edit(test::paste("Office note.")));

  command("move scene up");
  ASSERT_EQ(block(0).text, "INT. OFFICE - NIGHT");
  EXPECT_EQ(app().note_scene, 0u) << "the popover shows the office still";
  (void)app().update(Message::note_edit(test::paste("!")));
  EXPECT_EQ(block(0).note, "Office note.!");
  EXPECT_EQ(block(2).note, "Kitchen note.");
}

TEST_F(BlockBound, ACommentGoesToTheLineItWasWrittenFor) {
  test::caret_at(app(), 3);  // "Papers."
  (void)app().update(Message::add_comment());
  ASSERT_TRUE(app().comments);
  (void)app().update(Message::comment_edit(test::paste("Sign them.")));
  command("move scene up");
  ASSERT_EQ(block(1).text, "Papers.");
  (void)app().update(Message::post_comment());
  ASSERT_EQ(block(1).comments.size(), 1u);
  EXPECT_EQ(block(1).comments[0].text, "Sign them.");
  EXPECT_TRUE(block(3).comments.empty()) << "nothing on Tea.";

  // Rewriting a comment after its line moved rewrites that comment.
  (void)app().update(Message::edit_comment({1, 0}));
  (void)app().update(Message::comment_edit(test::select_all()));
  (void)app().update(Message::comment_edit(test::paste("Sign them twice.")));
  (void)app().update(Message::move_scene_at(SceneMove{1, 0}));  // the rail's down arrow
  ASSERT_EQ(block(3).text, "Papers.");
  (void)app().update(Message::post_comment());
  EXPECT_EQ(block(3).comments.at(0).text, "Sign them twice.");
  EXPECT_TRUE(block(1).comments.empty());
}

TEST_F(BlockBound, TheAlternatesPopoverKeepsListingItsLine) {
  test::caret_at(app(), 3);
  (void)app().update(Message::add_alternate());
  test::type(app(), "Files.");
  (void)app().update(Message::open_alternates(std::nullopt));
  ASSERT_EQ(app().alternates_line, 3u);
  key(NamedKey::ArrowUp, test::mods(true, false, true));  // Ctrl+Alt+Up moves the scene
  ASSERT_EQ(block(1).text, "Files.");
  EXPECT_EQ(app().alternates_line, 1u);
  // Choosing a version from it changes that line.
  (void)app().update(Message::use_alternate({1, 0}));
  EXPECT_EQ(block(1).text, "Papers.");
  EXPECT_EQ(block(3).text, "Tea.");
}

TEST_F(BlockBound, APanelWhoseBlockIsGoneCloses) {
  (void)app().update(Message::open_scene_note(2));
  ASSERT_EQ(app().note_scene, 2u);
  // The heading made an action line: no scene to note.
  test::caret_at(app(), 2);
  (void)app().update(Message::set_element(std::uint8_t(K::Action)));
  EXPECT_FALSE(app().note_scene);

  // A scene cut out takes its colour tray with it.
  test::install(app(), kitchen_and_office());
  (void)app().update(Message::open_tag_tray(std::size_t(2)));
  ASSERT_EQ(app().tag_tray, 2u);
  (void)app().update(Message::omit_scene(1));
  ASSERT_EQ(app().editor.script.blocks.size(), 2u);
  EXPECT_FALSE(app().tag_tray);
}

// A drag on the board or the rail is an edit like any other: the reading run stops, the
// comparison closes, the open panels follow.
TEST_F(BlockBound, ADraggedSceneIsAnEdit) {
  for (const bool card : {true, false}) {
    SCOPED_TRACE(card ? "board" : "rail");
    test::install(app(), kitchen_and_office());
    (void)app().update(Message::open_scene_note(2));
    app().read_through.session = readthrough::Session{};
    app().compare =
        compare::Compare::make(1, "Draft", 0, kitchen_and_office(), app().editor.script.blocks);
    SceneDrag drag;
    drag.kind = SceneDrag::Kind::Dragging;
    drag.scene = 1;
    drag.slot = 0;
    drag.card = card;
    drag.moved = true;
    app().scene_drag = drag;
    (void)app().update(Message::drag_release());
    ASSERT_EQ(block(0).text, "INT. OFFICE - NIGHT");
    EXPECT_FALSE(app().read_through.session);
    EXPECT_FALSE(app().compare);
    EXPECT_EQ(app().note_scene, 0u);
  }
}

// `scenes` scenes that read alike: a kitchen where someone says "Yes.", which could also read
// "No.".
vorlan_core::script::Script kitchens(std::size_t scenes) {
  vorlan_core::script::Script s;
  for (std::size_t k = 0; k < scenes; ++k) {
    s.blocks.push_back(test::Block::make(K::SceneHeading, "INT. KITCHEN - DAY"));
    s.blocks.push_back(test::Block::make(K::Character, k % 2 ? "BOB" : "ALI"));
    auto line = test::Block::make(K::Dialogue, "Yes.");
    line.alternates = {{"No.", {}}};
    s.blocks.push_back(std::move(line));
  }
  return s;
}

// Notes, comments, the colour tray and alternates stay on the block they were opened on where
// other blocks read the same: written in, and moved past its twins.
TEST_F(BlockBound, APanelOnABlockWithTwinsStaysOnIt) {
  for (const std::size_t n : {2u, 3u}) {
    SCOPED_TRACE(std::to_string(n) + " twins");
    // The note: typed a letter at a time.
    test::install(app(), kitchens(n));
    test::caret_at(app(), 0);
    (void)app().update(test::ctrl("n", false, true));
    ASSERT_EQ(app().note_scene, 0u);
    for (const char* typed : {"K", "ettle", " on"})
      (void)app().update(Message::note_edit(test::paste(typed)));
    EXPECT_EQ(app().note_scene, 0u);
    for (std::size_t k = 0; k < n; ++k) {
      EXPECT_EQ(block(3 * k).note, k == 0 ? "Kettle on" : "") << "scene " << k;
      EXPECT_EQ(block(3 * k).text, "INT. KITCHEN - DAY");
    }

    // Comments: one posted, then another, on the same line.
    test::install(app(), kitchens(n));
    test::caret_at(app(), 2);
    (void)app().update(Message::add_comment());
    for (const char* said : {"Louder.", "Softer."}) {
      (void)app().update(Message::comment_edit(test::paste(said)));
      (void)app().update(Message::post_comment());
      ASSERT_TRUE(app().comments);
      EXPECT_EQ(app().comments->line, 2u);
    }
    EXPECT_EQ(block(2).comments.size(), 2u);
    for (std::size_t k = 1; k < n; ++k) EXPECT_TRUE(block(3 * k + 2).comments.empty());

    // The colour tray and the alternates follow their scene moved down past its twin.
    test::install(app(), kitchens(n));
    test::caret_at(app(), 0);
    (void)app().update(Message::open_tag_tray(std::size_t(0)));
    key(NamedKey::ArrowDown, test::mods(true, false, true));
    ASSERT_EQ(block(3).text, "INT. KITCHEN - DAY");
    ASSERT_EQ(block(4).text, "ALI") << "the first scene went down";
    ASSERT_EQ(app().tag_tray, 3u);
    (void)app().update(Message::set_scene_colour(SceneColour{*app().tag_tray, 2}));
    EXPECT_EQ(block(3).tag, vorlan_core::script::SceneTag::Green);
    EXPECT_FALSE(block(0).tag);

    test::install(app(), kitchens(n));
    test::caret_at(app(), 2);
    (void)app().update(Message::open_alternates(std::size_t(2)));
    key(NamedKey::ArrowDown, test::mods(true, false, true));
    ASSERT_EQ(app().alternates_line, 5u);
    (void)app().update(Message::use_alternate({*app().alternates_line, 1}));
    EXPECT_EQ(block(5).text, "No.");
    EXPECT_EQ(block(2).text, "Yes.");
  }
}

// Twin lines in two scenes, then a third scene.
vorlan_core::script::Script kitchen_yard_roof() {
  vorlan_core::script::Script s;
  s.blocks = {test::Block::make(K::SceneHeading, "INT. KITCHEN - DAY"),
              test::Block::make(K::Action, "She waits by the door."),
              test::Block::make(K::SceneHeading, "EXT. YARD - NIGHT"),
              test::Block::make(K::Action, "She waits by the door."),
              test::Block::make(K::SceneHeading, "INT. ROOF - DAWN"),
              test::Block::make(K::Action, "Birds.")};
  return s;
}

// Twin headings, the first a scene of its own.
vorlan_core::script::Script twin_headings() {
  vorlan_core::script::Script s;
  s.blocks = {test::Block::make(K::SceneHeading, "INT. KITCHEN - DAY"),
              test::Block::make(K::SceneHeading, "INT. KITCHEN - DAY"),
              test::Block::make(K::Action, "Birds.")};
  return s;
}

// Cuts the second scene out, by the rail's delete or by a selection from the end of the block
// before it to the end of its last line and Backspace. The block before passes through the
// edit; the followed block, its twin, is gone with the scene.
void cut_second_scene(App& app, bool by_selection, std::size_t from, std::size_t to) {
  if (!by_selection) {
    (void)app.update(Message::omit_scene(1));
    return;
  }
  const auto& blocks = app.editor.script.blocks;
  app.editor.set_selection(from, blocks[from].text.size(), to, blocks[to].text.size());
  (void)app.update(test::named(NamedKey::Backspace));
}

TEST_F(BlockBound, ABlockCutOutIsGoneAndItsTwinIsNeverTakenForIt) {
  for (const bool by_selection : {false, true}) {
    SCOPED_TRACE(by_selection ? "selection deleted" : "scene omitted");
    const auto cut = [&] {
      cut_second_scene(app(), by_selection, 1, 3);
      ASSERT_EQ(app().editor.script.blocks.size(), 4u);
      ASSERT_EQ(block(1).text, "She waits by the door.");
    };

    // "Make it shorter" on the yard's line: the answer finds its words gone and writes nothing.
    test::install(app(), kitchen_yard_roof());
    app().ai.stored = std::optional<std::string>("AIzaTest-0123456789.abc_def");
    app().ai.models = ai::Loaded{{{"gemini-2.5-flash", "Gemini 2.5 Flash"}}};
    app().editor.set_selection(3, 0, 3, block(3).text.size());
    (void)app().update(Message::ai_run(std::uint8_t(ai::Task::Shorten)));
    ASSERT_TRUE(app().ai.pending);
    cut();
    const auto request = app().ai.pending->request;
    const auto kept = app().editor.script.blocks;
    (void)app().update(Message::ai_done({request, AiAnswer("She waits.")}));
    EXPECT_EQ(app().editor.script.blocks, kept);
    ASSERT_TRUE(app().toast_shown);
    EXPECT_EQ(app().toast_shown->message, ai::said::kTextChanged.in(false));
  }

  // With a panel open the keys go to it and a press on the page closes it: the rail's delete
  // cuts the scene out from under it. The comments panel on the yard's line closes; the one on
  // the kitchen's line stays on it.
  const bool by_selection = false;
  const auto cut = [&] {
    cut_second_scene(app(), by_selection, 1, 3);
    ASSERT_EQ(app().editor.script.blocks.size(), 4u);
  };
  {
    for (const std::size_t line : {3u, 1u}) {
      SCOPED_TRACE("comment on block " + std::to_string(line));
      test::install(app(), kitchen_yard_roof());
      test::caret_at(app(), line);
      (void)app().update(Message::add_comment());
      ASSERT_TRUE(app().comments);
      (void)app().update(Message::comment_edit(test::paste("Slower.")));
      cut();
      (void)app().update(Message::post_comment());
      if (line == 3) {
        EXPECT_FALSE(app().comments);
        EXPECT_TRUE(block(1).comments.empty()) << "posted on the kitchen's line";
      } else {
        ASSERT_TRUE(app().comments);
        EXPECT_EQ(app().comments->line, 1u);
        ASSERT_EQ(block(1).comments.size(), 1u);
        EXPECT_EQ(block(1).comments[0].text, "Slower.");
      }
    }

    // The scene note of the second of two twin headings closes with its scene.
    test::install(app(), twin_headings());
    (void)app().update(Message::open_scene_note(1));
    ASSERT_EQ(app().note_scene, 1u);
    cut_second_scene(app(), by_selection, 0, 2);
    ASSERT_EQ(app().editor.script.blocks.size(), 1u);
    EXPECT_FALSE(app().note_scene);
    (void)app().update(Message::note_edit(test::paste("Kettle.")));
    EXPECT_EQ(block(0).note, "");
  }
}

// Where a seen block stands after the splices a message made.
TEST(BlockPins, FollowsTheBlockItselfOrLetsItGo) {
  const auto b = [](const char* text) { return test::Block::make(K::Action, text); };
  const auto k = [](const char* note) {
    auto h = test::Block::make(K::SceneHeading, "INT. KITCHEN - DAY");
    h.note = note;
    return h;
  };
  using S = vorlan_editor::Splice;
  const std::vector<test::Block> plain{b("a"), b("b"), b("c"), b("d")};
  const std::vector<test::Block> twins{k(""), b("a"), k(""), b("b"), k("")};
  struct Case {
    const char* what;
    const std::vector<test::Block>& before;
    std::size_t seen;
    std::vector<S> splices;
    std::vector<test::Block> now;
    std::optional<std::size_t> at;
  };
  const Case cases[] = {
      {"another written in", plain, 0, {{1, 1, 1}}, {b("a"), b("x"), b("c"), b("d")}, 0},
      {"after a block before it went", plain, 3, {{1, 1, 0}}, {b("a"), b("c"), b("d")}, 2},
      {"moved", plain, 1, {{1, 2, 2, 1}}, {b("a"), b("c"), b("b"), b("d")}, 2},
      {"in a run put back", plain, 1, {{0, 4, 4}}, {b("d"), b("c"), b("b"), b("a")}, 2},
      {"written in", plain, 1, {{1, 1, 1}}, {b("a"), b("bb"), b("c"), b("d")}, 1},
      {"split", plain, 1, {{1, 1, 2}}, {b("a"), b("b"), b(""), b("c"), b("d")}, 1},
      {"written in while another went", plain, 1, {{1, 2, 1}}, {b("a"), b("bb"), b("d")}, {}},
      {"made a heading",
       plain,
       1,
       {{1, 1, 1}},
       {b("a"), test::Block::make(K::SceneHeading, "b"), b("c"), b("d")},
       {}},
      {"gone", plain, 1, {{1, 1, 0}}, {b("a"), b("c"), b("d")}, {}},
      {"written in beside a twin", twins, 0, {{0, 1, 1}}, {k("K"), b("a"), k(""), b("b")}, 0},
      {"written in among twins",
       twins,
       2,
       {{2, 1, 1}, {2, 1, 1}},
       {k(""), b("a"), k("Ke"), b("b"), k("")},
       2},
      {"a twin written in", twins, 0, {{2, 1, 1}}, {k(""), b("a"), k("K"), b("b"), k("")}, 0},
      {"moved past its twins",
       twins,
       0,
       {{0, 4, 4, 2}, {2, 3, 3, 2}},
       {k(""), b("b"), k(""), k(""), b("a")},
       3},
      {"after its twin went", twins, 4, {{0, 2, 0}}, {k(""), b("b"), k("")}, 2},
      {"in a run among twins", twins, 0, {{0, 4, 4}}, {k(""), b("b"), k(""), b("a"), k("")}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const pins::Seen seen{c.seen, c.before[c.seen]};
    EXPECT_EQ(pins::follow(seen, c.splices, c.now), c.at);
  }
}

}  // namespace
}  // namespace vorlan
