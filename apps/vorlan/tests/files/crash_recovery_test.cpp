// Crash recovery of the built program: text typed into an unsaved document reaches this run's
// recovery file within a few seconds, survives SIGKILL and is offered and brought back by the
// next start, however often and whenever it is killed; two instances running at once never take
// each other's recovery file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vorlan_store/serial.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <thread>

#include "../support/app_support.hpp"
#include "files/recovery.hpp"

extern char** environ;

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Running {
  pid_t pid = -1;
  ~Running() { kill(); }
  void kill() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
  }
};

// Starts the program headless with its folders under `home`, the documents in `args`.
Running start(const fs::path& home, const std::vector<std::string>& extra,
              std::vector<std::string> args = {}) {
  std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen",
                               "LC_ALL=C",
                               "HOME=" + home.string(),
                               "XDG_CONFIG_HOME=" + (home / "config").string(),
                               "XDG_DATA_HOME=" + (home / "data").string(),
                               "XDG_CACHE_HOME=" + (home / "cache").string(),
                               "XDG_RUNTIME_DIR=" + (home / "run").string()};
  fs::create_directories(home / "run");
  fs::permissions(home / "run", fs::perms::owner_all);
  for (const auto& e : extra) env.push_back(e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = VORLAN_BINARY;
  std::vector<char*> argv{program.data()};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  Running r;
  EXPECT_EQ(::posix_spawn(&r.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  return r;
}

std::vector<fs::path> recovery_files(const fs::path& home) {
  std::vector<fs::path> out;
  std::error_code error;
  for (const auto& e : fs::directory_iterator(home / "data" / "vorlan" / "recovery", error))
    if (e.path().extension() == ".vorlan") out.push_back(e.path());
  return out;
}

// Waits up to 20 s for a recovery file holding the text; its path, or none.
std::optional<fs::path> wait_for(const fs::path& home, std::string_view text,
                                 const std::optional<fs::path>& other_than = std::nullopt) {
  for (int i = 0; i < 200; ++i) {
    for (const auto& p : recovery_files(home))
      if ((!other_than || p != *other_than) && test::read_file(p).find(text) != std::string::npos)
        return p;
    std::this_thread::sleep_for(100ms);
  }
  return std::nullopt;
}

TEST(CrashRecovery, KilledRunIsOfferedAndRestored) {
  test::TempDir home;
  Running first = start(home.path, {"VORLAN_TEST_TYPE=ZEBRA CROSSING"});
  const auto left = wait_for(home.path, "ZEBRA CROSSING");
  ASSERT_TRUE(left) << "the automatic copy reached the recovery file";
  first.kill();
  ASSERT_TRUE(fs::exists(*left));

  // The next run offers the file and takes the offer: the text is back in its document, which
  // is unsaved, so it goes to the new run's own recovery file and the old file is gone.
  Running second = start(home.path, {"VORLAN_TEST_RESTORE=1"});
  const auto back = wait_for(home.path, "ZEBRA CROSSING", left);
  ASSERT_TRUE(back) << "the restored text was copied again";
  // The old file goes once the copy is on disk, a moment after it appears.
  for (int i = 0; i < 50 && fs::exists(*left); ++i) std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(fs::exists(*left));
}

TEST(CrashRecovery, TwoInstancesKeepTheirOwnFiles) {
  test::TempDir home;
  Running a = start(home.path, {"VORLAN_TEST_TYPE=FIRST RUN"});
  const auto a_file = wait_for(home.path, "FIRST RUN");
  ASSERT_TRUE(a_file);
  // The second instance sees the first one's live file and must neither offer nor delete it.
  Running b = start(home.path, {"VORLAN_TEST_TYPE=SECOND RUN", "VORLAN_TEST_RESTORE=1"});
  const auto b_file = wait_for(home.path, "SECOND RUN", a_file);
  ASSERT_TRUE(b_file);
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(fs::exists(*a_file));
  EXPECT_NE(test::read_file(*a_file).find("FIRST RUN"), std::string::npos);
  EXPECT_EQ(test::read_file(*b_file).find("FIRST RUN"), std::string::npos);
}

// The marks a run types ("(k12a)"), found in a text.
std::set<std::string> marks_in(std::string_view text) {
  std::set<std::string> out;
  for (std::size_t at = text.find("(k"); at != std::string_view::npos;
       at = text.find("(k", at + 1)) {
    std::size_t end = at + 2;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end > at + 2 && end + 1 < text.size() && text[end] >= 'a' && text[end] <= 'c' &&
        text[end + 1] == ')')
      out.insert(std::string(text.substr(at, end - at + 2)));
  }
  return out;
}

std::optional<std::string> script_text(const fs::path& file) {
  auto loaded = vorlan_store::load_serial(file);
  if (!loaded) return std::nullopt;
  std::string out;
  for (const auto& b : loaded->script.blocks) out += " " + b.text + "\n";
  return out;
}

// Kills the built program at random moments while it restores, types, copies, saves in place
// and exports, and starts it again each time. Whatever reached the disk before a kill (the
// marks seen in a recovery copy or in the saved document) is in the copy the next start offers,
// or in the document itself when there is nothing to offer; the offered copy opens whole and
// the export is missing or whole. VORLAN_KILL_RUNS sets the number of kills (20 by default).
TEST(CrashRecovery, KillsAtRandomNeverLoseWhatReachedTheDisk) {
  int runs = 20;
  if (const char* n = std::getenv("VORLAN_KILL_RUNS")) runs = std::max(1, std::atoi(n));
  test::TempDir home;
  const fs::path doc = home.path / "draft.fountain";
  const fs::path pdf = home.path / "draft.pdf";
  const fs::path folder = home.path / "data" / "vorlan" / "recovery";
  test::write_file(doc, "INT. ROOM - DAY\n\nStart.\n");
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::set<std::string> reached;  // on disk before a kill

  const auto look = [&] {
    for (const auto& p : recovery_files(home.path))
      if (const auto text = script_text(p)) reached.merge(marks_in(*text));
    reached.merge(marks_in(test::read_file(doc)));
  };
  for (int i = 0; i < runs; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    const std::string k = "(k" + std::to_string(i);
    const std::string steps = "type:" + k + "a)|wait:700|save|wait:100|type:" + k +
                              "b)|wait:500|pdf:" + pdf.string() + "|wait:100|type:" + k + "c)";
    Running run =
        start(home.path, {"VORLAN_TEST_RESTORE=1", "VORLAN_TEST_STEPS=" + steps}, {doc.string()});
    // The clock starts once the application object exists (its run's lock file is there), so
    // that the kills fall in its life and not in the start-up of the toolkit.
    const std::string lock_tail = "-" + std::to_string(run.pid) + ".lock";
    for (int wait = 0; wait < 300; ++wait) {
      std::error_code error;
      bool up = false;
      for (const auto& e : fs::directory_iterator(folder, error))
        up = up || e.path().filename().string().ends_with(lock_tail);
      if (up) break;
      std::this_thread::sleep_for(20ms);
    }
    // The first run is killed only once its copy holds what it typed after its save (or after
    // a long wait), so that a loaded machine cannot make every run die before that step.
    const bool patient = i == 0;
    const auto until =
        std::chrono::steady_clock::now() +
        (patient ? std::chrono::milliseconds(20000)
                 : std::chrono::milliseconds(std::uniform_int_distribution(100, 4500)(random)));
    while (std::chrono::steady_clock::now() < until) {
      look();
      if (patient && reached.contains(k + "b)")) break;
      std::this_thread::sleep_for(40ms);
    }
    run.kill();
    look();

    const auto offered = files::leftover_recovery(folder / "session-0-0.vorlan");
    std::set<std::string> kept;
    if (offered) {
      const auto text = script_text(*offered);
      ASSERT_TRUE(text) << "the offered copy opens";
      kept = marks_in(*text);
    } else {
      kept = marks_in(test::read_file(doc));
    }
    std::string shown;
    for (const auto& mark : kept) shown += " " + mark;
    // What the folder held, for a failure to say which copy was passed over and why.
    std::string listing;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(folder, error)) {
      const auto text = e.path().extension() == ".vorlan" ? script_text(e.path()) : std::nullopt;
      std::string marks;
      if (text)
        for (const auto& mark : marks_in(*text)) marks += " " + mark;
      listing += "\n  " + e.path().filename().string() + " " +
                 std::to_string(e.is_regular_file(error) ? e.file_size(error) : 0) + " bytes" +
                 (text ? ":" + marks : " (not read)");
    }
    std::string in_document;
    for (const auto& mark : marks_in(test::read_file(doc))) in_document += " " + mark;
    for (const auto& mark : reached)
      EXPECT_TRUE(kept.contains(mark))
          << mark << " was lost; kept in " << (offered ? offered->string() : doc.string()) << ":"
          << shown << "\nthe folder:" << listing << "\nthe document:" << in_document;
    if (fs::exists(pdf)) {
      const std::string bytes = test::read_file(pdf);
      EXPECT_TRUE(bytes.starts_with("%PDF") &&
                  bytes.find("%%EOF", bytes.size() - 8) != std::string::npos)
          << "the export is whole";
    }
    if (HasFailure()) break;
  }
  EXPECT_GT(reached.size(), 2u) << "the runs lived long enough to write something";
  if (runs >= 20) {
    EXPECT_TRUE(std::ranges::any_of(reached, [](const std::string& m) {
      return m.ends_with("b)");
    })) << "some run lived to copy what it typed after its save";
  }
}

}  // namespace
}  // namespace vorlan
