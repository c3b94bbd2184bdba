// Typing for a while into a Fountain script in its window, keys through the runtime, with the
// two-second copies into this run's recovery file and the caret place noted every five seconds:
// nothing is flushed to disk on the interface thread, and the copies, their side file and the
// place still land. Flushes are counted by thread: this program's own fsync and fdatasync stand
// in front of the C library's for every caller, SQLite's included.
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include <toolkit/run.hpp>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "app/app.hpp"
#include "files/recovery.hpp"

namespace {

std::atomic<int> interface_syncs{0};
std::atomic<int> worker_syncs{0};

// The test's own thread is the interface thread: the runtime handles every message there.
void count_sync() {
  (::gettid() == ::getpid() ? interface_syncs : worker_syncs).fetch_add(1);
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  count_sync();
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
  count_sync();
  return real(fd);
}

namespace vorlan {
namespace {

using namespace std::chrono_literals;

TEST(RecoverySyncs, TypingFlushesNothingOnTheInterfaceThread) {
  test::qt_app();
  test::TempDir docs;
  const auto file = docs.path / "draft.fountain";
  test::write_file(file, "INT. HOUSE - DAY\n\nShe waits.\n\nALI\nWell?\n");
  auto booted = test::boot_app({file});
  ASSERT_TRUE(booted->app.recovery_path);
  const auto recovery = *booted->app.recovery_path;
  toolkit::Program<App, Message> window(toolkit::Settings{}, [&] {
    return std::pair{std::move(booted->app), Task::none()};
  });
  App& app = window.app();
  toolkit::Runtime& rt = window.runtime();
  rt.inject(toolkit::event::WindowResized{{1200, 900}, 1});
  rt.pump();
  app.editor.set_focus(1, 0, false);
  ASSERT_TRUE(app.path);

  // Twenty seconds at five keys a second: ten copies asked for, four places noted.
  const int before = interface_syncs.load();
  const int workers_before = worker_syncs.load();
  const toolkit::event::KeyPressed key{toolkit::Key::of("a"), {}, "a", std::nullopt, false};
  for (int i = 1; i <= 100; ++i) {
    rt.inject(key);
    app.clock.advance(200ms);
    if (i % 10 == 0) rt.post(Message::autosave_tick());
    rt.pump();
  }
  EXPECT_EQ(interface_syncs.load() - before, 0);
  EXPECT_GT(worker_syncs.load() - workers_before, 0) << "the copies were flushed on workers";

  // What the workers wrote: the copy, its side file naming the document, and the caret place.
  EXPECT_TRUE(std::filesystem::exists(recovery));
  EXPECT_EQ(test::read_file(files::origin_file(recovery)), app.path->string());
  EXPECT_NE(app.editor.script.blocks[1].text.find("aaaa"), std::string::npos);
  EXPECT_NE(test::read_file(booted->prefs_file()).find("place=-,1,"), std::string::npos);
}

}  // namespace
}  // namespace vorlan
