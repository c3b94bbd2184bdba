// Layout without a window: trees and the rectangles they must give.
#include <toolkit/element.hpp>
#include <toolkit/ui.hpp>

#include <gtest/gtest.h>

#include "support.hpp"

namespace toolkit {
namespace {

// A leaf without children, so each box adds exactly one rectangle to the flattened tree.
Element box(float w, float h) {
  return space(Fixed(w), Fixed(h));
}

// The test moves `tree` out when it runs a case, so a Case serves for one run only.
struct Case {
  const char* name;
  Element tree;
  std::vector<Rect> rects;  // flatten() order: parents before children
};

// The rectangles are worked out for a window of 200 by 100, the size the test sets. They are in
// window coordinates, not relative to the parent: the content of a view that starts at x = 100
// starts at 100 too.
std::vector<Case> cases() {
  std::vector<Case> c;
  c.push_back({"fixed space", box(30, 20), {{0, 0, 30, 20}}});
  c.push_back({"fill space takes the viewport", space(Fill, Fill), {{0, 0, 200, 100}}});
  // Padding(2, 4) is 2 above and below and 4 at each side. The width is 4 + 10 + 5 + 20 + 4 = 43,
  // the height 2 + 30 + 2 = 34, and the second box starts at 4 + 10 + 5 = 19.
  c.push_back({"row of fixed boxes with spacing and padding",
               row({box(10, 10), box(20, 30)}, {.spacing = 5, .padding = Padding(2, 4)}),
               {{0, 0, 43, 34}, {4, 2, 10, 10}, {19, 2, 20, 30}}});
  c.push_back({"row centres its children vertically",
               row({box(10, 10), box(20, 30)}, {.align_y = Align::Center}),
               {{0, 0, 30, 30}, {0, 10, 10, 10}, {10, 0, 20, 30}}});
  // The fixed box leaves 200 - 20 = 180, split 1 to 3 into 45 and 135.
  c.push_back({"fill children share what is left in proportion",
               row({box(20, 10), space(Fill, Fixed(10)), space(FillPortion(3), Fixed(10))},
                   {.width = Fill}),
               {{0, 0, 200, 10}, {0, 0, 20, 10}, {20, 0, 45, 10}, {65, 0, 135, 10}}});
  // The first share is 100 * 1000 / 1001, about 99.9, and is expected as 99. The pixel left over
  // must go to the last child, which has a portion, and not to the zero portions before it.
  c.push_back({"a zero portion gets no room, wherever it stands",
               row({space(FillPortion(1000), Fixed(10)), space(FillPortion(0), Fixed(10)),
                    space(FillPortion(0), Fixed(10)), space(FillPortion(1), Fixed(10))},
                   {.width = Fixed(100)}),
               {{0, 0, 100, 10}, {0, 0, 99, 10}, {99, 0, 0, 10}, {99, 0, 0, 10}, {99, 0, 1, 10}}});
  // The 80 pixels left beside the box go to nobody, so the box starts at 0.
  c.push_back({"only zero portions: none gets room",
               row({space(FillPortion(0), Fixed(10)), box(20, 10)}, {.width = Fixed(100)}),
               {{0, 0, 100, 10}, {0, 0, 0, 10}, {0, 0, 20, 10}}});
  // The row sets no height, yet takes the window's 100 because of its filling child. The others
  // are centred in that: (100 - 24) / 2 = 38 and (100 - 8) / 2 = 46.
  c.push_back({"a filling child makes a shrinking row fill",
               row({box(10, 24), space(Fixed(1), Fill), box(10, 8)}, {.align_y = Align::Center}),
               {{0, 0, 21, 100}, {0, 38, 10, 24}, {10, 0, 1, 100}, {11, 46, 10, 8}}});
  c.push_back({"a fixed row height bounds a filling child",
               row({box(10, 24), space(Fixed(1), Fill)}, {.height = Fixed(44)}),
               {{0, 0, 11, 44}, {0, 0, 10, 24}, {10, 0, 1, 44}}});
  // Only the column and the filling child become 200 wide; the fixed box keeps its 10.
  c.push_back({"a filling child of a column widens its siblings' column",
               column({box(10, 10), space(Fill, Fixed(5))}),
               {{0, 0, 200, 15}, {0, 0, 10, 10}, {0, 10, 200, 5}}});
  // The fixed box and the spacing take 20 of the 100, which leaves 80 for the filling child.
  c.push_back({"column with fill child",
               column({box(10, 10), space(Fixed(5), Fill)}, {.spacing = 10, .height = Fill}),
               {{0, 0, 10, 100}, {0, 0, 10, 10}, {0, 20, 5, 80}}});
  c.push_back({"column aligns children to the end",
               column({box(10, 10), box(40, 10)}, {.align_x = Align::End}),
               {{0, 0, 40, 20}, {30, 0, 10, 10}, {0, 10, 40, 10}}});
  c.push_back(
      {"container centres its child in the window",
       container(
           box(20, 10),
           {.width = Fill, .height = Fill, .align_x = Align::Center, .align_y = Align::Center}),
       {{0, 0, 200, 100}, {90, 45, 20, 10}}});
  // The second number of the four is the right side. Fill would give 200, max_width holds it to
  // 100, and the child starts at 100 - 12 - 20 = 68.
  c.push_back({"container padding, end alignment and max width",
               container(box(20, 10), {.padding = Padding(0, 12, 0, 0),
                                       .width = Fill,
                                       .max_width = 100,
                                       .align_x = Align::End}),
               {{0, 0, 100, 10}, {68, 0, 20, 10}}});
  c.push_back({"a fixed container clamps a larger child",
               container(space(Fill, Fill), {.width = Fixed(50), .height = Fixed(40)}),
               {{0, 0, 50, 40}, {0, 0, 50, 40}}});
  // Later layers never enlarge the stack: the filling one gets 40 by 30, and the 100 by 100 box is
  // cut down to it.
  c.push_back({"stack is sized by its first layer",
               stack({box(40, 30), space(Fill, Fill), box(100, 100)}),
               {{0, 0, 40, 30}, {0, 0, 40, 30}, {0, 0, 40, 30}, {0, 0, 40, 30}}});
  // Two boxes take 80 + 4 + 80 = 164, and a third would reach 248, past the window's 200. The new
  // line starts below the tallest box of the first, with the spacing between lines as well: 20 + 4
  // = 24.
  c.push_back({"wrapping row flows onto new lines",
               row({box(80, 10), box(80, 20), box(80, 10)}, {.spacing = 4, .wrap = true}),
               {{0, 0, 164, 34}, {0, 0, 80, 10}, {84, 0, 80, 20}, {0, 24, 80, 10}}});
  c.push_back({"button pads its content",
               button(box(20, 10), {.on_press = std::any(1)}),
               {{0, 0, 40, 20}, {10, 5, 20, 10}}});
  c.push_back({"scrollable lets its content grow past the window",
               scrollable(column({box(50, 80), box(50, 80)}), {.width = Fill, .height = Fill}),
               {{0, 0, 200, 100}, {0, 0, 50, 160}, {0, 0, 50, 80}, {0, 80, 50, 80}}});
  // Each view gets half of the 200. The first holds 160 of content in a height of 100, so its
  // column is laid out 88 wide, 12 less than the view. The second holds 80, which fits, and its
  // column keeps the full 100. The columns must fill, or their rectangles would not show the
  // strip.
  c.push_back({"a bar kept beside gives its strip only while the content overflows",
               row({scrollable(column({box(50, 80), box(50, 80)}, {.width = Fill}),
                               {.scrollbar = {6, 3, 6, true}, .width = Fill, .height = Fill}),
                    scrollable(column({box(50, 80)}, {.width = Fill}),
                               {.scrollbar = {6, 3, 6, true}, .width = Fill, .height = Fill})}),
               {{0, 0, 200, 100},
                {0, 0, 100, 100},
                {0, 0, 88, 160},
                {0, 0, 50, 80},
                {0, 80, 50, 80},
                {100, 0, 100, 100},
                {100, 0, 100, 80},
                {100, 0, 50, 80}}});
  c.push_back({"switch is twice as wide as high", toggler({.size = 18}), {{0, 0, 36, 18}}});
  c.push_back({"responsive content gets the whole size",
               responsive([](Size s) { return box(s.width / 2, s.height / 4); }),
               {{0, 0, 200, 100}, {0, 0, 100, 25}}});
  c.push_back({"mouse area and opaque take their content's size",
               mouse_area(opaque(box(12, 7)), {}),
               {{0, 0, 12, 7}, {0, 0, 12, 7}, {0, 0, 12, 7}}});
  return c;
}

TEST(Layout, TreesGiveTheirRectangles) {
  // Not const, since the tree is moved into the interface below.
  for (auto& c : cases()) {
    SCOPED_TRACE(c.name);
    UserInterface ui;
    ui.resize({200, 100});
    ui.rebuild(std::move(c.tree));
    const auto rects = flatten(ui.layout());
    // Stops this test on a mismatch, because the loop below indexes both lists by the same number.
    ASSERT_EQ(rects.size(), c.rects.size());
    for (std::size_t i = 0; i < rects.size(); ++i) EXPECT_EQ(rects[i], c.rects[i]) << "rect " << i;
  }
}

TEST(Layout, LimitsResolveLengths) {
  const Limits l{{10, 0}, {100, kInfinity}};
  EXPECT_EQ(l.resolve(Fill, Fill, {30, 40}), (Size{100, 40}));  // unbounded fill takes the content
  // The content's width of 3 is raised to the minimum of 10.
  EXPECT_EQ(l.resolve(Shrink, Fixed(5), {3, 0}), (Size{10, 5}));
  // A fixed length gives way to the maximum too: 500 becomes 100.
  EXPECT_EQ(l.resolve(Fixed(500), Shrink, {}), (Size{100, 0}));
  EXPECT_EQ(l.shrink(Padding(5)).max.width, 90);
  // A fixed width raises the minimum from 10 to 50, so a child cannot come out narrower.
  EXPECT_EQ(l.width(Fixed(50)).min.width, 50);
}

TEST(Layout, TextIsMeasuredAndWrapsAtTheWidth) {
  testing::app();
  UserInterface ui({"Figtree", 16});
  ui.resize({120, 400});
  ui.rebuild(text("the quick brown fox jumps over the lazy dog"));
  const Rect wrapped = ui.layout().bounds;
  EXPECT_LE(wrapped.width, 120);
  EXPECT_GT(wrapped.height, 16 * 1.3f * 2 - 1);  // at least two lines
  ui.rebuild(text("the quick brown fox jumps over the lazy dog", {.wrapping = Wrapping::None}));
  EXPECT_GT(ui.layout().paragraph->size().width, 120);  // the box itself stays inside the limits
  EXPECT_EQ(ui.layout().bounds.width, 120);
  // One line is 16 * 1.3 = 20.8 high, rounded up to 21; a second line would about double it.
  EXPECT_NEAR(ui.layout().bounds.height, std::ceil(16 * 1.3f), 1);
  // A text laid out in exactly its own width stays on one line.
  ui.rebuild(text("Export"));
  const float w = ui.layout().bounds.width;
  ui.rebuild(container(text("Export"), {.width = Fixed(w)}));
  // The root is now the container, so the text is its first child.
  EXPECT_NEAR(ui.layout().children[0].bounds.height, std::ceil(16 * 1.3f), 1);
}

TEST(Layout, ParagraphsAreCachedAcrossRebuildsAndTrimmed) {
  testing::app();
  UserInterface ui;
  ui.resize({300, 300});
  ui.rebuild(column({text("a"), text("b")}));
  auto first = ui.layout().children[0].paragraph;
  ui.rebuild(column({text("a"), text("c")}));
  // Compares the paragraph handles, not the words: "a" must keep the very paragraph it had before
  // the rebuild.
  EXPECT_EQ(ui.layout().children[0].paragraph, first);
  // "a" and "c" remain; without trimming there would be three.
  EXPECT_EQ(ui.cached_paragraphs(), 2u);  // "b" is gone
}

// A resize keeps the layouts of the texts whose lines hold at the new width (a line with room to
// spare, lines broken only where the text breaks them, in either direction) and lays out again
// the one that wraps; what is drawn is what a layout made afresh at that width draws.
TEST(Layout, AResizeShapesAgainOnlyTheTextsThatWrapOtherwise) {
  testing::app();
  // Builds a new tree at each call, since a rebuild takes its tree by move.
  const auto view = [] {
    std::string wraps;
    for (int i = 0; i < 3; ++i) wraps += "the quick brown fox jumps over the lazy dog ";
    return column({text("Export"), text("Cast\nNotes and more"), text(std::move(wraps)),
                   text("بارش ٹین کی چھت پر برستی ہے۔"),
                   container(text("Centred"), {.width = Fill, .align_x = Align::Center})},
                  {.width = Fill});
  };
  // Lives through all the widths, so its paragraphs carry over from one to the next, starting from
  // those made at 320.
  UserInterface kept;
  kept.resize({320, 300});
  kept.rebuild(view());
  for (const float width : {300.0f, 296.0f, 340.0f, 250.0f}) {
    SCOPED_TRACE(width);
    // Read before the resize, because a resize can shape paragraphs by itself, without a rebuild.
    const std::uint64_t before = kept.shaped_paragraphs();
    kept.resize({width, 300});
    kept.rebuild(view());
    // Starts with no paragraphs, so it shapes every text and gives the count and the picture to
    // compare with. If it makes 5 layouts, `kept` may make 1; if the long text takes two and it
    // makes 6, `kept` may make 2.
    UserInterface fresh;
    fresh.resize({width, 300});
    fresh.rebuild(view());
    // Of the five texts' layouts (the long one's twice over where its ink passes the width), the
    // four that hold are not made again.
    EXPECT_EQ(kept.shaped_paragraphs() - before, fresh.shaped_paragraphs() - 4);
    const auto& a = kept.layout().children;
    const auto& b = fresh.layout().children;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].bounds, b[i].bounds) << i;
    const Picture drawn = kept.render(Theme::light(), 1), anew = fresh.render(Theme::light(), 1);
    // Checked first, as the next line reads through `pixels`.
    ASSERT_TRUE(drawn.is_valid() && anew.is_valid());
    // Compares every pixel value exactly, so a kept paragraph may not differ even slightly from a
    // new one.
    EXPECT_TRUE(drawn.pixels->rgba == anew.pixels->rgba);
  }
  // Narrower than a line's ink, the text is broken again.
  const std::uint64_t before = kept.shaped_paragraphs();
  // No rebuild follows, so the count below comes from the resize alone.
  kept.resize({40, 300});
  EXPECT_GE(kept.shaped_paragraphs() - before, 4u);
}

}  // namespace
}  // namespace toolkit
