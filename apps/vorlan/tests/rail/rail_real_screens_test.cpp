// The rail with its footer and a hovered row, and the scene strip unfolded over the pages, drawn
// with a feature-length script of long place names in the window sizes, interface sizes and
// languages writers use, in the three themes, each draw's layout checked. Screenshots go to
// screens/.
#include <gtest/gtest.h>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "../support/real_content.hpp"
#include "rail/rail_parts.hpp"

namespace vorlan {
namespace {

constexpr const char* kThemes[] = {"light", "dark", "sepia"};

// The rail column at the start edge of the window (the right one under Urdu), laid-out pixels.
toolkit::Rect rail_column(const App& app) {
  const auto& w = *app.window_size;
  return {app.is_urdu() ? w.width - app.rail_width : 0, 0, app.rail_width, w.height};
}

// The scene strip's unfolded list and marks, at the start edge of the pages.
toolkit::Rect strip_area(const App& app) {
  const auto& w = *app.window_size;
  constexpr float kWide = 48 + 264;
  return {app.is_urdu() ? w.width - kWide : 0, 0, kWide, w.height};
}

// Every look, each in one of the three themes, so that each window size meets every theme; the
// layout checked within `area`.
template <class Draw>
void in_every_look(App& app, const std::string& screen, Draw draw,
                   toolkit::Rect (*area)(const App&)) {
  const auto looks = test::real_looks();
  for (std::size_t i = 0; i < looks.size(); ++i) {
    const auto& look = looks[i];
    SCOPED_TRACE(look.name());
    test::use_look(app, look);
    const std::size_t theme = (i + i / 3) % 3;
    app.appearance = std::uint8_t(theme + 1);
    draw();
    const float scale = look.scale();
    app.window_size = toolkit::Size{float(look.width) / scale, float(look.height) / scale};
    test::save_screen(test::drawn_as_runtime(app, look, area(app)),
                      screen + "-" + look.name() + "-" + kThemes[theme]);
  }
}

TEST(RailRealScreens, FooterAndHoveredRowInEveryLook) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  in_every_look(
      app, "rail-real",
      [&] {
        app.rail_shown = true;
        app.rail_tab = 0;
        app.rail_hover = 1;
      },
      rail_column);
}

// The rail is as wide as the writer drags it: at its narrowest the tabs, and a hovered row's
// tools beside its second line, still fit; the text under the tools ends in a fade.
TEST(RailRealScreens, HoveredRowsFromTheNarrowestRailToTheWidest) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  for (const bool urdu : {false, true}) {
    const test::RealLook look{.width = 1366, .height = 768, .urdu = urdu};
    test::use_look(app, look);
    for (const float width : {232.0f, 250.0f, 288.0f, 360.0f, 440.0f}) {
      for (const std::size_t row : {0u, 1u, 3u}) {
        SCOPED_TRACE(std::to_string(int(width)) + " px, row " + std::to_string(row));
        app.rail_width = width;
        app.rail_hover = row;
        app.window_size = toolkit::Size{float(look.width), float(look.height)};
        const QImage image = test::drawn_as_runtime(app, look, rail_column(app));
        if (row == 1)
          test::save_screen(image, "rail-hover-" + std::to_string(int(width)) + "-" + look.name());
      }
    }
  }
}

// An English script under the Urdu interface: the second scene's heading has an extra part, so
// that its meta line ("EXT." and "NIGHT [CONTINUOUS]") is cut beside its length on the hovered
// row and on narrow windows. The meta stays in Figtree, inside its box, clear of the length.
TEST(RailRealScreens, AnEnglishHeadingWithAnExtraPartUnderTheUrduInterface) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  const test::RealLook looks[] = {
      {.width = 1024, .height = 700, .urdu = true},
      {.width = 1280, .height = 720, .urdu = true},
      {.width = 1366, .height = 768, .urdu = true},
      {.width = 1144, .height = 728, .ui_scale = 130, .urdu = true},
      {.width = 1280, .height = 720, .urdu = true, .ratio = 2},  // a 2560 x 1440 screen at 2x
  };
  for (const auto& look : looks) {
    for (const std::optional<std::size_t> hover :
         {std::optional<std::size_t>(), std::optional<std::size_t>(1)}) {
      SCOPED_TRACE(look.name() + (hover ? " hovered" : ""));
      test::use_look(app, look);
      test::open_feature_length(app, false);
      app.rail_shown = true;
      app.rail_tab = 0;
      app.rail_hover = hover;
      const QImage image = test::drawn_as_runtime(app, look, rail_column(app));
      if (hover) test::save_screen(image, "rail-extra-part-" + look.name());
      const auto t = view::scene_row_text(app, view::rail_frame(app), 1, 0.25f);
      EXPECT_NE(t.meta.find("NIGHT [CONTINUOUS]"), std::string::npos) << t.meta;
    }
  }
}

TEST(SceneStripRealScreens, UnfoldedInEveryLook) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  in_every_look(
      app, "strip-real",
      [&] {
        app.rail_shown = false;
        app.contents_hover = true;
      },
      strip_area);
}

}  // namespace
}  // namespace vorlan
