// The draw report of texts and the check over it.
#include <toolkit/element.hpp>
#include <toolkit/layout_check.hpp>
#include <toolkit/operation.hpp>
#include <toolkit/ui.hpp>

#include <gtest/gtest.h>

#include <algorithm>

#include "support.hpp"

namespace toolkit {
namespace {

std::vector<LayoutFault> faults_of(Element root, Size size = {200, 100},
                                   LayoutCheckOptions options = {}) {
  testing::app();
  UserInterface ui({"Figtree", 14});
  ui.resize(size);
  ui.report_draws(true);
  ui.rebuild(std::move(root));
  ui.render(Theme::light());
  return check_layout(ui.draw_report(), options);
}

bool has(const std::vector<LayoutFault>& faults, LayoutFaultKind kind) {
  return std::any_of(faults.begin(), faults.end(),
                     [&](const LayoutFault& f) { return f.kind == kind; });
}

std::string all(const std::vector<LayoutFault>& faults) {
  std::string out;
  for (const auto& f : faults) out += describe(f) + "\n";
  return out;
}

ContainerStyleFn filled(Color c) {
  return [c](const Theme&) { return ContainerStyle{{}, Background{c}, {}, {}}; };
}

TEST(LayoutCheck, ReportsEachTextsBoxInkAndClip) {
  testing::app();
  UserInterface ui({"Figtree", 14});
  ui.resize({200, 100});
  ui.report_draws(true);
  ui.rebuild(container(text("Hello"), {.padding = Padding(10, 20)}));
  ui.render(Theme::light());
  ASSERT_EQ(ui.draw_report().texts.size(), 1u);
  const TextReport& t = ui.draw_report().texts[0];
  EXPECT_EQ(t.text, "Hello");
  EXPECT_FLOAT_EQ(t.box.x, 20);
  EXPECT_FLOAT_EQ(t.box.y, 10);
  // The ink lies inside the box and is narrower than it is tall, line for line.
  EXPECT_GE(t.ink.x, t.box.x - 0.5f);
  EXPECT_LE(t.ink.right(), t.box.right() + 0.5f);
  EXPECT_GT(t.ink.y, t.box.y);  // cap height sits below the line's top
  EXPECT_EQ(t.glyphs.size(), 5u);
  EXPECT_FALSE(t.cut);
  EXPECT_FALSE(t.ellipsis);
  EXPECT_EQ(t.missing_glyphs, 0u);
}

TEST(LayoutCheck, WellLaidOutTextsPass) {
  const auto faults =
      faults_of(column({text("One line"), text("Another line"),
                        text("A long paragraph that wraps onto more lines", {.width = Fixed(120)})},
                       {.spacing = 4}),
                {200, 200});
  EXPECT_TRUE(faults.empty()) << all(faults);
}

TEST(LayoutCheck, TextWiderThanItsBoxIsOutsideIt) {
  const auto faults =
      faults_of(text("A sentence far too wide", {.wrapping = Wrapping::None, .width = Fixed(40)}));
  EXPECT_TRUE(has(faults, LayoutFaultKind::OutsideBox)) << all(faults);
}

TEST(LayoutCheck, ClippedTextNeedsAnEllipsis) {
  auto clipped = [](std::string s) {
    return container(text(std::move(s), {.wrapping = Wrapping::None}),
                     {.width = Fixed(40), .clip = true});
  };
  EXPECT_TRUE(
      has(faults_of(clipped("A sentence far too wide")), LayoutFaultKind::CutWithoutEllipsis));
  // Past the window's edge is cut too.
  EXPECT_TRUE(has(faults_of(row({space(Fixed(170)), text("Off the edge")}), {200, 100}),
                  LayoutFaultKind::CutWithoutEllipsis));
}

// A "…" marks a cut only where it shows: a label that ends in its own "…" and
// is cut before it reads as a word cut short. One that a fitting put at the
// end of what fits may overhang the box by part of its dots.
TEST(LayoutCheck, AnEllipsisMarksACutOnlyWhereItShows) {
  const auto clipped = [](std::string s, float width) {
    return container(text(std::move(s), {.wrapping = Wrapping::None}),
                     {.width = Fixed(width), .clip = true});
  };
  const auto own = faults_of(clipped("Open script…", 40));
  EXPECT_TRUE(has(own, LayoutFaultKind::CutWithoutEllipsis)) << all(own);
  EXPECT_TRUE(
      has(faults_of(clipped("یہ اسکرپٹ کھولیں…", 40)), LayoutFaultKind::CutWithoutEllipsis));

  // The ink of "Open scr…" whole, then a clip that takes a pixel or two off its dots.
  testing::app();
  UserInterface ui({"Figtree", 14});
  ui.resize({200, 100});
  ui.report_draws(true);
  ui.rebuild(clipped("Open scr…", 150));
  ui.render(Theme::light());
  const TextReport whole = ui.draw_report().texts.at(0);
  ASSERT_TRUE(whole.ellipsis);
  ASSERT_GT(whole.ellipsis_ink.width, 4);
  EXPECT_GE(whole.ellipsis_ink.x, whole.glyphs.front().right() - 1) << "the dots stand last";
  const float width = whole.ellipsis_ink.right() - whole.box.x - 2;
  const auto fitted = faults_of(clipped("Open scr…", width));
  EXPECT_FALSE(has(fitted, LayoutFaultKind::CutWithoutEllipsis)) << all(fitted);
  // Cut in half, the dots read as a stop or two: no "…" shows.
  const float half = whole.ellipsis_ink.x + whole.ellipsis_ink.width / 2 - whole.box.x;
  EXPECT_TRUE(has(faults_of(clipped("Open scr…", half)), LayoutFaultKind::CutWithoutEllipsis));
  // Cut into the letters before it, the dots are gone with them.
  EXPECT_TRUE(has(faults_of(clipped("Open scr…", whole.ellipsis_ink.x - whole.box.x - 3)),
                  LayoutFaultKind::CutWithoutEllipsis));
}

// A widget that draws its own text: a line clipped to the widget, noted for the check.
class Inscribed : public Widget {
 public:
  Inscribed(std::string text, float width, bool scrolls)
      : text_(std::move(text)), width_(width), scrolls_(scrolls) {}
  Length width() const override { return Fixed(width_); }
  Length height() const override { return Fixed(24); }
  LayoutNode layout(LayoutArgs&) const override { return {{0, 0, width_, 24}, {}, {}}; }
  void draw(DrawArgs& args) const override {
    const auto p = Paragraph::shape({{Span{text_}}, Font{"Figtree"}, 14, 1.3f, Wrapping::None}, "");
    const Rect at{args.bounds.x, args.bounds.y, p->size().width, p->size().height};
    args.painter.push_clip(args.bounds);
    args.painter.draw_text(*p, at, TextAlign::Left, Color::kBlack);
    args.painter.pop_clip();
    if (args.report_text) args.report_text(*p, args.bounds, at, TextAlign::Left, scrolls_);
  }

 private:
  std::string text_;
  float width_;
  bool scrolls_;
};

TEST(LayoutCheck, TextAWidgetDrawsItselfIsCheckedInItsBox) {
  const auto widget = [](std::string s, float width, bool scrolls = false) {
    return custom(std::make_shared<Inscribed>(std::move(s), width, scrolls));
  };
  const auto fits = faults_of(widget("Search", 120));
  EXPECT_TRUE(fits.empty()) << all(fits);
  const auto cut = faults_of(widget("Paste your key here", 60));
  EXPECT_TRUE(has(cut, LayoutFaultKind::CutWithoutEllipsis)) << all(cut);
  EXPECT_FALSE(has(cut, LayoutFaultKind::OutsideBox)) << "what the clip hides is not spilt";
  // Text being edited scrolls in its box: what lies past it is out of sight.
  const auto editing = faults_of(widget("Paste your key here", 60, true));
  EXPECT_TRUE(editing.empty()) << all(editing);
  // Without a report, the widget is told nothing.
  testing::app();
  UserInterface ui({"Figtree", 14});
  ui.resize({200, 100});
  ui.rebuild(widget("Search", 120));
  ui.render(Theme::light());
  EXPECT_TRUE(ui.draw_report().texts.empty());
}

// An opaque box drawn after a text hides what it covers, unless it stands in a
// layer over the screen, the text scrolls under it, or it is the text's own
// background with the text drawn again over it.
TEST(LayoutCheck, AnOpaqueBoxOverAnEarlierTextCoversIt) {
  const auto pill = [](Element content) {
    return container(std::move(content),
                     {.padding = Padding(2, 4), .style = filled(Color::kWhite)});
  };
  const auto over = [&](Element top) {
    return stack(
        {text("Place and time"), container(std::move(top), {.width = Fill, .align_x = Align::End})},
        {.width = Fixed(100)});
  };
  const auto covered = faults_of(over(pill(text("Act"))));
  EXPECT_TRUE(has(covered, LayoutFaultKind::Covered)) << all(covered);
  EXPECT_NE(all(covered).find("holding \"Act\""), std::string::npos) << all(covered);
  // Beside the text, it covers nothing.
  const auto beside = faults_of(row({text("Place and time"), pill(text("Act"))}, {.spacing = 8}));
  EXPECT_TRUE(beside.empty()) << all(beside);
  // A layer over the screen (a popover) may stand over anything.
  const auto popover = faults_of(over(opaque(pill(text("Act")))));
  EXPECT_FALSE(has(popover, LayoutFaultKind::Covered)) << all(popover);
  // What a layer draws over its own texts is checked like any screen.
  const auto within = faults_of(opaque(over(pill(text("Act")))));
  EXPECT_TRUE(has(within, LayoutFaultKind::Covered)) << all(within);
  // The row drawn again over its own hover background.
  const auto hovered = faults_of(
      stack({text("Place and time"),
             container(text("Place and time"), {.width = Fill, .style = filled(Color::kWhite)})}));
  EXPECT_FALSE(has(hovered, LayoutFaultKind::Covered)) << all(hovered);
  // A translucent layer or a fade hides nothing.
  const auto glass = faults_of(over(container(text("Act"), {.style = filled({1, 1, 1, 0.5f})})));
  EXPECT_FALSE(has(glass, LayoutFaultKind::Covered)) << all(glass);

  // Lines scrolled under a bar that stays over the view; but a box inside the
  // view covers the lines beside it.
  std::vector<Element> lines;
  for (int i = 0; i < 12; ++i) lines.push_back(text("Line " + std::to_string(i)));
  const auto under_bar = faults_of(
      stack({scrollable(column(std::move(lines)), {.height = Fixed(80)}),
             container(space(Fill, Fixed(16)), {.width = Fill, .style = filled(Color::kWhite)})}),
      {200, 100});
  EXPECT_FALSE(has(under_bar, LayoutFaultKind::Covered)) << all(under_bar);
  const auto in_view = faults_of(scrollable(
      column({stack({text("Line 0"), pill(text("Act"))}), text("Line 1")}), {.height = Fixed(80)}));
  EXPECT_TRUE(has(in_view, LayoutFaultKind::Covered)) << all(in_view);
}

TEST(LayoutCheck, AFadeOverTheCutEndMarksTheCut) {
  const Gradient fade{0, {GradientStop{0, {1, 1, 1, 0}}, GradientStop{1, Color::kWhite}}};
  const auto line = [&](Align side) {
    return stack(
        {container(text("A sentence far too wide", {.wrapping = Wrapping::None, .width = Fill}),
                   {.width = Fixed(60), .clip = true}),
         container(container(space(Fixed(16), Fixed(16)),
                             {.style =
                                  [fade](const Theme&) {
                                    return ContainerStyle{{}, Background{fade}, {}, {}};
                                  }}),
                   {.width = Fixed(60), .align_x = side})});
  };
  const auto at_end = faults_of(line(Align::End));
  EXPECT_TRUE(at_end.empty()) << all(at_end);
  // A fade at the other end marks nothing.
  EXPECT_TRUE(has(faults_of(line(Align::Start)), LayoutFaultKind::CutWithoutEllipsis));
  // Over a text that fits, a fade hides letters that are there.
  const auto whole = faults_of(
      stack({container(text("Fits", {.wrapping = Wrapping::None}), {.width = Fixed(60)}),
             container(container(space(Fixed(16), Fixed(16)),
                                 {.style =
                                      [fade](const Theme&) {
                                        return ContainerStyle{{}, Background{fade}, {}, {}};
                                      }}),
                       {.width = Fixed(20), .align_x = Align::End})}));
  EXPECT_TRUE(has(whole, LayoutFaultKind::FadedWhole)) << all(whole);
}

// Letters whose ink reaches past their advance (the hook of "J", a final heh)
// at a line's start or end: the text's box takes the ink in, so a clip flush
// with it cuts nothing, on one line or wrapped.
TEST(LayoutCheck, AClipFlushWithTheTextLeavesOverhangingInkWhole) {
  struct Case {
    const char* text;
    Font font;
    float size;
    Length width;
  };
  const Case cases[] = {
      {"Just the page", {"Figtree", Weight::Semibold}, 22, Shrink},
      {"Just the page, just the words. Just the scene.", {"Figtree"}, 20, Fixed(150)},
      {"یہاں عائشہ", {"Noto Sans Arabic"}, 22, Shrink},
      {"Joy", {"Figtree", Weight::Normal, true}, 24, Shrink},
  };
  for (const Case& c : cases) {
    testing::app();
    UserInterface ui({"Figtree", 14});
    ui.resize({300, 200});
    ui.report_draws(true);
    ui.rebuild(row({space(Fixed(20)), container(text(c.text, {.font = c.font, .size = c.size}),
                                                {.width = c.width, .clip = true})},
                   {.padding = Padding(10, 0)}));
    ui.render(Theme::light());
    const TextReport& t = ui.draw_report().texts.at(0);
    EXPECT_FALSE(t.cut) << c.text;
    EXPECT_GE(t.ink.x, t.clip.x) << c.text;
    EXPECT_LE(t.ink.right(), t.clip.right()) << c.text;
    const auto faults = check_layout(ui.draw_report(), {.tolerance = 0});
    EXPECT_FALSE(has(faults, LayoutFaultKind::CutWithoutEllipsis)) << c.text << all(faults);
  }
}

TEST(LayoutCheck, TextScrolledPartlyOutOfViewIsNotCut) {
  std::vector<Element> lines;
  for (int i = 0; i < 12; ++i) lines.push_back(text("Line " + std::to_string(i)));
  const auto faults = faults_of(scrollable(column(std::move(lines)), {.height = Fixed(50)}));
  EXPECT_TRUE(faults.empty()) << all(faults);
  // A row that cuts its own heading, its box just inside a list's edge and its letters out
  // of sight below it.
  const auto row_at = [](float height) {
    return scrollable(
        column({space(Fill, Fixed(24)),
                container(text("A heading far too wide", {.size = 20, .wrapping = Wrapping::None}),
                          {.width = Fixed(40), .clip = true})}),
        {.height = Fixed(height)});
  };
  const auto hidden = faults_of(row_at(26));
  EXPECT_TRUE(hidden.empty()) << all(hidden);
  EXPECT_TRUE(has(faults_of(row_at(60)), LayoutFaultKind::CutWithoutEllipsis));
}

TEST(LayoutCheck, OverlapsUnlessSomethingOpaqueLiesBetween) {
  EXPECT_TRUE(
      has(faults_of(stack({text("Hello there"), text("World wide")})), LayoutFaultKind::Overlap));
  // A layer with a background over the first text hides it.
  const auto covered = faults_of(
      stack({text("Hello there"),
             container(text("World wide"), {.width = Fill, .style = filled(Color::kWhite)})}));
  EXPECT_FALSE(has(covered, LayoutFaultKind::Overlap)) << all(covered);
  // A translucent one does not.
  EXPECT_TRUE(has(faults_of(stack({text("Hello there"),
                                   container(text("World wide"),
                                             {.width = Fill, .style = filled({1, 1, 1, 0.5f})})})),
                  LayoutFaultKind::Overlap));
}

// A scrolled list's bar that keeps no strip of its own runs over the ends of its rows; one that
// keeps its strip beside them (`beside`) runs over nothing.
TEST(LayoutCheck, AScrollBarOverTheRowsHidesThem) {
  const auto list = [](bool beside) {
    std::vector<Element> rows;
    for (int i = 0; i < 12; ++i)
      rows.push_back(container(text("A row that reaches the edge of its list",
                                    {.wrapping = Wrapping::None, .width = Fill}),
                               {.width = Fill, .clip = true}));
    return scrollable(column(std::move(rows), {.width = Fill}),
                      {.scrollbar = {10, 0, 10, beside}, .width = Fixed(120), .height = Fixed(80)});
  };
  const auto over = faults_of(list(false));
  EXPECT_TRUE(has(over, LayoutFaultKind::UnderScrollBar)) << all(over);
  EXPECT_FALSE(has(faults_of(list(true)), LayoutFaultKind::UnderScrollBar));
}

// Letters in all but the colour of the box they stand on cannot be read; those of the text's
// own colour, or faint but still apart, can.
TEST(LayoutCheck, TextTheColourOfItsBoxIsNamed) {
  const auto on_white = [](Color letters) {
    return container(text("Readable?", {.color = letters}), {.style = filled(Color::kWhite)});
  };
  const auto pale = faults_of(on_white(Color{0.96f, 0.96f, 0.96f, 1}));
  EXPECT_TRUE(has(pale, LayoutFaultKind::TextLikeItsBox)) << all(pale);
  EXPECT_TRUE(
      has(faults_of(on_white(Color::kBlack.with_alpha(0.08f))), LayoutFaultKind::TextLikeItsBox))
      << "all but transparent";
  EXPECT_TRUE(faults_of(on_white(Color::kBlack)).empty());
  EXPECT_TRUE(faults_of(on_white(Color{0.6f, 0.6f, 0.6f, 1})).empty());
}

// An icon drawn where a text's letters are hides them; beside them, or over them in a layer of
// its own above an opaque box, it does not.
TEST(LayoutCheck, AnIconOverATextIsNamed) {
  const SvgSource dot = SvgSource::from_memory(
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><circle cx="5" cy="5" )"
      R"(r="5"/></svg>)");
  const auto icon = [&] { return svg(dot, {.width = Fixed(14), .height = Fixed(14)}); };
  const auto over = faults_of(stack({text("Letters under it"), icon()}));
  EXPECT_TRUE(has(over, LayoutFaultKind::IconOverText)) << all(over);
  const auto beside = faults_of(row({icon(), text("Letters beside it")}, {.spacing = 4}));
  EXPECT_FALSE(has(beside, LayoutFaultKind::IconOverText)) << all(beside);
  const auto layered = faults_of(stack(
      {text("Letters under a card"), opaque(container(icon(), {.style = filled(Color::kWhite)}))}));
  EXPECT_FALSE(has(layered, LayoutFaultKind::IconOverText)) << all(layered);
}

// In a strip scrolled sideways, what the strip's edge hides is out of sight, not cut; a chip that
// clips its own label inside the strip cuts it.
TEST(LayoutCheck, ACutInsideASidewaysStripIsACut) {
  const auto strip = [](float chip) {
    std::vector<Element> chips;
    for (int i = 0; i < 6; ++i)
      chips.push_back(container(text("A chip's long label", {.wrapping = Wrapping::None}),
                                {.width = Fixed(chip), .clip = true}));
    return scrollable(row(std::move(chips), {.spacing = 6}),
                      {.direction = ScrollDirection::Horizontal, .width = Fixed(180)});
  };
  const auto whole = faults_of(strip(160));
  EXPECT_FALSE(has(whole, LayoutFaultKind::CutWithoutEllipsis)) << all(whole);
  const auto cut = faults_of(strip(50));
  EXPECT_TRUE(has(cut, LayoutFaultKind::CutWithoutEllipsis)) << all(cut);

  // Scrolled on, a chip half past the strip's start edge is out of sight there, not cut; one
  // that cuts its own label is cut wherever the strip stands.
  const auto scrolled = [](float chip, float by) {
    testing::app();
    UserInterface ui({"Figtree", 14});
    ui.resize({200, 100});
    ui.report_draws(true);
    const auto build = [chip] {
      std::vector<Element> chips;
      for (int i = 0; i < 6; ++i)
        chips.push_back(
            container(text(i == 5 ? "A chip's long label" : "Chip", {.wrapping = Wrapping::None}),
                      {.width = Fixed(chip), .clip = true}));
      return scrollable(
          row(std::move(chips), {.spacing = 6}),
          {.id = "strip", .direction = ScrollDirection::Horizontal, .width = Fixed(180)});
    };
    ui.rebuild(build());
    ui.operate(op::ScrollTo{.id = "strip", .x = by});
    ui.rebuild(build());
    ui.render(Theme::light());
    return check_layout(ui.draw_report());
  };
  const auto past_edge = scrolled(60, 15);
  EXPECT_FALSE(has(past_edge, LayoutFaultKind::CutWithoutEllipsis)) << all(past_edge);
  const auto own_cut = scrolled(60, 1000);
  EXPECT_TRUE(has(own_cut, LayoutFaultKind::CutWithoutEllipsis)) << all(own_cut);
}

// A notice stands over the screen, but must leave a card standing over it in sight; a menu
// opened over a card may cover it.
TEST(LayoutCheck, ANoticeOverACardIsNamed) {
  const auto card = [] {
    return opaque(container(text("Read to the end"),
                            {.padding = Padding(8), .style = filled(Color::kWhite)}));
  };
  const auto notice = [](OpaqueProps props) {
    return container(opaque(container(text("Focus mode"), {.padding = Padding(4, 8),
                                                           .style = filled({0.9f, 0.9f, 0.8f, 1})}),
                            props),
                     {.padding = Padding(6, 0, 0, 12)});
  };
  const auto over = faults_of(stack({card(), notice({.keeps_clear = true})}), {300, 100});
  EXPECT_TRUE(has(over, LayoutFaultKind::NoticeOverLayer)) << all(over);
  EXPECT_NE(all(over).find("\"Read to the end\" hidden by a notice (\"Focus mode\")"),
            std::string::npos)
      << all(over);
  const auto menu = faults_of(stack({card(), notice({})}), {300, 100});
  EXPECT_TRUE(menu.empty()) << all(menu);
  // Over the screen itself, or beside the card, it hides nothing of the card's.
  const auto screen =
      faults_of(stack({text("Read to the end"), notice({.keeps_clear = true})}), {300, 100});
  EXPECT_FALSE(has(screen, LayoutFaultKind::NoticeOverLayer)) << all(screen);
  const auto beside = faults_of(column({card(), notice({.keeps_clear = true})}), {300, 100});
  EXPECT_TRUE(beside.empty()) << all(beside);
}

TEST(LayoutCheck, RightToLeftLettersMustComeFromTheAllowedFaces) {
  const Element urdu = text("یہاں عائشہ", {.font = {"Noto Sans Arabic"}});
  testing::app();
  UserInterface ui({"Figtree", 14});
  ui.resize({200, 100});
  ui.report_draws(true);
  ui.rebuild(urdu);
  ui.render(Theme::light());
  const TextReport& t = ui.draw_report().texts.at(0);
  ASSERT_EQ(t.right_to_left.size(), 2u);
  EXPECT_EQ(t.right_to_left[0].families, std::vector<std::string>{"Noto Sans Arabic"});
  EXPECT_EQ(t.right_to_left[0].missing, 0u);

  const auto allowed =
      faults_of(urdu, {200, 100}, {.right_to_left_families = {"Noto Sans Arabic"}});
  EXPECT_TRUE(allowed.empty()) << all(allowed);
  EXPECT_TRUE(has(faults_of(urdu, {200, 100}, {.right_to_left_families = {"Noto Nastaliq Urdu"}}),
                  LayoutFaultKind::MissingLetters));

  // Letters the text's own face lacks come from the faces registered with the
  // toolkit before the system's: the whole word from one face that has them.
  const auto fallback =
      faults_of(text("یہاں عائشہ"), {200, 100}, {.right_to_left_families = {"Noto Sans Arabic"}});
  EXPECT_TRUE(fallback.empty()) << all(fallback);
}

}  // namespace
}  // namespace toolkit
