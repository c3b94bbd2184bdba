// The update notices as drawn: the offer with its Update or Download button, the download in
// progress, the ready notice with its restart button and a failed install, in both languages.
// Screenshots of the bottom of the window go to screens/.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "../support/window_shot.hpp"
#include "app/window/window.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"

namespace vorlan {
namespace {

constexpr int kWidth = 1360, kHeight = 880;

QImage render(const App& app) {
  return test::window_shot(app, kWidth, kHeight);
}

TEST(UpdaterScreens, UpdateNoticesInBothLanguages) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  app.new_script_open = false;
  // The frame alone: no pages, and a sheet without a body keeps the page controls away.
  app.page_slots.clear();
  app.rename = RenamePanel{};
  app.appearance = 2;
  app.window_size = toolkit::Size{float(kWidth), float(kHeight)};
  const updates::Release release{"0.15.0", "https://vorlan.test/d/Vorlan-0.15.0.AppImage",
                                 std::string(64, 'a')};
  struct Shot {
    const char* name;
    bool urdu;
    std::function<void()> set;
  };
  const Shot shots[] = {
      {"offer-update", false,
       [&] {
         app.update(Message::update_checked({true, release}));
         app.update_status.target = updates::Target{"/opt/Vorlan.AppImage"};
       }},
      {"offer-download", true,
       [&] {
         app.update(Message::update_checked({true, release}));
       }},
      {"downloading", false,
       [&] {
         app.update(Message::update_checked({true, release}));
         app.update_status.kind = UpdateStatus::Kind::Downloading;
         app.toast_shown->message = i18n::EN.downloading_update(release.version);
       }},
      {"ready", true,
       [&] {
         app.toast_shown = Toast{i18n::UR.update_ready(release.version),
                                 ToastAction{ToastAction::Restart{}}, std::nullopt, true, false};
       }},
      {"failed", false,
       [&] {
         app.update_status = {UpdateStatus::Kind::Downloading, release, std::nullopt};
         app.update(Message::update_downloaded(
             std::unexpected(std::string("Vorlan-0.15.0.AppImage does not match its checksum"))));
       }},
  };
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.name);
    app.update(Message::set_ui_language(shot.urdu ? 1 : 0));
    app.update_status = {};
    shot.set();
    ASSERT_TRUE(app.toast_shown);
    const QImage image = render(app);
    const QImage bottom = image.copy(0, kHeight - 180, kWidth, 180);
    test::save_screen(bottom,
                      std::string("update-toast-") + (shot.urdu ? "ur-" : "en-") + shot.name);
    // The pill sits 84 px above the bottom edge, centred in what the rail leaves.
    const auto& bg = theme::p().background;
    const QColor background = QColor::fromRgbF(bg.r, bg.g, bg.b);
    const int inset = int(view::rail_inset(app));
    const int centre = shot.urdu ? (kWidth - inset) / 2 : inset + (kWidth - inset) / 2;
    EXPECT_GT(test::ink(image, centre - 150, kHeight - 84 - 30, 300, 30, background), 200);
    EXPECT_EQ(test::ink(image, centre - 150, kHeight - 60, 300, 50, background), 0);
  }
}

}  // namespace
}  // namespace vorlan
