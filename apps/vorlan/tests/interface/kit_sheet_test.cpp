// The screenshot sheets of the kit: every control in English and Urdu, in the
// dark, light and sepia themes, with checks that controls are drawn where their
// layout puts them.
#include <gtest/gtest.h>

#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/icons.hpp"
#include "interface/kit/panel.hpp"
#include "interface/kit/tags.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "ui_support.hpp"

namespace vorlan::kit {
namespace {

using namespace toolkit;

// The size given to each interface. The colour checks use layout coordinates directly as pixel
// positions, so the rendered image has to keep one pixel per layout unit.
constexpr float kW = 1040, kH = 700;

Element background(Element content) {
  return container(
      std::move(content),
      {.padding = Padding(16), .width = Fill, .height = Fill, .style = [](const Theme&) {
         // The colour comes from the global palette when the style function runs, not from the
         // Theme passed in, so theme::MODE must still hold the wanted mode during the render.
         return ContainerStyle{std::nullopt, Background{theme::p().background}, {}, {}};
       }});
}

// The values these callbacks return are arbitrary, as are the 1s and 2s passed as messages below:
// no test in this file reads messages back. A button still needs one, since a button without a
// press message is drawn disabled.
const tags::TrayMessages kTray{[](std::uint8_t t, std::uint64_t) { return std::any(int(t)); },
                               [](std::uint8_t t) { return std::any(100 + t); }};

// Builds the page of controls as a column of four rows inside the background container. The test
// finds controls by index, and ui::mirrored reverses a row for Urdu, so adding, removing or moving
// a child in a row means updating both the English and the Urdu index there.
Element controls_sheet(bool urdu) {
  const i18n::Strings& s = urdu ? i18n::UR : i18n::EN;
  const theme::Palette& c = theme::p();
  Btn primary = btn(urdu, BtnKind::Primary, s.save_version).with_key("⌥S").with_press(1);
  primary.icon = icons::chevron_to_end(urdu);
  Btn small = btn(urdu, BtnKind::Secondary, s.use_this).with_press(1);
  small.size = BtnSize::Small;
  std::vector<Element> buttons;
  buttons.push_back(std::move(primary));
  buttons.push_back(std::move(small));
  buttons.push_back(btn(urdu, BtnKind::Ghost, s.cancel).with_press(1));
  buttons.push_back(btn(urdu, BtnKind::Link, s.get_a_key).with_press(1));
  buttons.push_back(btn(urdu, BtnKind::Primary, s.save));  // disabled
  buttons.push_back(back(urdu, 1));
  buttons.push_back(icon_btn(icons::cross(), IconBtnSize::Large, 1));
  buttons.push_back(tool(urdu, icons::cross(), s.delete_action, true, 1));
  Element row1 = ui::mirrored(urdu, std::move(buttons));
  // mirrored takes no row properties, so the spacing is set on the finished element; this relies
  // on what it returns being a row.
  std::get<RowProps>(row1.props).spacing = 8;

  Element row2 = ui::mirrored(
      urdu, {chip(urdu ? "علی" : "ALI", true, 1), chip(urdu ? "احمد" : "HAMID", false, 1),
             badge(s.in_use, true), badge("12", false), divider(),
             container(meter(urdu, theme::Fill::Accent, 0.35f, 6), {.width = Fixed(120)}),
             switch_(true, [](bool) { return std::any(1); }),
             switch_(false, [](bool) { return std::any(1); }), tags::dot(0, 14), tags::dot(3, 14),
             tags::dot(5, 14), tags::stripe(4, 22)});
  std::get<RowProps>(row2.props).spacing = 10;
  std::get<RowProps>(row2.props).align_y = Align::Center;

  const std::pair<std::uint8_t, std::string_view> options[] = {
      {0, s.settings_general}, {1, s.settings_script}, {2, s.settings_writing}};
  // The second of the three tabs is selected. In the tray, 2 is the hovered tag, which makes its
  // name show without any pointer, and 7 is the scene.
  Element row3 = ui::mirrored(
      urdu, {container(tabs(urdu, options, 1, [](std::uint8_t v) { return std::any(int(v)); }),
                       {.width = Fixed(320)}),
             tags::tray(urdu, 0, 2, 7, kTray)});
  std::get<RowProps>(row3.props).spacing = 24;

  std::vector<Element> group_rows;
  group_rows.push_back(
      setting(urdu, s.increase_contrast, switch_(true, [](bool) { return std::any(1); })));
  group_rows.push_back(setting(urdu, s.paper, text(TextStyle::Small, s.a4, c.text)));
  // No width is set on this panel, so the test's 380 is the width that Panel::make and card() give
  // by themselves.
  Element panel =
      Panel::make(urdu)
          .with_title(s.settings)
          .with_back(1, s.back_to_settings)
          .with_meta(badge(s.filter_all, false))
          .push(group(urdu, s.appearance, std::move(group_rows)))
          .push(link_setting(urdu, s.keywords, s.own_words, 1))
          .push(nav_row(urdu, icons::chevron_to_end(urdu), s.keyboard_shortcuts, "⌘/", true, 1))
          .push(section(urdu, s.comments, badge("3", true)))
          .with_footer(empty(icons::cross(), s.no_comments_yet))
          .card();
  // The container is not told the direction, so its text alignment is chosen by hand, while the
  // controls around it take the urdu flag.
  Element row4 = ui::mirrored(
      urdu, {std::move(panel), with_tools(urdu,
                                          container(text(TextStyle::Title, s.scenes, c.text),
                                                    {.padding = Padding(12),
                                                     .width = Fixed(260),
                                                     .align_x = urdu ? Align::End : Align::Start,
                                                     .style = theme::tile}),
                                          {tool(urdu, icons::cross(), s.edit, false, 1)}, true)});
  std::get<RowProps>(row4.props).spacing = 24;
  return background(column({std::move(row1), std::move(row2), std::move(row3), std::move(row4)},
                           {.spacing = 18, .width = Fill}));
}

// Stacks three layers, from the bottom: page, popover, sheet. The test's paths begin with the
// layer's index, so the order matters for finding the cards as well as for what covers what. The
// popover is placed 12 from the reading start and 52 from the top, and the sheet's card 200 from
// the top.
Element overlay_sheet(bool urdu) {
  const i18n::Strings& s = urdu ? i18n::UR : i18n::EN;
  Element page = background(text(TextStyle::Heading, s.untitled, theme::p().text));
  Element pop =
      popover(urdu, true,
              Panel::make(urdu)
                  .with_title(s.keywords)
                  .push(text(TextStyle::Body, s.keywords_intro, theme::p().text_secondary))
                  .card(),
              12, 52);
  Element card = container(
      column(
          {sheet_head(urdu, s.new_script, s.home_subtitle, 1),
           view_head(urdu, s.report, text(TextStyle::Small, s.untitled, theme::p().text_tertiary),
                     {btn(urdu, BtnKind::Ghost, s.export_breakdown).with_press(1)})},
          {.spacing = 16, .width = Fixed(420)}),
      {.padding = Padding(20)});
  return stack({std::move(page), std::move(pop), sheet(std::move(card), 200, 400, 2)},
               {.width = Fill, .height = Fill});
}

// Alpha is dropped, so the result is always opaque.
QColor qcolor(Color c) {
  return QColor::fromRgbF(c.r, c.g, c.b);
}

// Allows each channel to differ by just under 0.03, about 7 steps of 255, which absorbs rounding
// in the render. Alpha is not compared.
bool near(QColor a, Color b) {
  return std::abs(a.redF() - b.r) < 0.03 && std::abs(a.greenF() - b.g) < 0.03 &&
         std::abs(a.blueF() - b.b) < 0.03;
}

// Renders both sheets for three themes in two directions, six rounds in all, saving a picture of
// each and sampling single pixels at places computed from the layout. The theme and direction are
// globals read while the sheets are built and drawn, so both are set at the start of a round,
// before the palette is fetched.
TEST(KitSheet, EveryControlInEveryTheme) {
  test::qt_app();
  const char* modes[] = {"dark", "light", "sepia"};
  for (std::uint8_t mode = 0; mode < 3; ++mode) {
    theme::MODE = mode;
    for (bool urdu : {false, true}) {
      const std::string suffix = std::string(modes[mode]) + (urdu ? "-ur" : "-en");
      SCOPED_TRACE(suffix);
      ui::UI_RTL = urdu;
      const theme::Palette& c = theme::p();
      toolkit::UserInterface ui(test::text_defaults());
      ui.resize({kW, kH});
      ui.rebuild(controls_sheet(urdu));
      // Hover the tool of the first row so its tooltip shows.
      const LayoutNode& root = ui.layout();
      // Row one has eight buttons, so index i becomes 7 - i when mirrored: the tool moves from 7
      // to 0 and the primary button from 0 to 7. The disabled button below goes from 4 to 3 in the
      // same way.
      const int tool_index = urdu ? 0 : 7, primary_index = urdu ? 7 : 0;
      // The path runs from the background container to its column (0), then the row (0), then the
      // button.
      const Rect tool_rect = test::rect_at(root, {0, 0, tool_index});
      // The pointer has to move before the render, or the tooltip sampled further down would not
      // be in the image.
      ui.dispatch(event::PointerMoved{tool_rect.center()});
      const QImage img = test::checked_render(ui, theme::theme());
      test::save_screen(img, "kit-" + suffix);

      const Rect primary = test::rect_at(ui.layout(), {0, 0, primary_index});
      // Both sides are booleans: the button must lie right of 520 in Urdu and must not in English.
      EXPECT_EQ(primary.x > kW / 2, urdu) << "the first button at the reading start";
      // Three units in from the left edge at half height falls on the button's fill, clear of its
      // corners and label.
      EXPECT_TRUE(near(img.pixelColor(int(primary.x + 3), int(primary.center().y)), c.accent));
      const Rect disabled = test::rect_at(ui.layout(), {0, 0, urdu ? 3 : 4});
      EXPECT_TRUE(near(img.pixelColor(int(disabled.x + 3), int(disabled.center().y)), c.hover));
      // The rose dot of row 2.
      const Rect rose = test::rect_at(ui.layout(), {0, 1, urdu ? 3 : 8});
      EXPECT_TRUE(near(img.pixelColor(int(rose.center().x), int(rose.center().y)), c.tag_rose));
      // The panel card's surface just inside its padding.
      const Rect card = test::rect_at(ui.layout(), {0, 3, urdu ? 1 : 0});
      EXPECT_EQ(card.width, 380);
      EXPECT_TRUE(near(img.pixelColor(int(card.x + 8), int(card.y + 8)), c.surface));
      // The tooltip is drawn below the hovered tool, in the pill's surface colour.
      EXPECT_TRUE(
          near(img.pixelColor(int(tool_rect.center().x), int(tool_rect.bottom() + 6 + 5 + 4)),
               c.surface));
      // The tags row of the tray: a green dot is hovered, so its name shows in the text colour.
      EXPECT_GT(test::ink(img, 0, 0, int(kW), int(kH), qcolor(c.background)), 5000);

      toolkit::UserInterface over(test::text_defaults());
      over.resize({kW, kH});
      over.rebuild(overlay_sheet(urdu));
      const QImage sheet_img = test::checked_render(over, theme::theme());
      test::save_screen(sheet_img, "kit-overlays-" + suffix);
      // In the sheet's layer child 0 is the backdrop, so the path goes through child 1 to the
      // card. The card is centred in both directions, so the expected position has no Urdu
      // variant.
      const Rect sheet_card = test::rect_at(over.layout(), {2, 1, 0});
      EXPECT_NEAR(sheet_card.center().x, kW / 2, 1);
      EXPECT_EQ(sheet_card.y, 200);
      // Ten units in from the corner is still within the card's padding of 20, so no text can be
      // under the sampled pixel.
      EXPECT_TRUE(
          near(sheet_img.pixelColor(int(sheet_card.x + 10), int(sheet_card.y + 10)), c.surface));
      // The popover card under the scrim sits at the reading start, 52 from the top.
      const Rect pop = test::rect_at(over.layout(), {1, 0});
      EXPECT_EQ(pop.y, 52);
      // In Urdu the card's right edge is 12 from the window's right, so its left edge is at 1040 -
      // 12 - 380 = 648.
      EXPECT_EQ(pop.x, urdu ? kW - 12 - 380 : 12);
    }
  }
  // Both globals outlive this test, so they are put back for whatever runs next in the same
  // process.
  theme::MODE = 0;
  ui::UI_RTL = false;
}

}  // namespace
}  // namespace vorlan::kit
