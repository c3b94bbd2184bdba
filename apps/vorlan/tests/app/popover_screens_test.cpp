// The settings, About and Checks popovers and the tutorial sheet drawn in the whole window, in
// English and Urdu and the three themes. Screenshots go to screens/.
#include <gtest/gtest.h>

#include <QImage>

#include <vorlan_core/script.hpp>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "../support/window_shot.hpp"
#include "interface/theme/theme.hpp"

namespace vorlan {
namespace {

using vorlan_core::script::Block;
using K = vorlan_core::element::ElementKind;

constexpr int kWidth = 1360, kHeight = 880;

using test::near;
using test::qcolor;

// A script with findings: a heading without a time, a cue without lines, two spellings of a name.
void script_with_findings(App& app) {
  vorlan_core::script::Script s;
  s.blocks = {Block::make(K::Character, "SARA"),
              Block::make(K::SceneHeading, "int. courtyard"),
              Block::make(K::Character, "AHMED"),
              Block::make(K::Dialogue, "The rain will not stop."),
              Block::make(K::Character, "AHMAD"),
              Block::make(K::Dialogue, "Then we wait."),
              Block::make(K::SceneHeading, "EXT. ROOF - NIGHT"),
              Block::make(K::Character, "AHMED")};
  app.set_document(std::move(s), std::nullopt, std::nullopt);
}

void checks_with_findings(App& app) {
  script_with_findings(app);
  app.checks_open = true;
}

void checks_without_findings(App& app) {
  vorlan_core::script::Script s;
  s.blocks = {Block::make(K::SceneHeading, "INT. ROOM - DAY"), Block::make(K::Action, "Rain.")};
  app.set_document(std::move(s), std::nullopt, std::nullopt);
  app.checks_open = true;
}

struct Shot {
  const char* name;
  bool urdu;
  std::uint8_t appearance;  // 1 light, 2 dark, 3 sepia
  void (*open)(App&);
  bool sheet = false;
  int height = kHeight;  // tall enough for the whole card
};

// The settings cards are longer than the usual window: drawn in a taller one, they show whole.
constexpr int kSettingsHeight = 1400;

const Shot kShots[] = {
    {"settings-script", false, 2, [](App& a) { a.settings_open = true, a.settings_tab = 0; }, false,
     kSettingsHeight},
    {"settings-script", true, 1, [](App& a) { a.settings_open = true, a.settings_tab = 0; }, false,
     kSettingsHeight},
    {"settings-preferences", false, 1, [](App& a) { a.settings_open = true, a.settings_tab = 1; },
     false, kSettingsHeight},
    {"settings-preferences", true, 3, [](App& a) { a.settings_open = true, a.settings_tab = 1; },
     false, kSettingsHeight},
    {"about", false, 3, [](App& a) { a.about_open = true; }},
    {"about", true, 2,
     [](App& a) {
       a.about_open = true;
       a.update_status = {UpdateStatus::Kind::Offered,
                          updates::Release{"0.15.0", "https://example.test/v", std::nullopt},
                          std::nullopt};
     }},
    {"about-failed", false, 1,
     [](App& a) {
       a.about_open = true;
       a.update_status.kind = UpdateStatus::Kind::Failed;
     }},
    {"about-failed", true, 2,
     [](App& a) {
       a.about_open = true;
       a.update_status.kind = UpdateStatus::Kind::Failed;
     }},
    {"checks-findings", false, 1, checks_with_findings},
    {"checks-findings", true, 2, checks_with_findings},
    {"checks-none", false, 3, checks_without_findings},
    {"checks-none", true, 1, checks_without_findings},
    {"tutorial-write", false, 2, [](App& a) { a.tutorial = 0; }, true},
    {"tutorial-write", true, 1, [](App& a) { a.tutorial = 0; }, true},
    {"tutorial-revise", true, 3,
     [](App& a) {
       a.tried = {"find", "checks"};
       a.tutorial = 2;
     },
     true},
    {"tutorial-revise", false, 1,
     [](App& a) {
       a.tried = {"find", "checks"};
       a.tutorial = 2;
     },
     true},
    {"tutorial-yours", false, 3,
     [](App& a) {
       a.tried = {"home", "focus", "look", "shortcuts", "flow"};
       a.tutorial = 4;
     },
     true},
    {"tutorial-yours", true, 2,
     [](App& a) {
       a.tried = {"home", "focus", "look", "shortcuts", "flow"};
       a.tutorial = 4;
     },
     true},
};

// Draws and checks every shot whose name starts with `prefix`.
void draw_shots(std::string_view prefix) {
  test::qt_app();
  const char* looks[] = {"", "light", "dark", "sepia"};
  for (const auto& shot : kShots) {
    if (!std::string_view(shot.name).starts_with(prefix)) continue;
    auto b = test::boot_app();
    App& app = b->app;
    app.new_script_open = false;
    app.window_size = toolkit::Size{float(kWidth), float(shot.height)};
    app.viewport_height = float(shot.height - 44);
    app.update(Message::set_ui_language(shot.urdu ? 1 : 0));
    app.appearance = shot.appearance;
    shot.open(app);
    const std::string name =
        std::string(shot.name) + (shot.urdu ? "-ur-" : "-en-") + looks[shot.appearance];
    SCOPED_TRACE(name);
    const QImage image = test::window_shot(app, kWidth, shot.height);
    test::save_screen(image, name);

    const auto& p = theme::p();
    const QColor surface = qcolor(p.surface);
    if (!shot.sheet) {
      // The card at the reading end, 12 from the edge and 52 from the top, 420 wide.
      const int x0 = shot.urdu ? 12 : kWidth - 12 - 420;
      EXPECT_TRUE(near(image.pixelColor(x0 + 8, 52 + 40), surface));
      const int title = shot.urdu ? x0 + 420 - 18 - 200 : x0 + 18;  // at the reading start
      EXPECT_GT(test::ink(image, title, 52 + 14, 200, 30, surface), 40) << "the title";
      EXPECT_GT(test::ink(image, x0 + 18, 52 + 60, 384, 300, surface), 400) << "the content";
    } else {
      // The sheet, 900 wide, centred, 64 from the top; the chapters at the reading start.
      const int x0 = (kWidth - 900) / 2;
      EXPECT_TRUE(near(image.pixelColor(x0 + 10, 64 + 10), surface));
      const int list = shot.urdu ? x0 + 900 - 32 - 210 : x0 + 32;
      const int cards = shot.urdu ? x0 + 32 : x0 + 32 + 230;
      EXPECT_GT(test::ink(image, list, 150, 210, 180, surface), 150) << "the chapter list";
      EXPECT_GT(test::ink(image, cards + 20, 150, 560, 300, surface), 1500) << "the lessons";
    }
  }
}

TEST(PopoverScreens, SettingsOnBothTabs) {
  draw_shots("settings");
}

TEST(PopoverScreens, About) {
  draw_shots("about");
}

TEST(PopoverScreens, ChecksWithFindingsAndWithNone) {
  draw_shots("checks");
}

TEST(PopoverScreens, TutorialChapters) {
  draw_shots("tutorial");
}

}  // namespace
}  // namespace vorlan
