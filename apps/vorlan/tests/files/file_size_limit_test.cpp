// A save under a file-size limit fails and leaves the file whole, rather than the limit's signal
// ending the program in the middle of the write.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../support/app_support.hpp"
#include "app/start_window.hpp"
#include "files/files.hpp"

namespace vorlan {
namespace {

TEST(FileSizeLimit, ASaveOverTheLimitFailsAndKeepsTheFile) {
  test::TempDir dir;
  const auto file = dir.path / "draft.fountain";
  test::write_file(file, "INT. ROOM - DAY\n");
  auto b = test::boot_app();
  App& app = b->app;
  std::string long_action(20000, 'x');
  app.editor.script.blocks.back().text = long_action;

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    prepare_process();
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(files::write_to(app, file) ? 10 : 20);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 20);
  EXPECT_EQ(test::read_file(file), "INT. ROOM - DAY\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path / "draft.fountain.part"));
}

}  // namespace
}  // namespace vorlan
