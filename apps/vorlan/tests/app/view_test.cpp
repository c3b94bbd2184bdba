/*
 * Checks the pieces the window is built from by reading the element trees and numbers that the
 * view functions return, without drawing a window. Most piece tests look into an element's props,
 * where a handler left empty means that the press is not taken. The capsule test also lays its
 * element out, as its width exists only after layout. The window tests set fields of a booted app
 * directly and check the sizes worked out from them.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "app/window/window.hpp"
#include "interface/icons.hpp"
#include "interface/pieces.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan {
namespace {

using Tag = Message::Tag;

// Returns a reference into e, so e must outlive it. at(0) throws when there is no child, while
// further children go unnoticed.
const toolkit::Element& only_child(const toolkit::Element& e) {
  return e.children.at(0);
}

// Installing needs both a checksum in the release and a copy that can be replaced. The first two
// cases each lack one of them and fall back to the download.
TEST(ViewPieces, UpdateActionInstallsOnlyAVerifiedReleaseThatCanReplaceThisCopy) {
  const updates::Release with_sum{"0.15.0", "https://example.test/v.AppImage",
                                  std::string(64, 'a')};
  const updates::Release without_sum{"0.15.0", "https://example.test/v.AppImage", std::nullopt};
  struct Case {
    // Held by reference, so the releases must be declared before the table and outlive it.
    const updates::Release& release;
    bool can_update;
    std::string_view label;
    Tag tag;
  };
  const Case cases[] = {
      {without_sum, true, "Download", Tag::OpenDownload},
      {with_sum, false, "Download", Tag::OpenDownload},
      {with_sum, true, "Update", Tag::InstallUpdate},
  };
  for (const auto& c : cases) {
    const auto [label, message] = view::update_action(i18n::EN, c.release, c.can_update);
    EXPECT_EQ(label, c.label);
    EXPECT_EQ(message.tag, c.tag);
  }
  EXPECT_EQ(view::update_action(i18n::UR, without_sum, true).first, i18n::UR.download);
  const auto install = view::update_action(i18n::EN, with_sum, true).second;
  EXPECT_EQ(install.get<Tag::InstallUpdate>(), with_sum);
}

TEST(ViewPieces, ClickAwayClosesOverlaysOnALeftPressOnly) {
  const auto layer = view::click_away();
  const auto& props = std::get<toolkit::MouseAreaProps>(layer.props);
  ASSERT_TRUE(props.on_press);
  // The handler is stored as std::any, and the cast throws unless exactly a Message was put in.
  EXPECT_EQ(std::any_cast<Message>(*props.on_press).tag, Tag::CloseOverlays);
  EXPECT_FALSE(props.on_right_press);
  EXPECT_FALSE(props.on_release);
  EXPECT_EQ(props.interaction, toolkit::Interaction::None);
}

TEST(ViewPieces, ActiveViewSwitchTakesNoPresses) {
  const auto active = view::view_switch(view::icons::house(), true, Message::show_pages());
  EXPECT_FALSE(std::get<toolkit::ButtonProps>(active.props).on_press);
  const auto inactive = view::view_switch(view::icons::house(), false, Message::show_pages());
  EXPECT_TRUE(std::get<toolkit::ButtonProps>(inactive.props).on_press);
}

TEST(ViewPieces, CapsuleWidthFollowsCharactersNotBytes) {
  test::qt_app();
  ui::UI_RTL = false;  // as an English window leaves it, whatever ran before
  toolkit::UserInterface screen(test::text_defaults());
  screen.resize({400, 100});
  const auto width_of = [&](bool urdu, std::string_view label) {
    // The capsule is the row's first child, which is why its width is read from children.at(0) and
    // not from the root.
    screen.rebuild(toolkit::row({view::capsule(urdu, label, false)}));
    return screen.layout().children.at(0).bounds.width;
  };
  EXPECT_EQ(width_of(false, "12"), 26);
  EXPECT_EQ(width_of(true, "12"), 26);  // two Urdu digits: four bytes, two characters
  // Three characters outgrow the 26 px shared by both two-character labels. Their exact width is
  // left open.
  const float three = width_of(false, "123");
  EXPECT_GT(three, 12);
  EXPECT_NE(three, 26);
  const auto urdu = view::capsule(true, "12", false);
  // The caller passes Latin digits; the capsule itself turns them into Urdu ones.
  EXPECT_EQ(ui::text_data(only_child(urdu)).spans.at(0).text, "۱۲");
}

TEST(ViewPieces, TheIconImageIsDrawnOnce) {
  const auto a = view::app_icon_image();
  const auto b = view::app_icon_image();
  ASSERT_TRUE(a.is_valid());
  EXPECT_EQ(a.pixels->width, 216u);
  // Equal pointers, not just equal pixels, show that the second call reuses the first one's image.
  EXPECT_EQ(a.pixels.get(), b.pixels.get());
}

TEST(WindowComposition, PopoverHeightNeverGoesBelowZero) {
  auto b = test::boot_app();
  App& app = b->app;
  app.viewport_height = 800;
  // With no window size yet, the height is the viewport's plus 44 for the bar above it: 844 - 52 -
  // 12 = 780.
  EXPECT_EQ(view::popover_max_height(app), 800 + 44 - 52 - 12);  // before the first size report
  app.window_size = toolkit::Size{900, 600};
  // Once known, the window's size is used instead and the viewport's 800 no longer counts.
  EXPECT_EQ(view::popover_max_height(app), 600 - 52 - 12);
  app.focus_mode = true;
  EXPECT_EQ(view::popover_max_height(app), 600 - 16 - 12);
  app.window_size = toolkit::Size{900, 20};
  // 20 - 16 - 12 would be -8, so the result is held at 0.
  EXPECT_EQ(view::popover_max_height(app), 0);
}

TEST(WindowComposition, FocusModeDropsTheRailAndItsInset) {
  auto b = test::boot_app();
  App& app = b->app;
  EXPECT_EQ(view::rail_inset(app), 289);
  // Nothing but focus_mode changes between the two calls, so the inset goes to 0 without the rail
  // itself being switched off.
  app.focus_mode = true;
  EXPECT_EQ(view::rail_inset(app), 0);
  EXPECT_EQ(view::popover_top(app), 16);
}

}  // namespace
}  // namespace vorlan
