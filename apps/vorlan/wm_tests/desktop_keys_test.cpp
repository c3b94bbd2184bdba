// The second binding for moving scenes, pressed on a real X display under openbox with its
// default key map: the press goes through the X server (XTest, as a keyboard's would), where the
// window manager takes the keys it binds for itself, and on to the focused window. Ctrl+Alt and
// Alt+Shift with the arrows are openbox's own (to switch desktops and to send the window to
// another); Alt with an arrow reaches the program. Without a display, openbox or xdotool the test
// skips and says why.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <toolkit/run.hpp>

#include "app/start_window.hpp"
#include "interface/ui_support.hpp"
#include "page/page_input_support.hpp"
#include "support/app_support.hpp"

extern char** environ;

namespace vorlan {
namespace {

using K = vorlan_core::element::ElementKind;
using vorlan_core::script::Block;

// Whether a program of that name is on the search path.
bool on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string all(path);
  for (std::size_t start = 0; start <= all.size();) {
    const std::size_t end = std::min(all.find(':', start), all.size());
    if (end > start && ::access((all.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

// Starts a child with an argument vector and the given environment additions; none on failure.
std::optional<pid_t> spawn(const std::vector<std::string>& args,
                           const std::vector<std::string>& extra_env = {}) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_text(extra_env);
  for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
    return std::nullopt;
  return pid;
}

// Runs a child to its end; whether it exited with 0.
bool run(const std::vector<std::string>& args) {
  const auto pid = spawn(args);
  if (!pid) return false;
  int status = 0;
  if (::waitpid(*pid, &status, 0) != *pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The window manager of the test, stopped with it.
struct WindowManager {
  pid_t pid = 0;
  ~WindowManager() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    (void)::waitpid(pid, &status, 0);
  }
};

vorlan_core::script::Script two_scenes() {
  vorlan_core::script::Script s;
  s.blocks = {Block::make(K::SceneHeading, "INT. KITCHEN - DAY"),
              Block::make(K::Action, "Maya pours tea."),
              Block::make(K::SceneHeading, "INT. OFFICE - NIGHT"),
              Block::make(K::Action, "Papers everywhere.")};
  return s;
}

TEST(DesktopKeys, AltWithAnArrowMovesTheSceneUnderOpenbox) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no X display";
  if (!on_path("openbox") || !on_path("xdotool")) GTEST_SKIP() << "openbox and xdotool needed";
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  test::qt_app();
  auto booted = test::boot_app();
  std::filesystem::create_directories(booted->dir.path / "data" / "recovery");

  // Openbox with its default key map: an empty configuration folder of its own, so that none
  // of this account's is read.
  const auto wm_config = booted->dir.path / "wm-config";
  std::filesystem::create_directories(wm_config);
  WindowManager wm;
  const auto started = spawn({"openbox"}, {"XDG_CONFIG_HOME=" + wm_config.string()});
  if (!started) GTEST_SKIP() << "openbox did not start";
  wm.pid = *started;
  // Managing once it names a current desktop.
  bool managing = false;
  for (int i = 0; i < 50 && !managing; ++i) {
    managing = run({"xdotool", "get_desktop"});
    if (!managing) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!managing) GTEST_SKIP() << "openbox did not take the display";

  toolkit::Settings settings = window_settings(std::nullopt, std::nullopt);
  settings.renderer = toolkit::Renderer::Raster;
  settings.show_window = true;
  settings.fit_screen = false;
  const auto before = QApplication::topLevelWidgets();
  toolkit::Program<App, Message> program(settings, [&] {
    App app = std::move(booted->app);
    test::install(app, two_scenes());
    app.editor.set_selection(3, 0, 3, 0);  // in the office
    return std::pair{std::move(app), Task::none()};
  });
  QWidget* window = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!before.contains(w)) window = w;
  ASSERT_NE(window, nullptr);
  window->show();
  window->raise();
  window->activateWindow();
  const auto settle = [&](int rounds) {
    for (int i = 0; i < rounds; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      program.runtime().pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  for (int i = 0; i < 100 && !window->isActiveWindow(); ++i) settle(1);
  if (!window->isActiveWindow()) GTEST_SKIP() << "the window never took the keyboard";

  ASSERT_TRUE(run({"xdotool", "key", "--clearmodifiers", "alt+Up"}));
  const auto& blocks = program.app().editor.script.blocks;
  for (int i = 0; i < 100 && blocks[0].text != "INT. OFFICE - NIGHT"; ++i) settle(1);
  EXPECT_EQ(blocks[0].text, "INT. OFFICE - NIGHT") << "Alt+Up moved the office up";

  ASSERT_TRUE(run({"xdotool", "key", "--clearmodifiers", "alt+Down"}));
  for (int i = 0; i < 100 && blocks[0].text != "INT. KITCHEN - DAY"; ++i) settle(1);
  EXPECT_EQ(blocks[0].text, "INT. KITCHEN - DAY") << "Alt+Down moved it back";
}

}  // namespace
}  // namespace vorlan
