#include "window_map.hpp"

#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>

extern char** environ;

namespace vorlan_bench {

std::optional<double> ms_to_first_window(const std::vector<std::string>& argv, double timeout_ms) {
  // A display busy with other clients may refuse a connection for a moment.
  Display* display = XOpenDisplay(nullptr);
  for (int tries = 0; !display && tries < 20; ++tries) {
    poll(nullptr, 0, 50);
    display = XOpenDisplay(nullptr);
  }
  if (!display) {
    std::fprintf(stderr, "no display to watch: %s\n", XDisplayName(nullptr));
    return std::nullopt;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  std::vector<std::string> args = argv;
  std::vector<char*> raw;
  for (auto& a : args) raw.push_back(a.data());
  raw.push_back(nullptr);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto since = [&] {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  pid_t pid = 0;
  if (posix_spawnp(&pid, raw[0], nullptr, nullptr, raw.data(), environ) != 0) {
    XCloseDisplay(display);
    return std::nullopt;
  }
  std::optional<double> out;
  pollfd wait_for{ConnectionNumber(display), POLLIN, 0};
  while (!out && since() < timeout_ms) {
    while (!out && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify) out = since();
    }
    if (!out) poll(&wait_for, 1, 5);
  }
  if (!out) std::fprintf(stderr, "wm: none after %.1f ms\n", since());
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(display);
  return out;
}

}  // namespace vorlan_bench
