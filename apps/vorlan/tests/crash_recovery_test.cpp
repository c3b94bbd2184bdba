// Crash recovery of the built program: text typed into an unsaved document reaches this run's
// recovery file within a few seconds, survives SIGKILL and is offered and brought back by the
// next start; two instances running at once never take each other's recovery file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app_support.hpp"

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

// Starts the program headless with its folders under `home`.
Running start(const fs::path& home, const std::vector<std::string>& extra) {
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
  char* argv[] = {program.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  Running r;
  EXPECT_EQ(::posix_spawn(&r.pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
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

}  // namespace
}  // namespace vorlan
