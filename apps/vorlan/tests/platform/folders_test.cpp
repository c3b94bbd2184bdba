/*
 * Checks the folders derived from an Env that each test fills in by hand. The base folders are
 * compared as paths only, while the runtime folder is looked up on disk, since its mode matters as
 * much as its place.
 */
#include "platform/folders.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "../support/child.hpp"

namespace vorlan::platform::folders {
namespace {

namespace fs = std::filesystem;

TEST(Folders, BaseFoldersFollowXdgThenHome) {
  Env env;
  env.home = "/home/ayesha";
  EXPECT_EQ(config(env), fs::path("/home/ayesha/.config/vorlan"));
  EXPECT_EQ(cache(env), fs::path("/home/ayesha/.cache/vorlan"));
  EXPECT_EQ(data(env), fs::path("/home/ayesha/.local/share/vorlan"));

  env.cache_home = "/var/cache/me";
  env.config_home = "relative/ignored";  // only absolute values count
  EXPECT_EQ(cache(env), fs::path("/var/cache/me/vorlan"));
  EXPECT_EQ(config(env), fs::path("/home/ayesha/.config/vorlan"));

  // Without a usable home, config has nothing to fall back on and gives none, while cache still
  // follows its own absolute cache_home.
  env.home = "not-absolute";
  EXPECT_EQ(config(env), std::nullopt);
  EXPECT_EQ(cache(env), fs::path("/var/cache/me/vorlan"));
}

TEST(Folders, RuntimeIsPrivate) {
  test::TempFolder dir;
  ::chmod(dir.path().c_str(), 0700);
  Env env;
  env.runtime_dir = dir.path().string();
  const auto in_runtime = runtime(env);
  ASSERT_TRUE(in_runtime.has_value());
  EXPECT_EQ(*in_runtime, dir.path() / "vorlan");
  struct stat info {};
  ASSERT_EQ(::stat(in_runtime->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // An empty runtime_dir makes runtime choose another place, which must be just as private.
  env.runtime_dir.clear();
  const auto made = runtime(env);
  ASSERT_TRUE(made.has_value());
  ASSERT_EQ(::stat(made->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  fs::remove(*made);
}

}  // namespace
}  // namespace vorlan::platform::folders
