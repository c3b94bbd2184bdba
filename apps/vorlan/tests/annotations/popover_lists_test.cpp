// The long lists of the comments and profile popovers build only the rows in sight, and stand
// the others as spaces of the height they take when built, so that the list's extent stays the
// same wherever it is scrolled to.
#include <gtest/gtest.h>

#include <toolkit/run.hpp>
#include <toolkit/ui.hpp>

#include "../interface/ui_support.hpp"
#include "annotation_support.hpp"
#include "rail/rail_data.hpp"

namespace vorlan {
namespace {

using K = vorlan_core::element::ElementKind;

// What a laid-out popover list shows: how many rows were built (those whose press sends `row`),
// and the height of the list's content.
struct Shown {
  std::size_t rows = 0;
  float extent = 0;
  std::size_t first = 0;  // the press payload of the first row built, when it is an index
};

bool presses(const toolkit::Element& e, Message::Tag row) {
  const std::any* press = nullptr;
  if (const auto* m = std::get_if<toolkit::MouseAreaProps>(&e.props); m && m->on_press)
    press = &*m->on_press;
  if (const auto* b = std::get_if<toolkit::ButtonProps>(&e.props); b && b->on_press)
    press = &*b->on_press;
  const auto* message = press ? std::any_cast<Message>(press) : nullptr;
  return message && message->tag == row;
}

std::size_t count_rows(const toolkit::Element& e, Message::Tag row) {
  if (presses(e, row)) return 1;
  std::size_t n = 0;
  for (const auto& c : e.children) n += count_rows(c, row);
  return n;
}

// The scrollable holding the rows, laid out.
void find(const toolkit::Element& e, const toolkit::LayoutNode& n, Message::Tag row, Shown& out) {
  if (std::holds_alternative<toolkit::ScrollableProps>(e.props) && !e.children.empty() &&
      !n.children.empty() && count_rows(e, row) > 0) {
    out.rows = count_rows(e, row);
    out.extent = n.children[0].bounds.height;
    return;
  }
  for (std::size_t i = 0; i < std::min(e.children.size(), n.children.size()); ++i)
    find(e.children[i], n.children[i], row, out);
}

Shown shown(const App& app, Message::Tag row) {
  toolkit::UserInterface ui(test::text_defaults());
  ui.resize({1360, 880});
  ui.rebuild(app.view());
  Shown out;
  find(ui.root(), ui.layout(), row, out);
  return out;
}

void scroll_to(App& app, float y, float height) {
  toolkit::Viewport v;
  v.offset.y = y;
  v.bounds.height = height;
  (void)app.update(Message::popover_list_scrolled(v));
}

std::string comment_text(std::size_t i) {
  switch (i % 4) {
    case 0:
      return "یہ منظر " + std::to_string(i) +
             " بہت لمبا ہے، اسے Flashback کے بعد رکھیں اور "
             "آخری مکالمہ چھوٹا کر دیں";
    case 1:
      return "Short.";
    case 2:
      return "A longer note in English that wraps onto a second line and then a third one, "
             "about the scene " +
             std::to_string(i);
    default:
      return "بارش رک گئی";
  }
}

TEST(PopoverLists, CommentsBuildOnlyTheCardsInSightAtTheirHeights) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  auto script = test::two_scenes();
  for (std::size_t i = 0; i < 120; ++i)
    script.blocks[i % script.blocks.size()].comments.push_back(
        {.quote = i % 3 ? "" : "the rain", .text = comment_text(i), .day = "2026-03-01"});
  test::install(app, std::move(script));
  (void)app.update(Message::open_comments(1));

  const Shown top = shown(app, Message::Tag::GoToComment);
  ASSERT_GT(top.rows, 0u);
  EXPECT_LT(top.rows, 30u) << "of 120";
  // Scrolled to the middle and to the end: other cards are built, and the list is as long.
  for (const float y : {top.extent / 2, top.extent - 280}) {
    scroll_to(app, y, 280);
    const Shown there = shown(app, Message::Tag::GoToComment);
    EXPECT_GT(there.rows, 0u) << y;
    EXPECT_LT(there.rows, 30u) << y;
    EXPECT_NEAR(there.extent, top.extent, 0.5f) << "scrolled to " << y;
  }
  // Reopened, the list starts at its top again.
  (void)app.update(Message::close_overlays());
  (void)app.update(Message::open_comments(1));
  EXPECT_EQ(app.popover_list.offset.y, 0);
  EXPECT_EQ(shown(app, Message::Tag::GoToComment).rows, top.rows);
}

TEST(PopoverLists, AProfileBuildsOnlyTheSpeechesInSightAtTheirHeights) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  vorlan_core::script::Script script;
  for (std::size_t i = 0; i < 150; ++i) {
    if (i % 10 == 0)
      script.blocks.push_back(test::Block::make(K::SceneHeading, "INT. ROOM " + std::to_string(i)));
    script.blocks.push_back(test::Block::make(K::Character, "SARA"));
    if (i % 5 == 0) script.blocks.push_back(test::Block::make(K::Parenthetical, "(quietly)"));
    script.blocks.push_back(test::Block::make(K::Dialogue, comment_text(i)));
  }
  test::install(app, std::move(script));
  (void)app.update(Message::open_profile("SARA"));

  const Shown top = shown(app, Message::Tag::PanelJump);
  ASSERT_GT(top.rows, 0u);
  EXPECT_LT(top.rows, 40u) << "of 150";
  for (const float y : {top.extent / 3, top.extent - 200}) {
    scroll_to(app, y, 200);
    const Shown there = shown(app, Message::Tag::PanelJump);
    EXPECT_GT(there.rows, 0u) << y;
    EXPECT_NEAR(there.extent, top.extent, 0.5f) << "scrolled to " << y;
  }
}

// Through the window's runtime: a letter typed into a profile keeps the speeches its list found
// (and the rail's data), while a name linked to the character and a line of the character's
// rewritten on the page each show in the list.
TEST(PopoverLists, ALetterInAProfileKeepsItsSpeechesUntilTheyChange) {
  test::qt_app();
  auto booted = test::boot_app();
  vorlan_core::script::Script script;
  for (std::size_t i = 0; i < 90; ++i) {
    if (i % 10 == 0)
      script.blocks.push_back(test::Block::make(K::SceneHeading, "INT. ROOM " + std::to_string(i)));
    script.blocks.push_back(test::Block::make(K::Character, i % 3 ? "SARA" : "SAZ"));
    script.blocks.push_back(test::Block::make(K::Dialogue, "Line " + std::to_string(i) + "."));
  }
  toolkit::Program<App, Message> program(toolkit::Settings{}, [&] {
    App app = std::move(booted->app);
    app.set_document(std::move(script), std::nullopt, std::nullopt);
    app.close_overlays();
    app.new_script_open = false;
    return std::pair{std::move(app), Task::none()};
  });
  auto& runtime = program.runtime();
  App& app = program.app();
  runtime.pump();
  const auto listed = [&] {
    return app.rail_data && app.rail_data->speeches ? app.rail_data->speeches->speeches
                                                    : std::vector<vorlan_core::stats::Speech>{};
  };

  runtime.post(Message::open_profile("SARA"));
  runtime.pump();
  ASSERT_EQ(listed().size(), 60u);
  const auto* kept = app.rail_data.get();
  // Marked, so that speeches found again would show: the first letter makes the profile's
  // record and Backspace drops it again, and neither changes who speaks.
  app.rail_data->speeches->words = 12345;
  runtime.inject(toolkit::event::KeyPressed{toolkit::Key::of("a"), {}, "a", std::nullopt, false});
  runtime.pump();
  ASSERT_NE(app.editor.script.profile("SARA"), nullptr) << "the letter reached the profile";
  EXPECT_EQ(app.editor.script.profile("SARA")->note, "a");
  EXPECT_EQ(app.rail_data.get(), kept) << "nothing the rail shows changed";
  EXPECT_EQ(listed().size(), 60u);
  EXPECT_EQ(app.rail_data->speeches->words, 12345u) << "the speeches were found again";
  runtime.inject(toolkit::event::KeyPressed{
      toolkit::Key::named_key(toolkit::NamedKey::Backspace), {}, "", std::nullopt, false});
  runtime.pump();
  EXPECT_EQ(app.editor.script.profile("SARA"), nullptr) << "an empty profile keeps no record";
  EXPECT_EQ(app.rail_data->speeches->words, 12345u) << "the speeches were found again";

  runtime.post(Message::link_name({"SARA", "SAZ"}));
  runtime.pump();
  EXPECT_EQ(listed().size(), 90u) << "the linked name's speeches join the list";

  // The first speech's line rewritten on the page, then the profile opened again.
  runtime.post(Message::close_overlays());
  runtime.pump();
  app.editor.set_focus(2, app.editor.script.blocks[2].text.size(), false);
  runtime.inject(toolkit::event::KeyPressed{toolkit::Key::of("!"), {}, "!", std::nullopt, false});
  runtime.pump();
  ASSERT_EQ(app.editor.script.blocks[2].text, "Line 0.!");
  runtime.post(Message::open_profile("SARA"));
  runtime.pump();
  ASSERT_FALSE(listed().empty());
  EXPECT_EQ(listed().front().lines.back().text, "Line 0.!");
}

}  // namespace
}  // namespace vorlan
