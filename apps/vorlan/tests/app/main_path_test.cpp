// The program's own start, offscreen: the window opens with the document's title, draws its
// first frame and closes through a close request.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <toolkit/run.hpp>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "app/start_window.hpp"

namespace vorlan {
namespace {

TEST(MainPath, OpensDrawsAndClosesOnACloseRequest) {
  test::plain_environment();
  test::TempDir dir;
  ::setenv("XDG_CONFIG_HOME", (dir.path / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (dir.path / "data").c_str(), 1);
  test::qt_app();
  char name[] = "vorlan";
  char* argv[] = {name, nullptr};
  Launch launch = Launch::from_process(1, argv);
  ASSERT_EQ(launch.startup.prefs_path, dir.path / "config" / "vorlan" / "prefs.txt");
  ASSERT_TRUE(launch.startup.fonts_dir) << "the fonts folder beside the executable";

  toolkit::Program<App, Message> program(
      std::move(launch.settings),
      [startup = std::move(launch.startup)]() mutable { return App::boot(std::move(startup)); });
  // The event loop of the real run: once the first frame is drawn, ask the window to close.
  std::string shown_title;
  int width = 0;
  bool asked = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (asked || program.runtime().frames_drawn() == 0) return;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) shown_title = w->windowTitle().toStdString(), width = w->width();
    asked = true;
    program.runtime().post(Message::close_requested({}));
  });
  watch.start(20);
  QTimer::singleShot(30000, [] { QCoreApplication::exit(2); });  // never hang the suite
  EXPECT_EQ(program.exec(), 0);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(program.runtime().is_closed());
  // A fresh configuration starts a new screenplay with the New script sheet open.
  EXPECT_EQ(shown_title, "Untitled — Vorlan");
  // 1360 wide unless the screen has less room: then as wide as the room.
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(width, std::min(1360, screen->availableGeometry().width()));
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("XDG_DATA_HOME");
}

// A check for a new version that is due at start waits until the window has shown its first
// frame, so that starting `curl` is no part of what the writer waits for.
TEST(MainPath, TheUpdateCheckDueAtStartBeginsAfterTheFirstFrame) {
  test::qt_app();
  auto booted = test::boot_app();
  ASSERT_TRUE(booted->app.check_after_first_frame);
  toolkit::Settings settings;
  settings.renderer = toolkit::Renderer::Raster;
  toolkit::Program<App, Message> program(std::move(settings), [&] {
    return std::pair{std::move(booted->app), std::move(booted->first)};
  });
  // The event loop of the real run, watched until the check has begun after a frame.
  bool idle_before_frame = true, asked = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (asked) return;
    const bool idle = program.app().update_status.kind == UpdateStatus::Kind::Idle;
    if (program.runtime().frames_drawn() == 0) {
      idle_before_frame = idle_before_frame && idle;
      return;
    }
    // Nothing listens where the test's feed points: the check may already have failed.
    if (idle) return;
    asked = true;
    program.runtime().post(Message::close_requested({}));
  });
  watch.start(2);
  QTimer::singleShot(30000, [] { QCoreApplication::exit(2); });  // never hang the suite
  EXPECT_EQ(program.exec(), 0);
  EXPECT_TRUE(idle_before_frame);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(program.app().check_after_first_frame);
}

}  // namespace
}  // namespace vorlan
