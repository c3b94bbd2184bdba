// Event routing, capture, hover, operations by id and state across rebuilds,
// driven through the headless interface.
#include <toolkit/element.hpp>
#include <toolkit/memo.hpp>
#include <toolkit/quiet_widget.hpp>
#include <toolkit/ui.hpp>

#include <gtest/gtest.h>

#include "../src/ui_detail.hpp"
#include "support.hpp"

namespace toolkit {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> strings(std::vector<std::any> messages) {
  std::vector<std::string> out;
  for (auto& m : messages) out.push_back(std::any_cast<std::string>(m));
  return out;
}

Element box(float w, float h) {
  return space(Fixed(w), Fixed(h));
}

void click(UserInterface& ui, Point p, MouseButton b = MouseButton::Left) {
  ui.dispatch(event::PointerMoved{p});
  ui.dispatch(event::PointerPressed{b, p, 1});
  ui.dispatch(event::PointerReleased{b, p});
}

TEST(Routing, ButtonPublishesOnReleaseInsideOnly) {
  UserInterface ui;
  ui.resize({200, 100});
  ui.rebuild(row({button(box(20, 10), {.on_press = std::string("a")}),
                  button(box(20, 10), {})}));  // no message: disabled
  EXPECT_EQ(ui.dispatch(event::PointerPressed{MouseButton::Left, {5, 5}, 1}), Status::Captured);
  EXPECT_EQ(ui.dispatch(event::PointerReleased{MouseButton::Left, {5, 5}}), Status::Captured);
  EXPECT_EQ(strings(ui.take_messages()), std::vector<std::string>{"a"});

  ui.dispatch(event::PointerPressed{MouseButton::Left, {5, 5}, 1});
  ui.dispatch(event::PointerReleased{MouseButton::Left, {150, 5}});  // dragged off before release
  click(ui, {50, 5});                                                // the disabled one
  click(ui, {5, 5}, MouseButton::Right);
  EXPECT_TRUE(ui.take_messages().empty());
}

TEST(Routing, OpaqueLayerSwallowsPointerAndHoverBelowIt) {
  UserInterface ui;
  ui.resize({200, 100});
  ui.rebuild(stack({button(space(Fill, Fill), {.on_press = std::string("below")}),
                    container(opaque(box(50, 50)), {.padding = Padding(0, 0, 0, 100)})}));
  ui.dispatch(event::PointerMoved{{120, 20}});
  EXPECT_EQ(ui.interaction(), Interaction::Idle);  // the button below shows no hand
  click(ui, {120, 20});
  EXPECT_TRUE(ui.take_messages().empty());
  ui.dispatch(event::PointerMoved{{20, 20}});
  EXPECT_EQ(ui.interaction(), Interaction::Pointer);
  click(ui, {20, 20});
  EXPECT_EQ(strings(ui.take_messages()), std::vector<std::string>{"below"});
}

TEST(Routing, MouseAreaEventsInLocalCoordinatesWithDoubleClicks) {
  UserInterface ui;
  Instant now{};
  ui.set_clock([&] { return now; });
  ui.resize({200, 100});
  ui.rebuild(container(mouse_area(box(40, 40), {.on_press = std::string("press"),
                                                .on_double_click = std::string("double"),
                                                .on_right_press = std::string("right"),
                                                .on_move =
                                                    [](Point p) {
                                                      return std::any(std::to_string(int(p.x)) +
                                                                      "," +
                                                                      std::to_string(int(p.y)));
                                                    }}),
                       {.padding = Padding(10)}));
  ui.dispatch(event::PointerMoved{{15, 17}});
  ui.dispatch(event::PointerPressed{MouseButton::Left, {15, 17}, 1});
  now += 100ms;
  ui.dispatch(event::PointerPressed{MouseButton::Left, {16, 17}, 1});
  now += 1s;
  ui.dispatch(event::PointerPressed{MouseButton::Left, {16, 17}, 1});
  ui.dispatch(event::PointerPressed{MouseButton::Right, {16, 17}, 1});
  EXPECT_EQ(strings(ui.take_messages()),
            (std::vector<std::string>{"5,7", "press", "press", "double", "press", "right"}));
}

TEST(Routing, ClickCountingCyclesWithinTimeAndDistance) {
  const Instant t0{};
  std::optional<Click> c;
  std::vector<int> counts;
  const struct {
    std::chrono::milliseconds at;
    Point p;
  } presses[] = {{0ms, {0, 0}},   {100ms, {1, 1}},  {200ms, {1, 1}},
                 {300ms, {1, 1}}, {1000ms, {1, 1}}, {1100ms, {20, 1}}};
  for (const auto& p : presses) {
    c = Click::next(c, p.p, MouseButton::Left, t0 + p.at);
    counts.push_back(c->count);
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 1, 1, 1}));
}

TEST(Hover, RecomputedAfterRebuildAgainstTheLastCursor) {
  UserInterface ui;
  ui.resize({200, 100});
  ui.rebuild(space(Fill, Fill));
  ui.dispatch(event::PointerMoved{{30, 5}});
  // The area appears under a pointer that has not moved.
  ui.rebuild(row({box(20, 10), mouse_area(box(20, 10), {.on_enter = std::string("enter"),
                                                        .on_exit = std::string("exit")})}));
  EXPECT_EQ(strings(ui.take_messages()), std::vector<std::string>{"enter"});
  ui.rebuild(row({box(20, 10), mouse_area(box(20, 10), {.on_enter = std::string("enter"),
                                                        .on_exit = std::string("exit")})}));
  EXPECT_TRUE(ui.take_messages().empty());  // still inside: no second enter
  ui.rebuild(row({box(40, 10), mouse_area(box(20, 10), {.on_enter = std::string("enter"),
                                                        .on_exit = std::string("exit")})}));
  EXPECT_EQ(strings(ui.take_messages()),
            std::vector<std::string>{"exit"});  // the layout moved it away
}

Element list(int rows, ScrollableProps props) {
  std::vector<Element> items;
  for (int i = 0; i < rows; ++i) items.push_back(box(100, 20));
  return scrollable(column(std::move(items)), std::move(props));
}

TEST(Scroll, WheelAndOperationsByIdAreReportedAndClamped) {
  UserInterface ui;
  ui.resize({100, 100});
  std::vector<Viewport> seen;
  ui.rebuild(list(10, {.id = "list",
                       .on_scroll = [](const Viewport& v) { return std::any(v); },
                       .width = Fill,
                       .height = Fill}));
  auto take = [&] {
    auto ms = ui.take_messages();
    return ms.empty() ? std::optional<Viewport>() : std::any_cast<Viewport>(ms.back());
  };
  EXPECT_EQ(take()->content, (Size{100, 200}));  // reported once at first layout
  ui.dispatch(event::WheelScrolled{event::WheelScrolled::Unit::Lines, {0, -1}, {50, 50}});
  EXPECT_EQ(take()->offset.y, 60);  // a line is 60 pixels
  ui.operate(op::ScrollBy{"list", {0, 1000}});
  auto v = take();
  EXPECT_EQ(v->offset.y, 100);  // clamped to the end
  EXPECT_EQ(v->relative.y, 1);
  ui.operate(op::ScrollTo{"other", std::nullopt, 0.0f});
  EXPECT_FALSE(take());  // another id: nothing moved
  ui.operate(op::ScrollTo{"list", std::nullopt, 10.0f});
  EXPECT_EQ(take()->offset.y, 10);
}

// A handler that gives no message for a report publishes nothing; the report is still taken as
// seen, and the next one that differs is handed over whole.
TEST(Scroll, AReportTheHandlerLetsPassPublishesNothing) {
  UserInterface ui;
  ui.resize({100, 100});
  auto view = [](int rows) {
    return list(
        rows,
        {.id = "list",
         .on_scroll = [](const Viewport& v) { return v.offset.y == 0 ? std::any() : std::any(v); },
         .width = Fill,
         .height = Fill});
  };
  ui.rebuild(view(10));
  EXPECT_TRUE(ui.take_messages().empty());
  ui.rebuild(view(12));  // the content alone grew
  EXPECT_TRUE(ui.take_messages().empty());
  ui.operate(op::ScrollTo{"list", std::nullopt, 10.0f});
  const auto ms = ui.take_messages();
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(std::any_cast<Viewport>(ms[0]).offset.y, 10);
  EXPECT_EQ(std::any_cast<Viewport>(ms[0]).content, (Size{100, 240}));
}

TEST(Scroll, OffsetSurvivesRebuildsByPositionAndFollowsItsId) {
  UserInterface ui;
  ui.resize({100, 100});
  auto view = [](bool extra_in_front, const char* id) {
    std::vector<Element> c;
    if (extra_in_front) c.push_back(box(10, 10));
    c.push_back(list(10, {.id = id,
                          .on_scroll = [](const Viewport& v) { return std::any(v.offset.y); },
                          .width = Fill,
                          .height = Fixed(80)}));
    return column(std::move(c));
  };
  ui.rebuild(view(false, "list"));
  ui.operate(op::ScrollTo{"list", std::nullopt, 50.0f});
  ui.take_messages();
  // Same place, same kind: kept.
  ui.rebuild(view(false, "list"));
  ui.dispatch(event::WheelScrolled{event::WheelScrolled::Unit::Pixels, {0, -1}, {50, 40}});
  EXPECT_EQ(std::any_cast<float>(ui.take_messages().back()), 51);
  // Moved to another place: kept by its id.
  ui.rebuild(view(true, "list"));
  ui.dispatch(event::WheelScrolled{event::WheelScrolled::Unit::Pixels, {0, -1}, {50, 50}});
  EXPECT_EQ(std::any_cast<float>(ui.take_messages().back()), 52);
  // A different id at the same place starts afresh.
  ui.rebuild(view(true, "fresh"));
  ui.dispatch(event::WheelScrolled{event::WheelScrolled::Unit::Pixels, {0, -1}, {50, 50}});
  EXPECT_EQ(std::any_cast<float>(ui.take_messages().back()), 1);
}

TEST(Scroll, AnchoredAtTheEndStaysAtTheEndAsContentGrows) {
  UserInterface ui;
  ui.resize({100, 100});
  auto view = [](int rows) {
    return list(rows, {.id = "log",
                       .anchor_y = Anchor::End,
                       .on_scroll = [](const Viewport& v) { return std::any(v.offset.y); },
                       .width = Fill,
                       .height = Fill});
  };
  ui.rebuild(view(10));
  EXPECT_EQ(std::any_cast<float>(ui.take_messages().back()), 100);
  ui.rebuild(view(12));
  EXPECT_EQ(std::any_cast<float>(ui.take_messages().back()), 140);
}

TEST(Scroll, ScrollbarDragMovesTheContent) {
  UserInterface ui;
  ui.resize({100, 100});
  ui.rebuild(list(10, {.id = "l",
                       .on_scroll = [](const Viewport& v) { return std::any(v.offset.y); },
                       .width = Fill,
                       .height = Fill}));
  ui.take_messages();
  // The thumb is half the rail (100 of 200): dragging it 25 px scrolls 50.
  ui.dispatch(event::PointerMoved{{95, 10}});
  EXPECT_EQ(ui.dispatch(event::PointerPressed{MouseButton::Left, {95, 10}, 1}), Status::Captured);
  ui.dispatch(event::PointerMoved{{95, 35}});
  ui.dispatch(event::PointerReleased{MouseButton::Left, {95, 35}});
  EXPECT_EQ(std::any_cast<float>(ui.take_messages().back()), 50);
}

// A focusable text input that logs what operations do to it.
struct FieldState {
  bool focused = false;
  std::string log;
};

class FieldAdapter final : public Focusable, public TextInput {
 public:
  explicit FieldAdapter(FieldState& s) : s_(s) {}
  bool is_focused() const override { return s_.focused; }
  void focus() override { s_.focused = true; }
  void unfocus() override { s_.focused = false; }
  void select_all() override { s_.log += "all;"; }
  void select_range(std::size_t a, std::size_t b) override {
    s_.log += std::to_string(a) + "-" + std::to_string(b) + ";";
  }
  void move_cursor_to(std::size_t p) override { s_.log += "at" + std::to_string(p) + ";"; }
  void move_cursor_to_end() override { s_.log += "end;"; }
  void move_cursor_to_front() override { s_.log += "front;"; }
  std::string text() const override { return "text of " + s_.log; }

 private:
  FieldState& s_;
};

class Field final : public Widget {
 public:
  explicit Field(std::string id) : id_(std::move(id)) {}
  Length width() const override { return Fixed(50); }
  Length height() const override { return Fixed(20); }
  std::any state() const override { return FieldState{}; }
  Status update(UpdateArgs& a) const override {
    auto& s = std::any_cast<FieldState&>(a.tree.state);
    if (std::holds_alternative<event::PointerPressed>(a.event)) {
      s.focused = a.cursor.is_over(a.bounds);
      if (!s.focused) return Status::Ignored;
      a.shell.publish(std::string("focus ") + id_);
      return Status::Captured;
    }
    if (std::holds_alternative<event::RedrawRequested>(a.event) && s.focused) {
      a.shell.request_input_method(
          {true, {a.bounds.x + 3, a.bounds.y, 1, 20}, InputPurpose::Normal, std::nullopt});
      a.shell.request_redraw_at(a.shell.now() + std::chrono::milliseconds(id_ == "a" ? 500 : 200));
    }
    if (auto* k = std::get_if<event::KeyPressed>(&a.event); k && s.focused) {
      a.shell.publish(id_ + " typed " + k->text);
      return Status::Captured;
    }
    return Status::Ignored;
  }
  void operate(Tree& tree, Rect, Operation& op) const override {
    FieldAdapter adapter(std::any_cast<FieldState&>(tree.state));
    op.focusable(adapter, id_);
    op.text_input(adapter, id_);
  }
  static const FieldState& of(const Tree& t) { return std::any_cast<const FieldState&>(t.state); }

 private:
  std::string id_;
};

Element fields() {
  return column({with_id("a", custom(std::make_shared<Field>("a"))),
                 with_id("b", custom(std::make_shared<Field>("b"))),
                 with_id("c", custom(std::make_shared<Field>("c")))});
}

std::string focused(const UserInterface& ui) {
  std::string out;
  for (const auto& t : ui.tree().children) out += Field::of(t).focused ? "1" : "0";
  return out;
}

TEST(Operations, FocusByIdAndCycleForwardAndBack) {
  UserInterface ui;
  ui.resize({200, 100});
  ui.rebuild(fields());
  ui.operate(op::Focus{"b"});
  EXPECT_EQ(focused(ui), "010");
  ui.operate(op::FocusNext{});
  EXPECT_EQ(focused(ui), "001");
  ui.operate(op::FocusNext{});
  EXPECT_EQ(focused(ui), "100");  // wraps round
  ui.operate(op::FocusPrevious{});
  EXPECT_EQ(focused(ui), "001");
  ui.operate(op::Unfocus{});
  EXPECT_EQ(focused(ui), "000");
  ui.operate(op::FocusPrevious{});  // nothing focused: the last
  EXPECT_EQ(focused(ui), "001");
  // Focus survives a rebuild, and keys reach the focused field.
  ui.rebuild(fields());
  ui.dispatch(event::KeyPressed{Key::of("x"), {}, "x", 'x', false});
  EXPECT_EQ(strings(ui.take_messages()), std::vector<std::string>{"c typed x"});
}

TEST(Operations, TextOperationsReachOnlyTheNamedWidget) {
  UserInterface ui;
  ui.resize({200, 100});
  ui.rebuild(fields());
  ui.operate(op::SelectAll{"a"});
  ui.operate(op::SelectRange{"b", 2, 5});
  ui.operate(op::MoveCursor{"c", op::MoveCursor::To::Position, 3});
  ui.operate(op::MoveCursor{"c", op::MoveCursor::To::End, 0});
  ui.operate(op::MoveCursor{"a", op::MoveCursor::To::Front, 0});
  EXPECT_EQ(Field::of(ui.tree().children[0]).log, "all;front;");
  EXPECT_EQ(Field::of(ui.tree().children[1]).log, "2-5;");
  EXPECT_EQ(Field::of(ui.tree().children[2]).log, "at3;end;");
  // Reading the text asks the named input only, and no input answers for an id none has.
  EXPECT_EQ(ui.text_of("b"), "text of 2-5;");
  EXPECT_EQ(ui.text_of("nowhere"), std::nullopt);
}

TEST(CustomWidgets, StateByIdInputMethodFirstWinsEarliestRedraw) {
  UserInterface ui;
  Instant now{};
  ui.set_clock([&] { return now; });
  ui.resize({200, 100});
  ui.rebuild(fields());
  ui.operate(op::Focus{"a"});
  // Reordered: the states follow their ids.
  ui.rebuild(column({with_id("c", custom(std::make_shared<Field>("c"))),
                     with_id("a", custom(std::make_shared<Field>("a")))}));
  EXPECT_EQ(focused(ui), "01");
  // Both focused: the first to ask for the input method in the frame wins.
  Tree& second = const_cast<Tree&>(ui.tree().children[0]);
  std::any_cast<FieldState&>(second.state).focused = true;
  ui.dispatch(event::RedrawRequested{now});
  ASSERT_TRUE(ui.input_method());
  EXPECT_EQ(ui.input_method()->caret.y, 0);     // the first field, at the top
  EXPECT_EQ(ui.take_redraw_at(), now + 200ms);  // the earliest of 200 and 500 ms
  // A press on the second field unfocuses the first: it saw the event too.
  click(ui, {10, 25});
  EXPECT_EQ(focused(ui), "01");
}

// A canvas whose state counts presses; it captures and publishes.
class Counter final : public CanvasProgram {
 public:
  std::any state() const override { return 0; }
  void draw(const std::any&, Painter&, const Theme&, Rect, const Cursor&) const override {}
  std::optional<CanvasAction> update(std::any& state, const Event& e, Rect b,
                                     const Cursor& c) const override {
    if (!std::holds_alternative<event::PointerPressed>(e) || !c.is_over(b)) return std::nullopt;
    int& n = std::any_cast<int&>(state);
    return CanvasAction::publish(++n);
  }
};

TEST(CustomWidgets, CanvasStatePersistsAcrossRebuilds) {
  UserInterface ui;
  ui.resize({100, 100});
  auto view = [] { return canvas(std::make_shared<Counter>()); };
  ui.rebuild(view());
  click(ui, {5, 5});
  ui.rebuild(view());
  click(ui, {5, 5});
  auto ms = ui.take_messages();
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(std::any_cast<int>(ms[1]), 2);
  // Another kind at the same place resets it.
  ui.rebuild(container(canvas(std::make_shared<Counter>())));
  ui.rebuild(view());
  click(ui, {5, 5});
  EXPECT_EQ(std::any_cast<int>(ui.take_messages().back()), 1);
}

TEST(Widgets, SwitchTogglesAndHoverOverlayShowsOnlyWhileHovered) {
  UserInterface ui;
  ui.resize({200, 100});
  ui.rebuild(row(
      {toggler({.on = true,
                .on_toggle =
                    [](bool on) { return std::any(on ? std::string("on") : std::string("off")); }}),
       hover(box(40, 20), button(box(10, 10), {.on_press = std::string("hint")}))}));
  click(ui, {5, 5});
  click(ui, {37, 3});  // the hover overlay's button, shown because the pointer is over it
  EXPECT_EQ(strings(ui.take_messages()), (std::vector<std::string>{"off", "hint"}));
}

TEST(Keys, PhysicalKeyCodesMapToTheirUsLetters) {
  const struct {
    std::uint32_t code;
    std::optional<char> latin;
  } cases[] = {{38, 'a'}, {39, 's'}, {24, 'q'}, {33, 'p'},         {52, 'z'},
               {58, 'm'}, {10, '1'}, {19, '0'}, {51, '\\'},        {59, ','},
               {61, '/'}, {49, '`'}, {65, ' '}, {9, std::nullopt}, {0, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(latin_of_key_code(c.code), c.latin);
  }
}

// A canvas that reports what it sees: the instant of each press, and every move as a point,
// or nothing when it sees no pointer.
class Tracker final : public CanvasProgram {
 public:
  void draw(const std::any&, Painter&, const Theme&, Rect, const Cursor&) const override {}
  std::optional<CanvasAction> update_at(std::any&, const Event& e, Rect b, const Cursor& c,
                                        Instant now) const override {
    if (std::holds_alternative<event::PointerPressed>(e) && c.is_over(b))
      return CanvasAction::publish(now);
    if (std::holds_alternative<event::PointerMoved>(e) && c.position)
      return CanvasAction::publish(*c.position);
    return std::nullopt;
  }
};

TEST(CustomWidgets, CanvasHoldsThePointerWhileItsPressLastsAndSeesTheClock) {
  UserInterface ui;
  Instant now{};
  now += 7s;
  ui.set_clock([&] { return now; });
  ui.resize({200, 200});
  // A canvas taller than its scrollable's 100 px viewport, under an opaque layer below it.
  ui.rebuild(stack({column({scrollable(canvas(std::make_shared<Tracker>(),
                                              {.width = Fixed(100), .height = Fixed(300)}),
                                       {.width = Fixed(100), .height = Fixed(100)}),
                            space(Fill, Fill)},
                           {.width = Fill, .height = Fill}),
                    column({space(Fill, Fixed(150)), opaque(box(200, 50))})}));
  ui.dispatch(event::PointerMoved{{150, 150}});  // outside the viewport: the canvas sees nothing
  EXPECT_TRUE(ui.take_messages().empty());
  ui.dispatch(event::PointerMoved{{10, 10}});
  ui.dispatch(event::PointerPressed{MouseButton::Left, {10, 10}, 1});
  auto ms = ui.take_messages();
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(std::any_cast<Instant>(ms[1]), now);
  // Held: the drag goes on below the viewport and over the opaque layer.
  ui.dispatch(event::PointerMoved{{20, 170}});
  ms = ui.take_messages();
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(std::any_cast<Point>(ms[0]), (Point{20, 170}));
  // Released: it lets go.
  ui.dispatch(event::PointerReleased{MouseButton::Left, {20, 170}});
  ui.dispatch(event::PointerMoved{{30, 170}});
  EXPECT_TRUE(ui.take_messages().empty());
}

}  // namespace
}  // namespace toolkit

namespace toolkit {
namespace {

// A canvas that counts the keys it is given.
class KeyCounter final : public CanvasProgram {
 public:
  std::any state() const override { return 0; }
  void draw(const std::any&, Painter&, const Theme&, Rect, const Cursor&) const override {}
  std::optional<CanvasAction> update(std::any& state, const Event& e, Rect,
                                     const Cursor&) const override {
    if (std::holds_alternative<event::KeyPressed>(e)) ++std::any_cast<int&>(state);
    return std::nullopt;
  }
};

int keys_counted(const Tree& tree) {
  return std::any_cast<int>(tree.state);
}

// Keys, frames and the hover refresh pass by the subtrees none of whose widgets acts on them,
// and still reach those that do, as the view changes under them.
TEST(Routing, AnEventPassesBySubtreesThatHearNoneOfIt) {
  testing::app();
  UserInterface ui;
  ui.resize({300, 600});
  std::vector<Element> rows;
  for (int i = 0; i < 20; ++i) rows.push_back(row({text("row"), box(20, 10)}));
  const auto view = [&](bool canvas_in_list) {
    std::vector<Element> list = rows;
    if (canvas_in_list) list.push_back(canvas(std::make_shared<KeyCounter>()));
    return column({column(std::move(list)),
                   mouse_area(box(20, 10), {.on_enter = std::string("enter")}),
                   container(container(canvas(std::make_shared<KeyCounter>()))),
                   memo(1, column({text("kept"), box(10, 10)})),
                   button(text("off"), {.on_press = std::string("off")})});
  };
  ui.rebuild(view(false));
  const Tree& root = ui.tree();
  EXPECT_EQ(root.children[0].hears, 0);                    // texts and boxes
  EXPECT_EQ(root.children[1].hears, detail::kHearsHover);  // a mouse area
  EXPECT_EQ(root.children[2].hears, detail::kHearsAll);    // a canvas, deep inside
  EXPECT_EQ(root.children[3].hears, 0);                    // a memo of texts
  EXPECT_EQ(root.children[4].hears, 0);                    // a button
  EXPECT_EQ(root.hears, detail::kHearsAll);

  ui.dispatch(event::KeyPressed{});
  EXPECT_EQ(keys_counted(root.children[2].children[0].children[0]), 1);
  // A canvas joins the list: the list hears keys from the next rebuild on.
  ui.rebuild(view(true));
  EXPECT_EQ(ui.tree().children[0].hears, detail::kHearsAll);
  ui.dispatch(event::KeyPressed{});
  EXPECT_EQ(keys_counted(ui.tree().children[0].children.back()), 1);
  EXPECT_EQ(keys_counted(ui.tree().children[2].children[0].children[0]), 2);

  // A button held down when its message goes away is let go by the next event of any kind.
  ui.rebuild(view(false));
  const Rect at = ui.layout().children[4].bounds;
  const Point on_button{at.x + 2, at.y + 2};
  ui.dispatch(event::PointerMoved{on_button});
  ui.dispatch(event::PointerPressed{MouseButton::Left, on_button, 1});
  auto& pressed =
      std::any_cast<detail::ButtonState&>(const_cast<Tree&>(ui.tree()).children[4].state);
  ASSERT_TRUE(pressed.pressed) << "the press missed the button";
  std::vector<Element> without = view(false).children;
  without[4] = button(text("off"));
  ui.rebuild(column(std::move(without)));
  EXPECT_EQ(ui.tree().children[4].hears, detail::kHearsAll);
  ui.dispatch(event::KeyPressed{});
  EXPECT_FALSE(
      std::any_cast<detail::ButtonState&>(const_cast<Tree&>(ui.tree()).children[4].state).pressed);
}

// A custom widget that only draws its children.
class Wrapper final : public QuietWidget {};

// A responsive node hears what the content it built hears, and a kept subtree what its content
// hears: both are passed by while they show texts (a quiet widget among them), and a key reaches
// a widget that acts on it as soon as a layout builds it, before any rebuild.
TEST(Routing, AResponsiveNodeHearsWhatItBuilt) {
  testing::app();
  UserInterface ui;
  ui.resize({100, 100});
  const auto texts = std::make_shared<const Element>(
      column({text("kept"), custom(std::make_shared<Wrapper>(), {box(10, 10)})}));
  ui.rebuild(column({responsive([](Size s) {
                       if (s.width > 150) return canvas(std::make_shared<KeyCounter>());
                       return text("narrow");
                     }),
                     shared(texts)}));
  EXPECT_EQ(ui.tree().children[0].hears, 0);
  EXPECT_EQ(ui.tree().children[1].hears, 0);
  ui.resize({200, 100});
  EXPECT_EQ(ui.tree().hears, detail::kHearsAll);
  ui.dispatch(event::KeyPressed{});
  EXPECT_EQ(keys_counted(ui.tree().children[0].children[0]), 1);
}

}  // namespace
}  // namespace toolkit

namespace toolkit {
namespace {

// A box that counts the times a tree node was reconciled against it.
class Reconciled final : public Widget {
 public:
  explicit Reconciled(int& count) : count_(count) {}
  Length width() const override { return Fixed(40); }
  Length height() const override { return Fixed(10); }
  void diff(Tree&) const override { ++count_; }

 private:
  int& count_;
};

// A subtree kept by the view and given again as it is: laid out, drawn and routed as its content
// in its place would be, its state kept, and reconciled again only when it is another subtree.
TEST(Shared, StandsForItsContentAndIsReconciledOnlyWhenAnother) {
  testing::app();
  int reconciled = 0;
  const auto make = [&](std::string said) {
    return std::make_shared<const Element>(
        column({custom(std::make_shared<Reconciled>(reconciled)),
                button(box(30, 10), {.on_press = std::move(said)}),
                mouse_area(box(30, 10),
                           {.on_enter = std::string("enter"), .on_exit = std::string("exit")})}));
  };
  auto kept = make("first");
  const auto view = [&](Element middle) {
    return column({box(50, 15), std::move(middle), box(50, 5)}, {.spacing = 2});
  };
  UserInterface plain;
  plain.resize({200, 200});
  plain.rebuild(view(Element(*kept)));
  UserInterface ui;
  ui.resize({200, 200});
  ui.rebuild(view(shared(kept)));
  EXPECT_EQ(width_of(shared(kept)), width_of(*kept));
  EXPECT_EQ(flatten(ui.layout().children[2], {}), flatten(plain.layout().children[2], {}));
  EXPECT_EQ(ui.layout().children[1].bounds, plain.layout().children[1].bounds);
  const int first = reconciled;

  // Its button takes a click where the content's would; its mouse area hears the pointer.
  const LayoutNode& inner = plain.layout().children[1];
  const auto middle_of = [&](std::size_t i) {
    const Rect r = inner.children[i].bounds;
    return Point{inner.bounds.x + r.x + r.width / 2, inner.bounds.y + r.y + r.height / 2};
  };
  const Point on_button = middle_of(1);
  click(ui, on_button);
  EXPECT_EQ(strings(ui.take_messages()), std::vector<std::string>{"first"});
  ui.dispatch(event::PointerMoved{middle_of(2)});
  EXPECT_EQ(strings(ui.take_messages()), std::vector<std::string>{"enter"});

  // Given again, it is not reconciled again, and the hovered area stays hovered.
  ui.rebuild(view(shared(kept)));
  ui.rebuild(view(shared(kept)));
  EXPECT_EQ(reconciled, first);
  EXPECT_TRUE(ui.take_messages().empty());
  // Another subtree is reconciled, by position: the area's state is kept, and the new button's
  // message is the one sent.
  kept = make("second");
  ui.rebuild(view(shared(kept)));
  EXPECT_EQ(reconciled, first + 1);
  EXPECT_TRUE(ui.take_messages().empty());
  click(ui, on_button);
  EXPECT_EQ(strings(ui.take_messages()), (std::vector<std::string>{"exit", "second"}));
}

}  // namespace
}  // namespace toolkit
