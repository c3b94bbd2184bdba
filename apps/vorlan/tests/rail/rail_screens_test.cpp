// The rail drawn offscreen on each tab, in English and Urdu (mirrored: the rail at the right
// edge), in the light, dark and sepia themes, and mid-drag with its drop slot lit. Screenshots
// go to screens/.
#include <gtest/gtest.h>

#include <QImage>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "../support/window_shot.hpp"
#include "interface/theme/theme.hpp"
#include "rail/rail.hpp"
#include "rail_support.hpp"

namespace vorlan {
namespace {

using test::ElementKind;
// The app's window_size and the shots share these, and the checks below count pixels from them,
// the Urdu rail from the right edge.
constexpr int kWidth = 1200, kHeight = 820;

QImage render(const App& app) {
  return test::window_shot(app, kWidth, kHeight);
}

// Both languages give the same ten blocks in the same order, with headings at 0, 3 and 8, so the
// marks set below by block index fall on headings in either.
vorlan_core::script::Script rail_script(bool urdu) {
  auto s = urdu ? test::script_of({{ElementKind::SceneHeading, "اندر۔ ڈاک خانہ۔ رات"},
                                   {ElementKind::Character, "آصف"},
                                   {ElementKind::Dialogue, "یہ ہر خط کسی نے دل سے لکھا ہے۔"},
                                   {ElementKind::SceneHeading, "باہر۔ سڑک۔ دن"},
                                   {ElementKind::Character, "سارہ"},
                                   {ElementKind::Dialogue, "تو پھر اسی خط سے شروع کرو۔"},
                                   {ElementKind::Character, "آصف"},
                                   {ElementKind::Dialogue, "ٹھیک ہے۔"},
                                   {ElementKind::SceneHeading, "اندر۔ ڈاک خانہ۔ دن"},
                                   {ElementKind::Action, "بارش۔"}})
                : test::script_of({{ElementKind::SceneHeading, "INT. POST OFFICE - NIGHT"},
                                   {ElementKind::Character, "ASIF"},
                                   {ElementKind::Dialogue, "Every one of these was written."},
                                   {ElementKind::SceneHeading, "EXT. HARBOUR ROAD - DAY"},
                                   {ElementKind::Character, "SARA"},
                                   {ElementKind::Dialogue, "Then start with this one."},
                                   {ElementKind::Character, "ASIF"},
                                   {ElementKind::Dialogue, "Fine."},
                                   {ElementKind::SceneHeading, "INT. POST OFFICE - DAY"},
                                   {ElementKind::Action, "Rain."}});
  s.blocks[0].tag = vorlan_core::script::SceneTag::Rose;
  s.blocks[0].note = "The letters arrive.";
  s.blocks[0].story_day = 1;
  s.blocks[3].tag = vorlan_core::script::SceneTag::Blue;
  s.blocks[3].bookmark = true;
  s.profiles.push_back({urdu ? "آصف" : "ASIF", urdu ? "ڈاکیا" : "The postman.", {}, {}});
  return s;
}

// Pixels of the rail column's list area that are not its background.
int rail_ink(const App& app, const QImage& image, int y0, int h) {
  // Under Urdu the column ends at the window's right edge: a rail 300 wide would start at 900.
  const int w = int(app.rail_width);
  const int x0 = app.is_urdu() ? kWidth - w : 0;
  // Four pixels are left out at each side so that the column's edge is not counted as ink. The
  // background colour is the current theme's, so call this right after drawing the image.
  return test::ink(image, x0 + 4, y0, w - 8, h, test::qcolor(theme::p().sunken));
}

TEST(RailScreens, EveryTabInBothLanguagesAndThreeThemes) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  app.window_size = toolkit::Size{float(kWidth), float(kHeight)};
  const struct {
    std::uint8_t appearance;
    const char* name;
  } looks[] = {{1, "light"}, {2, "dark"}, {3, "sepia"}};
  const char* tabs[] = {"scenes", "characters", "places"};
  for (const bool urdu : {false, true}) {
    app.update(Message::set_ui_language(urdu ? 1 : 0));
    test::install_laid_out(app, rail_script(urdu));
    app.editor.set_focus(0, 0, false);
    for (const auto& look : looks) {
      app.appearance = look.appearance;
      for (std::uint8_t tab = 0; tab < 3; ++tab) {
        const std::string name =
            std::string("rail-") + tabs[tab] + (urdu ? "-ur-" : "-en-") + look.name;
        SCOPED_TRACE(name);
        app.update(Message::set_rail_tab(tab));
        // Set after the tab message, which clears both hovers; each tab is drawn with only the
        // hover that belongs to it.
        app.rail_hover = tab == 0 ? std::optional<std::size_t>(1) : std::nullopt;
        app.hovered_character =
            tab == 1 ? std::optional<std::string>(urdu ? "آصف" : "ASIF") : std::nullopt;
        const QImage image = render(app);
        test::save_screen(image, name);
        // Tabs under the navigation, rows below them, the progress block at the foot.
        EXPECT_GT(rail_ink(app, image, 190, 40), 30);
        // The floors only tell a drawn area from a blank one; how it looks is left to the
        // screenshots.
        EXPECT_GT(rail_ink(app, image, 240, 120), 100);
        EXPECT_GT(rail_ink(app, image, kHeight - 50, 40), 30);
      }
    }
  }
}

TEST(RailScreens, EmptyStatesAndTheEpisodeSwitcher) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  app.window_size = toolkit::Size{float(kWidth), float(kHeight)};
  app.appearance = 1;
  test::install_laid_out(app, test::script_of({{ElementKind::SceneHeading, ""}}));
  app.serial = serial::Episodes{};
  // The episodes are put in by hand, with no files opened for them, as the switcher is only drawn
  // here.
  app.serial->after.resize(4);
  for (std::uint8_t tab = 0; tab < 3; ++tab) {
    app.update(Message::set_rail_tab(tab));
    const QImage image = render(app);
    test::save_screen(image, "rail-empty-" + std::to_string(tab));
    EXPECT_GT(rail_ink(app, image, 190, 120), 50);
  }
}

TEST(RailScreens, MidDragShowsTheDropSlot) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  app.window_size = toolkit::Size{float(kWidth), float(kHeight)};
  for (const bool urdu : {false, true}) {
    app.update(Message::set_ui_language(urdu ? 1 : 0));
    app.appearance = 2;
    test::install_laid_out(app, rail_script(urdu));
    app.update(Message::set_rail_tab(0));
    // Read after the language and script are set, since Urdu rows are taller and the drop point is
    // worked out from them.
    const auto heights = app.rail_heights();
    app.update(Message::rail_press(0));
    // The first move gives the drag its starting point; the second, far from it, turns the press
    // into a drag.
    app.update(Message::rail_drag({20, 30}));
    // Two pixels into the slot after the second row. With slots of 4 and rows of 50 that is 4 + 50
    // + 4 + 50 + 2 = 110, between the middles of the second row (83) and the third (137), hence
    // slot 2.
    app.update(Message::rail_drag({20, rail::kSlot * 2 + heights[0] + heights[1] + 2}));
    ASSERT_EQ(app.scene_drag->slot, 2u);
    const QImage image = render(app);
    test::save_screen(image, std::string("rail-drag-") + (urdu ? "ur" : "en"));
    // A row of accent pixels across the list: the lit slot.
    const QColor accent = test::qcolor(theme::p().accent);
    const int w = int(app.rail_width);
    const int mid = urdu ? kWidth - w / 2 : w / 2;
    int lit = 0;
    // One column of pixels down the middle of the rail, so the count is the lit slot's height: at
    // least 3, and at most 6 so that a second lit slot would fail.
    for (int y = 150; y < 500; ++y) lit += test::near(image.pixelColor(mid, y), accent) ? 1 : 0;
    EXPECT_GE(lit, 3);
    EXPECT_LE(lit, 6);
    // Leaving the list first turns the drag back into a press, so the release moves no scene and
    // the next language starts without a drag.
    app.update(Message::drag_leave());
    app.update(Message::drag_release());
  }
}

}  // namespace
}  // namespace vorlan
