// The input method on the page view: preedit, commit into the script or the title field, and
// the caret rectangle reported to it.
#include <gtest/gtest.h>

#include "editing/pointer.hpp"
#include "page/ime.hpp"
#include "page_input_support.hpp"

namespace vorlan {
namespace {

using K = vorlan_core::element::ElementKind;

// Block 0 is a heading and block 1 a single Urdu word with the caret at its end, so committed text
// is appended to block 1.
class PageIme : public ::testing::Test {
 protected:
  void SetUp() override {
    booted = test::boot_app();
    vorlan_core::script::Script s;
    s.blocks.push_back(vorlan_core::script::Block::make(K::SceneHeading, "INT. ROOM - DAY"));
    s.blocks.push_back(vorlan_core::script::Block::make(K::Action, "کمرہ"));
    test::install(app(), std::move(s));
    // Offsets count UTF-8 bytes: the four letters take two bytes each, which puts the caret at 8.
    // This must follow install(), which replaces the whole editor and its selection with it.
    app().editor.set_focus(1, std::string("کمرہ").size(), false);
  }
  App& app() { return booted->app; }
  std::unique_ptr<test::Booted> booted;
};

TEST_F(PageIme, PreeditThenCommitTypesAtTheCaret) {
  (void)app().update(Message::ime_preedit("سل"));
  EXPECT_EQ(app().preedit, "سل");
  // The layer clears the composition before it hands over the committed text.
  (void)app().update(Message::ime_preedit(""));
  // An empty preedit must leave no composition at all, not a composition of empty text.
  EXPECT_FALSE(app().preedit);
  (void)app().update(Message::ime_commit(" سلام"));
  EXPECT_EQ(app().editor.script.blocks[1].text, "کمرہ سلام");
  EXPECT_EQ(app().editor.selection.focus.offset, app().editor.script.blocks[1].text.size());
  // The commit must leave block 1 findable in the laid-out document as well as changed in the
  // script.
  EXPECT_TRUE(app().document.first_page_of(1));
}

// Three commits are tried: a tab, a control character, and an ordinary word while the rename panel
// is open.
TEST_F(PageIme, CommitsThatMustNotReachTheScript) {
  const auto text = app().editor.script.blocks[1].text;
  (void)app().update(Message::ime_commit("\t"));
  (void)app().update(Message::ime_commit("\x01"));
  // With the panel open even printable text must stay out of the block, although the editor still
  // has its caret there.
  app().rename = RenamePanel{"MAYA", "MAYA"};
  (void)app().update(Message::ime_commit("نام"));
  EXPECT_EQ(app().editor.script.blocks[1].text, text);
}

TEST_F(PageIme, ACommitDuringTitleEditingGoesToTheField) {
  app().editor.set_title_value("Title", "بارش گیت");
  // The edit covers bytes 0 to 8 of the first field, its first word, so the commit replaces that
  // word and keeps the space and the word after it.
  app().title_edit = TitleEdit{0, 0, std::string("بارش").size()};
  (void)app().update(Message::ime_commit("دھوپ"));
  EXPECT_EQ(app().editor.script.title_page.fields[0].value, "دھوپ گیت");
  EXPECT_EQ(app().title_edit->cursor, std::string("دھوپ").size());
}

TEST_F(PageIme, TheCaretRectangleFollowsZoomAndScroll) {
  // Pages are centred in the viewport, so the expected x below holds only for a known width.
  app().viewport_width = 1000;
  for (const auto& [zoom, scroll] : {std::pair{1.0f, 0.0f}, {1.0f, 250.0f}, {0.75f, 40.0f}}) {
    app().zoom = zoom;
    app().scroll_y = scroll;
    const auto caret = *app().document.caret(1, app().editor.selection.focus.offset);
    // Turns page points into pixels: zoom 0.75 gives a scale of exactly 1.
    const float s = zoom * 4 / 3;  // the fit zoom here is above 1
    // The distance from the top of one page to the top of the next: a scaled page and a 32 pixel
    // gap.
    const float pitch = app().document.page_height * s + 32;
    // The centred column is a page with 32 pixels on either side. At scale 1 a page 600 points
    // wide would start at (1000 - 664) / 2 + 32 = 200.
    const float left = (1000 - (app().document.page_width * s + 64)) * 0.5f + 32;
    const auto rect = editing::ime_caret_rect(app());
    ASSERT_TRUE(rect);
    EXPECT_NEAR(rect->x, left + caret.x * s, 0.01);
    EXPECT_NEAR(rect->y, 32 + caret.page * pitch + caret.top * s - scroll, 0.01);
    // The width stays one pixel at each zoom, while the height scales with the line.
    EXPECT_EQ(rect->width, 1);
    EXPECT_NEAR(rect->height, (caret.bottom - caret.top) * s, 0.01);
  }
  app().command_bar = CommandBar{};
  EXPECT_FALSE(editing::ime_caret_rect(app())) << "the command bar's field has the input method";
}

}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {

// A shell needs a clipboard to be built; this one reads as empty and drops what is written.
struct NoClipboard : toolkit::Clipboard {
  std::optional<std::string> read() override { return std::nullopt; }
  void write(std::string) override {}
};

// The layer's messages for one event, in order.
std::vector<Message> layer_messages(const ime::Ime& layer, const toolkit::Event& event,
                                    toolkit::Status& status,
                                    std::optional<toolkit::InputMethod>* asked = nullptr) {
  NoClipboard clipboard;
  toolkit::Shell shell(clipboard, toolkit::Instant{});
  toolkit::Tree tree;
  // The layer's bounds start at (100, 50), not at the origin, so a caret reported without that
  // shift would show.
  toolkit::UpdateArgs args{tree, event, {100, 50, 800, 600}, {}, shell};
  status = layer.update(args);
  if (asked) *asked = shell.input_method();
  std::vector<Message> out;
  // The shell holds messages type-erased; the cast throws if the layer published something other
  // than a Message.
  for (auto& m : shell.messages()) out.push_back(std::any_cast<Message>(m));
  return out;
}

TEST(ImeLayer, CommitEndsTheCompositionFirstAndRedrawsAskAtTheCaret) {
  ime::Ime layer;
  layer.on_commit = [](std::string t) { return Message::ime_commit(std::move(t)); };
  layer.on_preedit = [](std::string t) { return Message::ime_preedit(std::move(t)); };
  layer.preedit = "سل";
  // Relative to the layer's own corner, not to the window.
  layer.caret = {12, 30, 1, 20};
  toolkit::Status status{};

  auto out = layer_messages(layer, toolkit::event::ImeCommit{"سلام"}, status);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].get<Message::Tag::ImePreedit>(), "");
  EXPECT_EQ(out[1].get<Message::Tag::ImeCommit>(), "سلام");
  EXPECT_EQ(status, toolkit::Status::Captured);

  // Closing the input method publishes one message too, but the event is left for others to
  // handle.
  out = layer_messages(layer, toolkit::event::ImeClosed{}, status);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(status, toolkit::Status::Ignored);

  std::optional<toolkit::InputMethod> asked;
  out = layer_messages(layer, toolkit::event::RedrawRequested{}, status, &asked);
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(asked);
  // The caret is moved by the corner of the bounds, 12 + 100 and 30 + 50, and keeps its size.
  EXPECT_EQ(asked->caret, (toolkit::Rect{112, 80, 1, 20}));
  EXPECT_EQ(asked->preedit, "سل");

  layer.active = false;
  out = layer_messages(layer, toolkit::event::ImeCommit{"x"}, status);
  EXPECT_TRUE(out.empty()) << "an inactive layer types nothing";
}

}  // namespace
}  // namespace vorlan
