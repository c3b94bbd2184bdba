// What the program reads: only regular files of a sane size, each refused at once with a reason;
// and a document rewritten in place while it is opened, scanned at start or restored, which gives
// an error or the whole document, never a signal.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vorlan_store/image.hpp>
#include <vorlan_store/serial.hpp>

#include <cstdio>
#include <functional>

#include "../support/app_support.hpp"
#include "files/recovery.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using vorlan_core::script::Block;
using K = vorlan_core::element::ElementKind;

// Runs `body` in a process of its own, which ends with the code `body` returns; a hang past a
// minute ends it by SIGALRM. The wait status.
int in_child(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(60);
    ::_exit(body());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return status;
}

void expect_exit_zero(int status, std::string_view what) {
  SCOPED_TRACE(what);
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A script that spans many pages of a file: text that does not repeat, another for each `seed`.
vorlan_core::script::Script long_script(std::uint32_t seed) {
  vorlan_core::script::Script script;
  std::uint32_t state = seed * 2654435761u;
  script.blocks.push_back(Block::make(K::SceneHeading, "INT. ROOM - DAY"));
  for (int b = 0; b < 600; ++b) {
    std::string text;
    for (int c = 0; c < 120; ++c) {
      state = state * 1664525u + 1013904223u;
      text += static_cast<char>('a' + (state >> 24) % 26);
    }
    script.blocks.push_back(Block::make(K::Action, std::move(text)));
  }
  return script;
}

// An episode whose image spans many pages of the file.
vorlan_store::StoredEpisode long_episode(std::int64_t id) {
  return vorlan_store::StoredEpisode::make(
      id, *vorlan_store::episode_bytes(long_script(static_cast<std::uint32_t>(id))));
}

// Rewrites the file in place, over and over, as a copy over it does: cut to nothing, then
// written again piece by piece. Killed and reaped when dropped.
struct Rewriter {
  pid_t pid = -1;
  explicit Rewriter(const fs::path& file) {
    const std::string bytes = test::read_file(file);
    pid = ::fork();
    if (pid != 0) return;
    while (true) {
      const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
      if (fd < 0) {
        ::usleep(1000);
        continue;
      }
      for (std::size_t at = 0; at < bytes.size(); at += 16384) {
        const std::size_t n = std::min<std::size_t>(16384, bytes.size() - at);
        if (::write(fd, bytes.data() + at, n) < 0) break;
      }
      ::close(fd);
      ::usleep(2000);  // whole for a moment, so that some reads begin on the whole file
    }
  }
  ~Rewriter() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

TEST(Reading, ASerialRewrittenInPlaceWhileReadGivesAnErrorNeverASignal) {
  test::TempDir dir;
  const auto recovery = dir.path / "data" / "recovery";
  fs::create_directories(recovery);
  const auto file = recovery / "session-1-1.vorlan";
  vorlan_store::Serial serial;
  for (std::int64_t id = 1; id <= 6; ++id) serial.after.push_back(long_episode(id));
  serial.next_id = 7;
  vorlan_core::script::Script open;
  open.blocks = {Block::make(K::SceneHeading, "INT. HALL - NIGHT")};
  ASSERT_TRUE(vorlan_store::save_serial(file, open, &serial));
  const auto whole = [](const App& app) { return app.serial && app.serial->count() == 7; };
  const auto told = [](const App& app) {
    return app.toast_shown && !app.toast_shown->ok &&
           app.toast_shown->message.starts_with("Couldn’t open “session-1-1.vorlan”: ") &&
           app.toast_shown->message.size() >
               std::string_view("Couldn’t open “session-1-1.vorlan”: ").size();
  };
  constexpr int kRounds = 30;

  Rewriter rewriting(file);
  expect_exit_zero(in_child([&] {
                     auto b = test::boot_app();
                     for (int i = 0; i < kRounds; ++i) {
                       b->app.toast_shown.reset();
                       b->app.update(Message::opened(file));
                       if (!whole(b->app) && !told(b->app)) return 3;
                     }
                     return 0;
                   }),
                   "opened");
  expect_exit_zero(in_child([&] {
                     for (int i = 0; i < kRounds; ++i) {
                       test::plain_environment();
                       Startup s;
                       s.prefs_path = dir.path / "config" / "prefs.txt";
                       s.fonts_dir = fs::path(VORLAN_FONTS_DIR);
                       s.recovery_path = recovery / "session-2-2.vorlan";
                       const App app = App::boot(std::move(s)).first;
                       // Offered, or, caught being written, left where it is for a later
                       // start: never lost, and never set aside as unreadable, since it is
                       // whole once the writer stops.
                       std::error_code error;
                       if (fs::exists(files::unreadable_file(file), error)) return 4;
                       const bool offered = app.toast_shown && app.toast_shown->action;
                       if (!offered && !fs::exists(file, error)) return 3;
                     }
                     return 0;
                   }),
                   "scanned at start");
  expect_exit_zero(in_child([&] {
                     auto b = test::boot_app();
                     for (int i = 0; i < kRounds; ++i) {
                       b->app.toast_shown.reset();
                       b->app.editor.saved_revision = b->app.editor.revision;
                       b->app.update(Message::restore_recovery(file));
                       if (!whole(b->app) && !told(b->app)) return 3;
                       b->app.set_document({}, std::nullopt, std::nullopt);
                     }
                     return 0;
                   }),
                   "restored");
  {
    // Once the writer stops, with the file whole again, the next start offers it.
    ::kill(rewriting.pid, SIGKILL);
    ::waitpid(rewriting.pid, nullptr, 0);
    rewriting.pid = -1;
    test::plain_environment();
    fs::remove(file);
    ASSERT_TRUE(vorlan_store::save_serial(file, open, &serial));
    Startup s;
    s.prefs_path = dir.path / "config" / "prefs.txt";
    s.fonts_dir = fs::path(VORLAN_FONTS_DIR);
    s.recovery_path = recovery / "session-3-3.vorlan";
    const App app = App::boot(std::move(s)).first;
    EXPECT_TRUE(app.toast_shown && app.toast_shown->action) << "offered once whole";
  }
}

// A serial written over in place by another program that stopped part-way, its open episode's
// pages from two saves: Open refuses it in the writer's words, the script open before stays, and
// the file is left as it is.
TEST(Reading, ASerialOfTwoSavesIsRefusedAtOpen) {
  test::TempDir dir;
  std::string bytes[2];
  std::string first_text;
  for (const int k : {0, 1}) {
    vorlan_store::Serial serial;
    for (std::int64_t id = 2; id <= 6; ++id) serial.after.push_back(long_episode(id + 10 * k));
    serial.open_id = 1;
    serial.next_id = 7;
    const auto open = long_script(100 + std::uint32_t(k));
    if (k == 0) first_text = open.blocks[1].text;
    const auto file = dir.path / ("save-" + std::to_string(k) + ".vorlan");
    ASSERT_TRUE(vorlan_store::save_serial(file, open, &serial));
    bytes[k] = test::read_file(file);
  }
  ASSERT_EQ(bytes[0].size(), bytes[1].size());
  // Pages of the second save up to the middle of the first one's open episode, then the first's.
  const std::size_t page = 4096, at = (bytes[0].find(first_text) / page + 4) * page;
  const auto spliced = dir.path / "spliced.vorlan";
  const std::string mixed = bytes[1].substr(0, at) + bytes[0].substr(at);
  test::write_file(spliced, mixed);
  auto b = test::boot_app();
  App& app = b->app;
  const auto before = app.editor.script.blocks;
  (void)app.update(Message::opened(spliced));
  EXPECT_NE(app.path, spliced);
  EXPECT_EQ(app.editor.script.blocks, before);
  ASSERT_TRUE(app.toast_shown);
  EXPECT_EQ(app.toast_shown->message,
            "Couldn’t open “spliced.vorlan”: the script in this file is damaged; the file was left "
            "as it was");
  EXPECT_EQ(test::read_file(spliced), mixed);
}

// Open takes only a regular file, and one of a sane size: a pipe, a device and a huge file each
// give their reason at once, through the open command's own path, in either format.
TEST(Reading, OpenRefusesWhatIsNotADocumentFileAtOnce) {
  test::TempDir dir;
  for (const char* name : {"pipe.fountain", "pipe.vorlan"})
    ASSERT_EQ(::mkfifo((dir.path / name).c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir.path / "zero.fountain");
  fs::create_symlink("/dev/zero", dir.path / "zero.vorlan");
  {
    // Sparse: a gigabyte of nothing, on no disk.
    const int fd = ::open((dir.path / "huge.fountain").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(1) << 30), 0);
    ::close(fd);
  }
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"pipe.fountain", "this is a pipe, not a file"},
      {"pipe.vorlan", "this is a pipe, not a file"},
      {"zero.fountain", "this is a device, not a file"},
      {"zero.vorlan", "this is a device, not a file"},
      {"huge.fountain", "this file is larger than 200 MB, too large for a script"},
  };
  auto b = test::boot_app();
  // In a process of its own: without the checks a pipe waits for ever and the device is read
  // until memory runs out.
  expect_exit_zero(
      in_child([&] {
        int failed = 0;
        for (const auto& c : cases) {
          b->app.update(Message::opened(dir.path / c.name));
          const std::string want = std::string("Couldn’t open “") + c.name + "”: " + c.reason;
          if (!b->app.toast_shown || b->app.toast_shown->message != want || b->app.path) {
            std::fprintf(stderr, "%s: %s\n", c.name,
                         b->app.toast_shown ? b->app.toast_shown->message.c_str() : "no notice");
            ++failed;
          }
        }
        return failed;
      }),
      "a pipe, a device and a huge file");
}

}  // namespace
}  // namespace vorlan
