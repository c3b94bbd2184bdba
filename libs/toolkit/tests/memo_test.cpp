// The memo element: a memoised subtree lays out, paints and routes events as its content alone,
// keeps its layout while its key and room stay, and is laid out again when either changes.
#include <toolkit/memo.hpp>

#include <toolkit/theme.hpp>
#include <toolkit/ui.hpp>

#include <gtest/gtest.h>

#include "support.hpp"

namespace toolkit {
namespace {

std::vector<std::string> strings(std::vector<std::any> messages) {
  std::vector<std::string> out;
  for (auto& m : messages) out.push_back(std::any_cast<std::string>(m));
  return out;
}

void click(UserInterface& ui, Point p) {
  ui.dispatch(event::PointerMoved{p});
  ui.dispatch(event::PointerPressed{MouseButton::Left, p, 1});
  ui.dispatch(event::PointerReleased{MouseButton::Left, p});
}

ContainerStyleFn filled(Color c) {
  return [c](const Theme&) { return ContainerStyle{.background = c}; };
}

// A panel of wrapped text, buttons, a tooltip and a list that scrolls, beside a filling space:
// what the memo wraps in the tests below. `words` changes the text, hence the layout.
Element panel(const std::string& words, Color fill = {0.9f, 0.9f, 0.95f, 1}) {
  std::vector<Element> items;
  for (int i = 0; i < 12; ++i)
    items.push_back(button(text("item " + std::to_string(i)),
                           {.on_press = std::string("item " + std::to_string(i)), .width = Fill}));
  return container(
      column(elements(
                 text(words, {.size = 14}),
                 tooltip(button(text("press"), {.on_press = std::string("press")}), text("a tip")),
                 scrollable(column(std::move(items), {.spacing = 2, .width = Fill}),
                            {.id = "list", .height = Fixed(80)})),
             {.spacing = 6, .padding = Padding(8), .width = Fill}),
      {.width = Fixed(160), .height = Fill, .style = filled(fill)});
}

Element window(Element side) {
  return row(elements(std::move(side), space(Fill, Fill)), {.width = Fill, .height = Fill});
}

const std::string kWords = "Words that wrap over a few lines of the narrow panel";

std::vector<std::uint8_t> pixels(UserInterface& ui) {
  return ui.render(Theme::light()).pixels->rgba;
}

TEST(Memo, LaysOutPaintsAndRoutesAsItsContentAlone) {
  testing::app();
  UserInterface plain, memoised;
  for (auto* ui : {&plain, &memoised}) ui->resize({400, 240});
  plain.rebuild(window(panel(kWords)));
  for (int frame = 0; frame < 3; ++frame) {  // the first lays the content out, the others reuse it
    SCOPED_TRACE(frame);
    memoised.rebuild(window(memo(7, panel(kWords))));
    std::vector<Rect> expected = flatten(plain.layout());
    std::vector<Rect> got = flatten(memoised.layout());
    ASSERT_EQ(got.size(), expected.size() + 1);  // the memo's own node
    got.erase(got.begin() + 1);                  // the row, then the memo
    EXPECT_EQ(got, expected);
    EXPECT_EQ(pixels(memoised), pixels(plain));
  }

  // The same events reach the same widgets of a reused layout: a press, hover, a click in the
  // list, the wheel over it and a click in it again; the list keeps its offset across frames.
  const std::vector<Rect> rects = flatten(plain.layout());
  const Rect pressable = rects[5];  // the tooltip's button
  const auto list = std::ranges::find_if(rects, [](Rect r) { return r.height == 80; });
  ASSERT_NE(list, rects.end());
  const Point in_list{list->x + 20, list->y + 10};
  for (auto* ui : {&plain, &memoised}) {
    ui->dispatch(event::PointerMoved{pressable.center()});
    click(*ui, pressable.center());
    click(*ui, in_list);
    ui->dispatch(event::WheelScrolled{event::WheelScrolled::Unit::Pixels, {0, -30}, in_list});
  }
  plain.rebuild(window(panel(kWords)));
  memoised.rebuild(window(memo(7, panel(kWords))));
  EXPECT_EQ(memoised.interaction(), plain.interaction());
  EXPECT_EQ(pixels(memoised), pixels(plain));
  for (auto* ui : {&plain, &memoised}) click(*ui, in_list);
  const auto heard = strings(memoised.take_messages());
  EXPECT_EQ(heard, strings(plain.take_messages()));
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0], "press");
  EXPECT_NE(heard[1], heard[2]);  // the list scrolled under the pointer
}

TEST(Memo, KeepsItsLayoutForTheSameKeyAndRoomOnly) {
  testing::app();
  UserInterface ui;
  ui.resize({400, 240});
  // The text's node: after the row's, the memo's, the box's and the column's.
  const auto text_height = [&] { return flatten(ui.layout())[4].height; };
  ui.rebuild(window(memo(1, panel(kWords))));
  const float wrapped = text_height();

  // The same key stands for the same shape: a content that differs under it is not laid out
  // again (which shows the layout is kept), yet its colours are the new ones.
  ui.rebuild(window(memo(1, panel("One"))));
  EXPECT_EQ(text_height(), wrapped);
  {
    const Color green{0.2f, 0.7f, 0.3f, 1};
    ui.rebuild(window(memo(1, panel(kWords, green))));
    UserInterface fresh;
    fresh.resize({400, 240});
    fresh.rebuild(window(panel(kWords, green)));
    EXPECT_EQ(pixels(ui), pixels(fresh));
  }

  // Under "One" the layout is made again for a new key, and for the same key given less room.
  struct Case {
    const char* what;
    std::uint64_t key;
    Size viewport;
  };
  const Case cases[] = {
      {"a new key", 2, {400, 240}},
      {"less room", 1, {400, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui.resize({400, 240});
    ui.rebuild(window(memo(1, panel(kWords))));
    ui.rebuild(window(memo(c.key, panel("One"))));
    ui.resize(c.viewport);
    EXPECT_LT(text_height(), wrapped);
    UserInterface fresh;
    fresh.resize(c.viewport);
    fresh.rebuild(window(panel("One")));
    EXPECT_EQ(pixels(ui), pixels(fresh));
  }
}

TEST(Memo, ANewKeyLaysOutAgainAndIdsKeepTheirState) {
  testing::app();
  const std::string longer = kWords + " and a few more words to wrap";
  UserInterface plain, memoised;
  for (auto* ui : {&plain, &memoised}) ui->resize({400, 240});
  plain.rebuild(window(panel(kWords)));
  memoised.rebuild(window(memo(1, panel(kWords))));
  const auto unscrolled = pixels(plain);
  const auto rects = flatten(plain.layout());
  const auto list = std::ranges::find_if(rects, [](Rect r) { return r.height == 80; });
  ASSERT_NE(list, rects.end());
  for (auto* ui : {&plain, &memoised})
    ui->dispatch(
        event::WheelScrolled{event::WheelScrolled::Unit::Pixels, {0, -30}, list->center()});
  // The list moves down under a new key: its offset follows its id.
  plain.rebuild(window(panel(longer)));
  memoised.rebuild(window(memo(2, panel(longer))));
  EXPECT_EQ(pixels(memoised), pixels(plain));
  plain.rebuild(window(panel(kWords)));
  EXPECT_NE(pixels(plain), unscrolled);
}

}  // namespace
}  // namespace toolkit
