// The multi-line text area driven through the toolkit's headless interface; the
// application applies each edit action it publishes, as the memo handlers do.
#include "interface/text_area/text_area.hpp"

#include <gtest/gtest.h>

#include "../support/widget_harness.hpp"
#include "interface/faces.hpp"
#include "interface/field/value.hpp"
#include "interface/text_area/geometry.hpp"
#include "interface/text_area/scripts.hpp"

namespace vorlan::area {
namespace {

using namespace std::chrono_literals;
using testing::named;
using testing::shortcut;
using testing::typed;
using toolkit::NamedKey;
namespace act = toolkit::text_action;

// Each of these words is four letters of two UTF-8 bytes, 8 bytes in all; byte offsets in the
// tests below count on that.
const std::string kSalam = "\u0633\u0644\u0627\u0645";  // سلام
const std::string kDunya = "\u062F\u0646\u06CC\u0627";  // دنیا

// Plays the application around one area: events go in through send, the published actions are
// applied to content, and the tree is rebuilt from it. The clock given to ui captures this and the
// clipboard is passed by address, so a Harness must stay where it was built. The clipboard is
// declared before ui and so outlives it.
struct Harness {
  Content content;
  bool editable = true;
  bool rtl = false;
  std::optional<std::string> placeholder;
  std::optional<toolkit::Font> font;  // one face for every script, in place of the interface's
  // Time stands still until a test advances it, so the gap between two clicks is exact and needs
  // no waiting.
  toolkit::Instant now{};
  toolkit::MemoryClipboard clipboard;
  std::vector<toolkit::TextAction> actions;
  toolkit::UserInterface ui{{"Figtree", 13}};

  // The closing rebuild gives state() and bounds() a tree to read. A field changed after
  // construction, such as editable, font or placeholder, takes effect only at the next rebuild.
  explicit Harness(std::string text = {}, bool right_to_left = false)
      : content(text), rtl(right_to_left) {
    testing::qt_app();
    ui.set_clock([this] { return now; });
    ui.set_clipboard(&clipboard);
    ui.resize({300, 200});
    rebuild();
  }
  void rebuild() {
    TextArea a(content);
    a.id("a").right_to_left(rtl).width(toolkit::Fixed(200));
    if (font)
      a.font(*font);
    else
      a.highlight_scripts();
    if (placeholder) a.placeholder(*placeholder);
    // The handler hands the action back unchanged, which is why send can cast each message to a
    // TextAction.
    if (editable) a.on_action([](toolkit::TextAction x) { return x; });
    ui.rebuild(toolkit::container(a.into_element(), {.padding = toolkit::Padding(10)}));
  }
  // Applies what the area published before rebuilding, so that the next event meets the updated
  // text and layout. The cast throws std::bad_any_cast if a message holds anything but a
  // TextAction. The status returned is the one from dispatch.
  toolkit::Status send(const toolkit::Event& e) {
    const toolkit::Status s = ui.dispatch(e);
    for (auto& m : ui.take_messages()) {
      auto action = std::any_cast<toolkit::TextAction>(m);
      actions.push_back(action);
      content.perform(action);
    }
    rebuild();
    return s;
  }
  // Sends one event per grapheme, so a base letter and its combining marks go in together.
  void type(const std::string& s) {
    for (const auto& g : field::value::graphemes_of(s)) send(typed(g));
  }
  const State& state() const { return std::any_cast<const State&>(ui.tree().children[0].state); }
  // A child's bounds are relative to its parent, so the root's own position is added to reach
  // window coordinates.
  toolkit::Rect bounds() const {
    const auto& root = ui.layout();
    return root.children[0].bounds.translated({root.bounds.x, root.bounds.y});
  }
  // The text begins 5 pixels inside the area's box. geometry() takes 5 off both sides, so the
  // 200-wide area leaves 190 for text.
  toolkit::Point origin() const { return {bounds().x + 5, bounds().y + 5}; }
  // Takes a point relative to the text origin and moves the pointer there before pressing. The
  // button stays down until release(), so a move sent in between is a drag.
  void press(toolkit::Point local) {
    const toolkit::Point p{origin().x + local.x, origin().y + local.y};
    send(toolkit::event::PointerMoved{p});
    send(toolkit::event::PointerPressed{toolkit::MouseButton::Left, p, 1});
  }
  void release() { send(toolkit::event::PointerReleased{toolkit::MouseButton::Left, {}}); }
  std::string selected() const { return content.buffer().selected_text(); }
  geometry::Geometry geometry() const {
    // The result holds rectangles while text is selected and a Caret otherwise; std::get on the
    // wrong one throws.
    return geometry::selection_in(content.buffer(), bounds().width - 10, rtl);
  }
};

TEST(TextAreaScripts, RunsChangeOnlyAtLettersAndDigits) {
  using scripts::Script;
  // Spaces and punctuation join the run before them, and at the start of a line the run that
  // follows. The Urdu digits count as Arabic, while the plain 12 stays with the Latin word. An
  // empty line still yields one empty run.
  const struct {
    std::string line;
    std::vector<std::pair<std::string, Script>> runs;
  } cases[] = {
      {"Hello, " + kSalam + "!", {{"Hello, ", Script::Other}, {kSalam + "!", Script::Arabic}}},
      {"... !", {{"... !", Script::Other}}},
      {"\u06F1\u06F2 " + kSalam, {{"\u06F1\u06F2 " + kSalam, Script::Arabic}}},
      {"word 12 " + kSalam, {{"word 12 ", Script::Other}, {kSalam, Script::Arabic}}},
      {"", {{"", Script::Other}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::pair<std::string, Script>> got;
    scripts::Scripts highlighter;
    for (const auto& [range, script] : highlighter.highlight_line(c.line))
      got.emplace_back(c.line.substr(range.start, range.end - range.start), script);
    EXPECT_EQ(got, c.runs);
    // The highlighter is new for each case, so one highlighted line leaves its counter at 1.
    EXPECT_EQ(highlighter.line, 1u);
  }
  EXPECT_EQ(scripts::format(Script::Arabic).family, vorlan::ui::kInterfaceArabic);
  EXPECT_EQ(scripts::format(Script::Other).family, "Figtree");
}

TEST(TextAreaContent, TextKeepsEndingsAndEditsForceTheNextLayout) {
  EXPECT_EQ(Content("a\nb\n").text(), "a\nb\n");
  EXPECT_EQ(Content("").text(), "");
  Harness h("one");
  ASSERT_TRUE(h.content.cached());
  // Goes straight to content, past send, so no rebuild follows. Even a move that changes no text
  // drops the cached layout, and the rebuild below restores it.
  h.content.perform(act::Move{toolkit::Motion::DocumentEnd});
  EXPECT_FALSE(h.content.cached());
  h.rebuild();
  EXPECT_TRUE(h.content.cached());
}

TEST(TextArea, KeysTypeDeleteMoveAndLeaveTabAlone) {
  Harness h;
  h.press({5, 5});
  ASSERT_TRUE(h.state().focus);
  h.type("hi there");
  h.send(named(NamedKey::Enter));
  h.type(kSalam);
  EXPECT_EQ(h.content.text(), "hi there\n" + kSalam);
  h.send(named(NamedKey::Backspace));
  // Backspace takes one letter, the final meem, and leaves three.
  EXPECT_EQ(h.content.text(), "hi there\n\u0633\u0644\u0627");
  h.send(named(NamedKey::ArrowUp));
  h.send(named(NamedKey::End));
  // From the end of "hi there" a word step to the left, with shift held, selects the 5 letters of
  // "there".
  h.send(named(NamedKey::ArrowLeft, {.shift = true, .control = true}));
  EXPECT_EQ(h.selected(), "there");
  // Tab carries a tab character and types nothing.
  EXPECT_EQ(h.send(toolkit::event::KeyPressed{
                toolkit::Key::named_key(NamedKey::Tab), {}, "\t", std::nullopt, false}),
            toolkit::Status::Ignored);
  // Control + C by the physical key on an Urdu layout; Control + Alt + V does not paste.
  h.send(shortcut('c', {.control = true}, "\u062A"));
  EXPECT_EQ(h.clipboard.text, "there");
  const std::string before = h.content.text();
  h.send(shortcut('v', {.control = true, .alt = true}));
  EXPECT_EQ(h.content.text(), before);
  h.send(shortcut('x'));
  // The cut leaves the space before the word, so pasting at the same caret gives back the exact
  // line.
  EXPECT_EQ(h.content.text(), "hi \n\u0633\u0644\u0627");
  h.send(shortcut('v'));
  EXPECT_EQ(h.content.text(), "hi there\n\u0633\u0644\u0627");
  // Escape drops the focus and lets the key through.
  EXPECT_EQ(h.send(named(NamedKey::Escape)), toolkit::Status::Ignored);
  EXPECT_FALSE(h.state().focus);
  EXPECT_EQ(h.send(typed("x")), toolkit::Status::Ignored);
}

TEST(TextArea, ClicksPlaceSelectWordsAndLinesAndOnlySinglePressesDrag) {
  Harness h("alpha beta gamma\nsecond line");
  // Byte 7 lies after the "b" of "beta": "alpha " takes 6 bytes. The x comes from the buffer
  // itself, so the test does not depend on glyph widths.
  const toolkit::Caret beta = h.content.buffer().caret({0, 7});
  h.press({beta.x, beta.top + 2});
  h.release();
  EXPECT_EQ(h.content.buffer().cursor(), (toolkit::TextPosition{0, 7}));
  h.now += 100ms;
  // The same point 100 ms later counts as a double click and takes the word; a third press after
  // another 100 ms takes the line.
  h.press({beta.x, beta.top + 2});
  EXPECT_EQ(h.selected(), "beta");
  // A drag after a double click does not extend by characters.
  h.send(toolkit::event::PointerMoved{{h.origin().x + 2, h.origin().y + 2}});
  EXPECT_EQ(h.selected(), "beta");
  h.release();
  h.now += 100ms;
  h.press({beta.x, beta.top + 2});
  EXPECT_EQ(h.selected(), "alpha beta gamma");
  h.release();
  // A press outside drops the focus.
  h.now += 1s;
  // The point is inside the 300 by 200 window but to the right of the area, which ends near x =
  // 210.
  h.send(toolkit::event::PointerPressed{toolkit::MouseButton::Left, {295, 195}, 1});
  EXPECT_FALSE(h.state().focus);

  Harness inert("text");
  inert.editable = false;
  // The constructor has already built an editable tree, so it must be replaced before the press.
  inert.rebuild();
  inert.press({5, 5});
  EXPECT_FALSE(inert.state().focus);
  EXPECT_TRUE(inert.actions.empty());
}

TEST(TextArea, WheelScrollsByLinesAndKeepsTheFraction) {
  Harness h;
  // A bounded height, so that the buffer scrolls.
  TextArea a(h.content);
  a.on_action([](toolkit::TextAction x) { return x; }).max_height(40);
  // From here events go to ui directly: send would rebuild the harness's own tree, without the
  // height limit, and would apply the scrolls.
  h.ui.rebuild(a.into_element());
  const toolkit::Point over{20, 10};
  h.ui.dispatch(toolkit::event::PointerMoved{over});
  h.ui.dispatch(
      toolkit::event::WheelScrolled{toolkit::event::WheelScrolled::Unit::Lines, {0, -1}, over});
  h.ui.dispatch(
      toolkit::event::WheelScrolled{toolkit::event::WheelScrolled::Unit::Pixels, {0, -10}, over});
  h.ui.dispatch(
      toolkit::event::WheelScrolled{toolkit::event::WheelScrolled::Unit::Pixels, {0, -2}, over});
  std::vector<int> lines;
  for (auto& m : h.ui.take_messages())
    if (auto* s = std::get_if<act::Scroll>(&std::any_cast<toolkit::TextAction&>(m)))
      lines.push_back(s->lines);
  // One wheel line scrolls 4 text lines, with the sign turned round. Ten pixels make 2.5 lines, 4
  // pixels to a line: 2 are published and 0.5 is kept, to which the last 2 pixels add another 0.5.
  EXPECT_EQ(lines, (std::vector<int>{4, 2, 1}));  // 2.5 then 0.5 + 0.5
}

TEST(TextAreaGeometry, SelectionsAndCaretsInRightToLeftAndMixedLines) {
  // The first word of a right-to-left line is highlighted at the right.
  Harness h(kSalam + " " + kDunya, true);
  // 190 is the right edge of the text, where a right-to-left line starts.
  h.content.perform(act::Click{{190, 5}});
  h.content.perform(act::SelectWord{});
  h.rebuild();
  ASSERT_EQ(h.selected(), kSalam);
  auto rects = std::get<std::vector<toolkit::Rect>>(h.geometry());
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_NEAR(rects[0].right(), 190, 1);
  // The caret at the end of the line stands at the left edge of its last glyph.
  h.content.perform(act::Move{toolkit::Motion::DocumentEnd});
  h.rebuild();
  const auto lines = h.content.buffer().visual_lines(0, 0);
  const auto end_caret = std::get<geometry::Caret>(h.geometry());
  // Clusters run from left to right on screen, so the front one is the last letter of a
  // right-to-left line.
  EXPECT_NEAR(end_caret.x, lines[0].clusters.front().x, 0.5);

  // From inside an Urdu word into an embedded Latin word: two pieces.
  Harness mixed(kSalam + " abc " + kDunya, true);
  // Runs from after the first letter to byte 8 + 3 = 11, after "ab". The Latin word reads left to
  // right, so the unselected "c" stands between "ab" and the selected Urdu letters and splits the
  // highlight.
  mixed.content.buffer().select({0, 2}, {0, kSalam.size() + 3});
  rects = std::get<std::vector<toolkit::Rect>>(mixed.geometry());
  EXPECT_EQ(rects.size(), 2u);

  // An empty middle line gets no rectangle.
  Harness lines3("abc\n\ndef");
  lines3.content.buffer().select({0, 1}, {2, 2});
  rects = std::get<std::vector<toolkit::Rect>>(lines3.geometry());
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_LT(rects[0].bottom(), lines3.content.buffer().line_top(1) + 0.5);
  EXPECT_GT(rects[1].y, lines3.content.buffer().line_top(2) - 0.5);

  // An empty buffer: the caret at the right edge in a right-to-left area.
  Harness empty_rtl("", true);
  // One pixel less than the text width of 190, so the caret stays inside it.
  EXPECT_NEAR(std::get<geometry::Caret>(empty_rtl.geometry()).x, 189, 0.01);
  Harness empty_ltr("");
  EXPECT_EQ(std::get<geometry::Caret>(empty_ltr.geometry()).x, 0);
}

TEST(TextAreaGeometry, CaretInsideALigatureStandsHalfWay) {
  // Lam-alef, one glyph for two letters. The interface's Arabic face sets them as two glyphs under
  // Urdu's rules; a system face with Arabic's ligature draws them here.
  Harness h("\u0644\u0627", true);
  h.font = toolkit::Font{"DejaVu Sans"};
  h.rebuild();
  // Byte 2 falls between the two letters, inside the single glyph that the assertion below makes
  // sure of.
  h.content.buffer().move_to({0, 2});
  const auto lines = h.content.buffer().visual_lines(0, 0);
  ASSERT_EQ(lines[0].clusters.size(), 1u);
  const toolkit::Cluster& lig = lines[0].clusters[0];
  EXPECT_NEAR(std::get<geometry::Caret>(h.geometry()).x, lig.x + lig.width / 2, 0.5);
}

TEST(TextArea, InputMethodCompositionIsShownAndCommitted) {
  Harness h("ab");
  // Pressing at x = 0 puts the caret before "ab", where the commit must land.
  h.press({0, 2});
  h.release();
  h.send(toolkit::event::ImeOpened{});
  h.send(toolkit::event::ImePreedit{"\u06A9", std::nullopt});
  h.send(toolkit::event::RedrawRequested{h.now});
  ASSERT_TRUE(h.ui.input_method() && h.ui.input_method()->enabled);
  EXPECT_EQ(h.ui.input_method()->preedit, "\u06A9");
  EXPECT_NEAR(h.ui.input_method()->caret.x, h.origin().x, 0.5);
  h.send(toolkit::event::ImeCommit{"\u06A9\u062A"});
  h.send(toolkit::event::ImeClosed{});
  // The composed letter appears once: the preedit was shown but never entered the text, and the
  // commit alone added both letters.
  EXPECT_EQ(h.content.text(), "\u06A9\u062Aab");
  EXPECT_FALSE(h.state().preedit);
}

TEST(TextArea, PlaceholderSitsAtTheStartSideOfTheArea) {
  for (bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    Harness h("", rtl);
    h.placeholder = "Write here";
    h.rebuild();
    const toolkit::Picture pic = h.ui.render(toolkit::Theme::light());
    const auto& px = *pic.pixels;
    const toolkit::Rect b = h.bounds();
    // Counts dark pixels between two x positions, four bytes to a pixel. Text is dark on the light
    // theme, so a channel sum under 600 of 765 counts as ink. The 6 rows skipped at top and bottom
    // and the 2 columns at the outer sides keep the border out.
    auto ink = [&](float x0, float x1) {
      int n = 0;
      for (int y = int(b.y) + 6; y < int(b.bottom()) - 6; ++y)
        for (int x = int(x0); x < int(x1); ++x) {
          const std::uint8_t* p = &px.rgba[(std::size_t(y) * px.width + std::size_t(x)) * 4];
          if (p[0] + p[1] + p[2] < 600) ++n;
        }
      return n;
    };
    const float mid = b.center().x;
    if (rtl)
      EXPECT_GT(ink(mid, b.right() - 2), ink(b.x + 2, mid));
    else
      EXPECT_GT(ink(b.x + 2, mid), ink(mid, b.right() - 2));
  }
}

}  // namespace
}  // namespace vorlan::area
