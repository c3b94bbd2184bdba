/*
 * Builds elements with the kit's functions and checks them in three ways: by walking the element
 * tree, by laying it out in a window and reading rectangles, and by sending pointer events and
 * taking the messages that come back. The fixture holds one UserInterface, which a test rebuilds
 * as often as it needs. Parts are found by paths of child indices, so a wrapper added inside an
 * element shifts the paths used here. Rows mirrored for Urdu hold their children in reverse, which
 * is why several indices depend on rtl.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include <vorlan_core/script.hpp>

#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/icons.hpp"
#include "interface/kit/panel.hpp"
#include "interface/kit/tags.hpp"
#include "interface/theme/theme.hpp"
#include "interface/ui.hpp"
#include "ui_support.hpp"

namespace toolkit {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of Rect.
// A failed comparison then prints the four numbers instead of the bytes of the object.
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
}  // namespace toolkit

namespace vorlan::kit {
namespace {

using toolkit::LayoutNode;
using toolkit::Rect;

// The members are public because the tests write &Kit::lay, which a derived class could not name
// if lay were protected. GoogleTest makes a new fixture for each test, so no tree or message
// carries over from one test to the next, but every lay() within a test shares ui_.
class Kit : public ::testing::Test {
 public:
  void SetUp() override { test::qt_app(); }
  // Lays the element out as the root of a window of the given size.
  const LayoutNode& lay(Element e, toolkit::Size size = {600, 400}) {
    ui_.resize(size);
    ui_.rebuild(std::move(e));
    // The reference comes from ui_, whose tree the next lay() replaces. Take the rects that are
    // needed before laying out again; at() returns them by value.
    return ui_.layout();
  }
  toolkit::UserInterface ui_{test::text_defaults()};
};

// The path gives a child index for each level below the root: {0, 0, 0, 2} is the third child of
// the first child of the first child of the root's first child.
Rect at(const LayoutNode& root, std::initializer_list<int> path) {
  return test::rect_at(root, path);
}

// A button laid out alone in a row: its rect, and its parts (button > container > row > parts).
struct Laid {
  Rect button;
  std::vector<Rect> parts;
};

// The element must nest as button > container > row, since the children are indexed without a
// check. The button stands in a row so that it keeps its own width: an empty one measures 24 in a
// window of 600.
Laid lay_button(Kit& kit, const LayoutNode& (Kit::*lay)(Element, toolkit::Size), Element e) {
  const LayoutNode& root = (kit.*lay)(toolkit::row({std::move(e)}), {600, 200});
  Laid out{at(root, {0}), {}};
  const LayoutNode& row = root.children[0].children[0].children[0];
  for (std::size_t i = 0; i < row.children.size(); ++i)
    out.parts.push_back(at(root, {0, 0, 0, int(i)}));
  return out;
}

// The tests look at the icon's place and width, not at its shape.
const toolkit::SvgSource& some_icon() {
  return icons::cross();
}

// Text size is read from metrics() without a layout, height from the laid out button, so the two
// sources are checked against one table.
TEST_F(Kit, ButtonMetricsByForm) {
  struct Case {
    BtnSize size;
    bool wide;
    float height;
    float text;
  };
  const Case cases[] = {{BtnSize::Regular, false, 32, 13},
                        {BtnSize::Small, false, 28, 12},
                        {BtnSize::Small, true, 36, 13},  // wide overrides the size
                        {BtnSize::Regular, true, 36, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.size) << " wide " << c.wide);
    Btn b = btn(false, BtnKind::Secondary, "Save");
    b.size = c.size;
    b.wide = c.wide;
    EXPECT_EQ(metrics(b).text, c.text);
    // The column fills the 600 pixels that lay() gives by default, so a wide button has a known
    // width to reach. The width of the others follows their label and is not checked.
    const LayoutNode& root = lay(toolkit::column({b.view()}, {.width = toolkit::Fill}));
    const Rect r = at(root, {0});
    EXPECT_EQ(r.height, c.height);
    if (c.wide) {
      EXPECT_EQ(r.width, 600);
    }
  }
}

TEST_F(Kit, ButtonPartsReadHintLabelIconUnderUrdu) {
  for (bool rtl : {false, true}) {
    SCOPED_TRACE(rtl);
    Btn b = btn(rtl, BtnKind::Primary, rtl ? "محفوظ کریں" : "Save").with_key("Ctrl S");
    b.icon = some_icon();
    const Laid laid = lay_button(*this, &Kit::lay, b.view());
    // An assertion that ends the test, because the lines below index three parts.
    ASSERT_EQ(laid.parts.size(), 3u);
    // Left to right: icon, label, hint in English; hint, label, icon in Urdu.
    EXPECT_LT(laid.parts[0].x, laid.parts[1].x);
    EXPECT_LT(laid.parts[1].x, laid.parts[2].x);
    const Rect icon = rtl ? laid.parts[2] : laid.parts[0];
    // The width of 16 also proves that the index picked the icon and not the hint at the other
    // end. Half a pixel is allowed below: an icon 16 high in a button 32 high starts 8 down, and
    // both centres are at 16.
    EXPECT_EQ(icon.width, 16);
    // Centred in the fixed height.
    EXPECT_NEAR(icon.y + icon.height / 2, laid.button.y + laid.button.height / 2, 0.5f);
    EXPECT_EQ(laid.button.height, 32);
  }
}

TEST_F(Kit, ButtonLabelsByScriptAndHintColours) {
  const theme::Palette& c = theme::p();
  // Follows button > container > row > first part, so it finds the label only where no icon or
  // hint comes before it. The result refers into the element passed in, which must outlive it.
  const auto label_of = [](const Element& button) -> const Element& {
    return button.children[0].children[0].children[0];
  };
  // Two scripts in one label make two spans: the Latin words with the space between them, then the
  // Urdu word.
  const Element mixed = btn(false, BtnKind::Ghost, "Export PDF برآمد").view();
  EXPECT_EQ(ui::text_data(label_of(mixed)).spans.size(), 2u);
  EXPECT_EQ(ui::text_data(label_of(mixed)).spans[0].color, c.text_secondary);
  const Element urdu = btn(true, BtnKind::Ghost, "برآمد").view();
  // A right-to-left label sits in a nudge and keeps its Arabic face.
  const Element& nudged = label_of(urdu).children[0];
  EXPECT_EQ(ui::text_data(nudged).props.font.family, ui::kArabicFamily);
  // The colour is left unset on this text, while the spans of the mixed label carry theirs.
  EXPECT_FALSE(ui::text_data(nudged).props.color);
  const Element digits = btn(false, BtnKind::Ghost, "12").view();
  EXPECT_EQ(ui::text_data(label_of(digits)).props.font.weight, toolkit::Weight::Medium);

  // With an empty label the hint becomes the first part, so the same path reaches it. The colour
  // is returned by value, as the button ends with the call.
  const auto hint_colour = [](BtnKind kind) {
    const Element b = btn(false, kind, "").with_key("Esc").view();
    return *ui::text_data(b.children[0].children[0].children[0]).props.color;
  };
  EXPECT_EQ(hint_colour(BtnKind::Primary), theme::on_accent_text(c));
  EXPECT_EQ(hint_colour(BtnKind::Link), c.text_tertiary);
  // Nothing to show keeps the height and padding.
  const Laid empty = lay_button(*this, &Kit::lay, btn(false, BtnKind::Ghost, "").view());
  EXPECT_EQ(empty.button.height, 32);
  EXPECT_EQ(empty.button.width, 24);
  // Without a message the button is disabled.
  EXPECT_FALSE(
      std::get<toolkit::ButtonProps>(btn(false, BtnKind::Primary, "x").view().props).on_press);
  EXPECT_TRUE(
      std::get<toolkit::ButtonProps>(btn(false, BtnKind::Primary, "x").with_press(1).view().props)
          .on_press);
}

TEST_F(Kit, RowsAreTallerAndMirroredUnderUrdu) {
  for (bool rtl : {false, true}) {
    SCOPED_TRACE(rtl);
    // Both rows stretch over the 600 pixels of the column, which fixes where their far ends are.
    const LayoutNode& root =
        lay(toolkit::column({link_setting(rtl, rtl ? "کی بورڈ" : "Keyboard", std::nullopt, 1),
                             setting(rtl, rtl ? "زبان" : "Language",
                                     toolkit::space(toolkit::Fixed(30), toolkit::Fixed(10)))},
                            {.width = toolkit::Fill}));
    EXPECT_EQ(at(root, {0}).height, rtl ? 44 : 40);
    EXPECT_EQ(at(root, {1}).height, rtl ? 44 : 40);
    // link row: button > container > row > [label, space, chevron] (reversed in Urdu).
    const Rect chevron = at(root, {0, 0, 0, rtl ? 0 : 2});
    const Rect name = at(root, {0, 0, 0, rtl ? 2 : 0});
    // The width of 14 shows that the index found the chevron; the comparison of x after it then
    // holds for Urdu and fails for English, which is just what rtl says.
    EXPECT_EQ(chevron.width, 14);
    EXPECT_EQ(chevron.x < name.x, rtl);
    // setting row: container > row > [name, box > control] (reversed in Urdu).
    const Rect control = at(root, {1, 0, rtl ? 0 : 1, 0});
    // The control is 30 wide, so at the end of an English row it starts at 600 - 30 = 570, and in
    // Urdu at the left edge.
    EXPECT_EQ(control.x, rtl ? 0 : 570);
  }
}

TEST_F(Kit, ChipsAreCutAt96By26) {
  // The long name runs into the limit of 96, while the short one must stay below it, so 96 is a
  // maximum and not a fixed width.
  const LayoutNode& root = lay(
      toolkit::row({chip("A VERY LONG CHARACTER NAME INDEED", true, 1), chip("ALI", false, 2)}));
  const Rect inner = at(root, {0, 0});
  EXPECT_EQ(inner.width, 96);
  EXPECT_EQ(inner.height, 26);
  EXPECT_LT(at(root, {1, 0}).width, 96);
}

TEST_F(Kit, PopoversStandAtTheirSide) {
  const Element card = toolkit::space(toolkit::Fixed(100), toolkit::Fixed(50));
  struct Case {
    bool rtl, start;
    float offset, top;
    float x;
  };
  // The card is 100 wide in a window of 600. An offset of 12 from the reading start gives x = 12
  // in English and 600 - 12 - 100 = 488 in Urdu. At the end side the offset of 300 has no effect
  // and the margin is 12, so the two results change places.
  const Case cases[] = {
      {false, true, 12, 52, 12},     // reading start in English: the left
      {true, true, 12, 52, 488},     // in Urdu: the right
      {false, false, 300, 16, 488},  // the end side ignores the offset
      {true, false, 300, 16, 12},   {false, true, 301, 52, 301},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rtl << c.start << " " << c.offset);
    const LayoutNode& root = lay(popover(c.rtl, c.start, card, c.offset, c.top));
    const Rect r = at(root, {0});
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.top);
  }
}

TEST_F(Kit, SheetCardIsCentredAndTheBackdropCloses) {
  const LayoutNode& root =
      lay(sheet(toolkit::space(toolkit::Fixed(200), toolkit::Fixed(80)), 60, 500, std::any(9)));
  const Rect card = at(root, {1, 0});
  // Centred: (600 - 200) / 2 = 200. The top is the 60 passed to sheet().
  EXPECT_EQ(card.x, 200);
  EXPECT_EQ(card.y, 60);
  // A press on the card stays there; one outside closes.
  for (toolkit::Point p : {toolkit::Point{300, 100}, toolkit::Point{20, 300}}) {
    // A whole click is a move, a press and a release at one point. The card covers 200 to 400
    // across and 60 to 140 down, so (300, 100) hits it and (20, 300) misses it.
    ui_.dispatch(toolkit::event::PointerMoved{p});
    ui_.dispatch(toolkit::event::PointerPressed{toolkit::MouseButton::Left, p});
    ui_.dispatch(toolkit::event::PointerReleased{toolkit::MouseButton::Left, p});
  }
  const auto sent = ui_.take_messages();
  // Two clicks give one message: if the card let its click through to the backdrop, there would be
  // two.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(std::any_cast<int>(sent[0]), 9);
}

TEST_F(Kit, PanelHeadAndScrollHeight) {
  Panel p = Panel::make(false);
  EXPECT_EQ(p.width, 380);
  p.footer = toolkit::space();
  // With only a footer the sum is 600 - 36 - 32 - 41 = 491; the 2 * 16 + 41 is what the footer
  // takes.
  EXPECT_EQ(scroll_height(p, 600), 600 - 36 - 2 * 16 - 41);
  p.title = "T";
  p.fixed.resize(3);
  // The title takes 32 + 16 and each fixed element 16 + 36, whatever it holds: 800 - 36 - 48 - 156
  // - 73 = 487.
  EXPECT_EQ(scroll_height(p, 800), 800 - 36 - (32 + 16) - 3 * (16 + 36) - (2 * 16 + 41));
  // The same parts in a height of 100 would leave less than nothing, so the least height of 120
  // applies.
  EXPECT_EQ(scroll_height(p, 100), 120);
  // A back button alone makes no head.
  Element bare = Panel::make(false)
                     .with_back(1, "Back")
                     .push(toolkit::space(toolkit::Fixed(10), toolkit::Fixed(10)))
                     .card();
  EXPECT_EQ(bare.children[0].children.size(), 1u);
  // Urdu: the back chevron at the right end, the meta at the left.
  for (bool rtl : {false, true}) {
    SCOPED_TRACE(rtl);
    const LayoutNode& root =
        lay(toolkit::row({Panel::make(rtl)
                              .with_title(rtl ? "ترتیبات" : "Settings")
                              .with_back(1, "Back")
                              .with_meta(toolkit::space(toolkit::Fixed(20), toolkit::Fixed(20)))
                              .card()}));
    const Rect card = at(root, {0});
    EXPECT_EQ(card.width, 380);
    // The head has four children in either direction; the first and the last stand 18 pixels
    // inside the card's edges.
    const Rect first = at(root, {0, 0, 0, 0}), last = at(root, {0, 0, 0, 3});
    EXPECT_EQ(first.x, card.x + 18);
    EXPECT_EQ(last.right(), card.right() - 18);
    EXPECT_EQ(rtl ? first.width : last.width, 20);  // the meta element
  }
}

TEST_F(Kit, TabsShareTheWidthAndMirror) {
  const std::pair<std::uint8_t, std::string_view> options[] = {
      {0, "One"}, {1, "Two"}, {2, "Three"}};
  for (bool rtl : {false, true}) {
    const LayoutNode& root = lay(
        toolkit::column({tabs(rtl, options, 1, [](std::uint8_t v) { return std::any(int(v)); })},
                        {.width = toolkit::Fill}));
    const Rect a = at(root, {0, 0, 0}), b = at(root, {0, 0, 1});
    EXPECT_EQ(a.height, 28);
    EXPECT_NEAR(a.width, b.width, 1);
    // The first option stands at the reading start.
    const LayoutNode& row = root.children[0].children[0];
    // Four pixels inside the leftmost tab, whichever option that is.
    ui_.dispatch(toolkit::event::PointerMoved{{a.x + 4, a.y + 4}});
    ui_.dispatch(toolkit::event::PointerPressed{toolkit::MouseButton::Left, {a.x + 4, a.y + 4}});
    ui_.dispatch(toolkit::event::PointerReleased{toolkit::MouseButton::Left, {a.x + 4, a.y + 4}});
    // Taking the messages also empties the queue; the second pass counts on that when it expects
    // one message.
    const auto sent = ui_.take_messages();
    ASSERT_EQ(sent.size(), 1u);
    // The leftmost tab is option 0 in English, and in the reversed row option 2, the last of
    // three.
    EXPECT_EQ(std::any_cast<int>(sent[0]), rtl ? 2 : 0);
    EXPECT_EQ(row.children.size(), 3u);
  }
}

TEST_F(Kit, SmallControls) {
  // Portions are thousandths. 0.001 would make 1 and is raised to 20, while zero and below stay at
  // 0 and anything over the whole stops at 1000.
  EXPECT_EQ(meter_portion(0.001f), 20);
  EXPECT_EQ(meter_portion(1.7f), 1000);
  EXPECT_EQ(meter_portion(-1), 0);
  // A NaN fails every ordered comparison, so it needs an answer of its own: nothing filled.
  EXPECT_EQ(meter_portion(std::nanf("")), 0);
  EXPECT_EQ(meter_portion(0.5f), 500);
  // A full meter has no remainder; an empty one is all remainder.
  EXPECT_EQ(meter(false, theme::Fill::Accent, 1, 4).children[0].children.size(), 1u);
  // A quarter makes 250 thousandths. Under right-to-left the remainder comes first and the filled
  // part is child 1.
  const Element half = meter(true, theme::Fill::Accent, 0.25f, 4);
  ASSERT_EQ(half.children[0].children.size(), 2u);
  EXPECT_EQ(toolkit::width_of(half.children[0].children[1]),
            toolkit::FillPortion(250));  // grows from the right

  EXPECT_EQ(group(false, "G", {toolkit::space()}).children[1].children[0].children.size(), 1u);
  EXPECT_EQ(group(false, "G", {toolkit::space(), toolkit::space(), toolkit::space()})
                .children[1]
                .children[0]
                .children.size(),
            5u);  // n rows, n − 1 separators

  // Trailing ellipses are dropped, however many there are. A text of nothing else becomes empty
  // but still has a span to read.
  const auto tip_text = [](std::string_view t) {
    const Element e =
        tip_at(false, toolkit::space(), t, std::nullopt, toolkit::TooltipPosition::Top);
    return ui::text_data(e.children[1].children[0].children[0]).spans[0].text;
  };
  EXPECT_EQ(tip_text("Open…"), "Open");
  EXPECT_EQ(tip_text("Open……"), "Open");
  EXPECT_EQ(tip_text("……"), "");
  // The key is passed as S alone, and the tip shows it as Ctrl S in a cap beside the text.
  const Element keyed = tip_at(true, toolkit::space(), "Save", "S", toolkit::TooltipPosition::Top);
  EXPECT_EQ(keyed.children[1].children[0].children.size(), 2u);
  EXPECT_EQ(ui::text_data(keyed.children[1].children[0].children[0].children[0]).spans[0].text,
            "Ctrl S");  // reversed under Urdu: the key cap first
}

TEST_F(Kit, ClockAndDates) {
  EXPECT_EQ(clock(false, 59), "0:59");
  EXPECT_EQ(clock(false, 61), "1:01");
  // Minutes are not carried over into hours: 3600 seconds read 60:00.
  EXPECT_EQ(clock(false, 3600), "60:00");
  EXPECT_EQ(clock(true, 61), "۱:۰۱");

  // Today is passed in as a day number, so the results do not depend on the date of the run. The
  // dereference needs a date that day_number can read.
  const std::int64_t day_2024 = *vorlan_core::script::day_number("2024-06-15");
  struct Case {
    bool urdu;
    std::string_view date;
    std::string want;
  };
  // The year is shown only where it differs from that of today, 2024. A month of 13 is held at 12
  // while a day of 40 stays, a part without a number counts as 1, a plus sign is accepted, and
  // text after the third part is ignored. With fewer than three parts the text comes back
  // unchanged.
  const Case cases[] = {
      {false, "2024-3-7", "7 Mar"},
      {false, "2023-03-07", "7 Mar 2023"},
      {true, "2023-3-7", "۷ مارچ ۲۰۲۳"},
      {false, "2024-13-40", "40 Dec"},
      {false, "2024-x-", "1 Jan"},
      {false, "2024-+2-+5-extra", "5 Feb"},
      {false, "2024-3", "2024-3"},
      // The whole year is compared, not a prefix of it.
      {false, "20-3-7", "7 Mar 20"},
      {false, "2-3-7", "7 Mar 2"},
      {false, "20245-3-7", "7 Mar 20245"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(date_on(c.urdu, c.date, day_2024), c.want);
  }
  const auto back = [&](std::int64_t days) {
    return vorlan_core::script::day_string(day_2024 - days);
  };
  EXPECT_EQ(day_on(false, back(0), day_2024), "Today");
  EXPECT_EQ(day_on(true, back(1), day_2024), "کل");
  EXPECT_EQ(day_on(false, back(6), day_2024), "6 days ago");
  EXPECT_EQ(day_on(true, back(2), day_2024), "۲ دن پہلے");
  // From seven days back, and for days still to come, the wording is that of date_on; a text that
  // is no date is returned as it is.
  EXPECT_EQ(day_on(false, back(7), day_2024), date_on(false, back(7), day_2024));
  EXPECT_EQ(day_on(false, back(-1), day_2024), date_on(false, back(-1), day_2024));
  EXPECT_EQ(day_on(false, "not a date", day_2024), "not a date");
}

TEST_F(Kit, ColourTray) {
  // The two messages carry different types, a pair for a choice and an int for a hover, so
  // any_cast can tell them apart below.
  const tags::TrayMessages messages{[](std::uint8_t tag, std::uint64_t scene) {
                                      return std::any(std::pair{int(tag), scene});
                                    },
                                    [](std::uint8_t tag) { return std::any(int(tag)); }};
  // The label is the last of eight children in English and the first in Urdu.
  const auto label_of = [](const Element& tray, bool urdu) -> const toolkit::TextData& {
    return ui::text_data(tray.children[urdu ? 0 : 7]);
  };
  const theme::Palette& c = theme::p();
  // No tag: the ring is chosen and named until a dot is hovered.
  const Element none = tags::tray(false, tags::kNoTag, tags::kNoHover, 3, messages);
  EXPECT_EQ(label_of(none, false).spans[0].text, "No colour");
  EXPECT_EQ(label_of(none, false).props.color, c.text_tertiary);
  const Element hovered = tags::tray(false, 0, 2, 3, messages);
  EXPECT_EQ(label_of(hovered, false).spans[0].text, "Green");
  EXPECT_EQ(label_of(hovered, false).props.color, c.text);
  const Element urdu = tags::tray(true, 0, tags::kNoHover, 3, messages);
  EXPECT_EQ(label_of(urdu, true).spans[0].text, std::string(ui::kThinSpace) + "گلابی");
  // Pressing the ring removes the tag of this scene.
  const LayoutNode& root = lay(tags::tray(false, 1, tags::kNoHover, 42, messages));
  EXPECT_EQ(root.bounds.height, 32);
  const Rect ring = at(root, {5});
  EXPECT_EQ(ring.width, 24);
  const toolkit::Point p = ring.center();
  ui_.dispatch(toolkit::event::PointerMoved{p});
  ui_.dispatch(toolkit::event::PointerPressed{toolkit::MouseButton::Left, p});
  ui_.dispatch(toolkit::event::PointerReleased{toolkit::MouseButton::Left, p});
  bool removed = false;
  // The pointer's move may send hover messages too; they are ints, so the cast gives null and the
  // loop passes over them. Tag 5 in the pair stands for no colour, and 42 is the scene given to
  // tray().
  for (const std::any& m : ui_.take_messages())
    if (auto* v = std::any_cast<std::pair<int, std::uint64_t>>(&m))
      removed = *v == std::pair<int, std::uint64_t>{5, 42};
  EXPECT_TRUE(removed);
  // A stripe takes 4 pixels with or without a colour.
  EXPECT_EQ(toolkit::width_of(tags::stripe(5, 20)), toolkit::Fixed(4));
  EXPECT_EQ(toolkit::width_of(tags::stripe(2, 20)), toolkit::Fixed(4));
}

}  // namespace
}  // namespace vorlan::kit
