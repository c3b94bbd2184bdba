#include "window_map.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <set>

extern char** environ;

namespace vorlan_bench {

namespace {
// A window the program destroys takes its damage object with it, and one destroyed before it is
// watched cannot be: a request about either fails, which only means that window is gone.
int ignore_gone_windows(Display*, XErrorEvent*) {
  return 0;
}
}  // namespace

std::optional<FirstShown> first_shown(const std::vector<std::string>& argv, double timeout_ms) {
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
  int damage_events = 0, damage_errors = 0;
  if (!XDamageQueryExtension(display, &damage_events, &damage_errors)) {
    std::fprintf(stderr, "the display has no damage extension\n");
    XCloseDisplay(display);
    return std::nullopt;
  }
  const auto previous_handler = XSetErrorHandler(ignore_gone_windows);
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
    XSetErrorHandler(previous_handler);
    return std::nullopt;
  }
  // Each top-level window is watched for drawing from its creation, which comes before it can be
  // mapped and so before anything drawn into it can show; drawing counts once it is mapped.
  std::optional<double> mapped_ms, frame_ms;
  std::set<Window> mapped;
  pollfd wait_for{ConnectionNumber(display), POLLIN, 0};
  while (!frame_ms && since() < timeout_ms) {
    while (!frame_ms && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == CreateNotify) {
        XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
        XSync(display, False);
      } else if (event.type == MapNotify) {
        if (!mapped_ms) mapped_ms = since();
        mapped.insert(event.xmap.window);
      } else if (event.type == damage_events + XDamageNotify) {
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        if (mapped.contains(damage.drawable)) frame_ms = since();
        XDamageSubtract(display, damage.damage, None, None);
      }
    }
    if (!frame_ms) poll(&wait_for, 1, 1);
  }
  if (!frame_ms) std::fprintf(stderr, "no frame shown after %.1f ms\n", since());
  kill(pid, SIGTERM);
  rusage usage{};
  wait4(pid, nullptr, 0, &usage);
  XCloseDisplay(display);
  XSetErrorHandler(previous_handler);
  if (!frame_ms) return std::nullopt;
  const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return FirstShown{*mapped_ms, *frame_ms, ms(usage.ru_utime) + ms(usage.ru_stime),
                    double(usage.ru_maxrss) / 1024};
}

}  // namespace vorlan_bench
