#include <vorlan_formats/docx.hpp>

#include "docx_test_support.hpp"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vorlan_formats::docx {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

const Bytes kNew = {'n', 'e', 'w'};

TEST(DocxSave, WritesAndReplacesKeepingPermissions) {
  testing::Scratch scratch;
  const auto target = scratch.path / "Script.docx";
  ASSERT_TRUE(save(target, kNew).has_value());
  EXPECT_EQ(testing::read_text(target), "new");

  ::chmod(target.c_str(), 0640);
  const Bytes longer(100000, 'x');
  ASSERT_TRUE(save(target, longer).has_value());
  EXPECT_EQ(testing::read_text(target), std::string(100000, 'x'));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(listing(scratch.path),
            std::vector<std::string>{"Script.docx"});  // nothing left beside it
}

// A write that cannot finish reports the system's reason and leaves neither
// a partial target nor the file it was writing beside it.
TEST(DocxSave, FailureLeavesNothingHalfWritten) {
  testing::Scratch scratch;
  // The target is a folder holding a file: it must stay exactly so.
  const auto folder_target = scratch.path / "taken.docx";
  fs::create_directories(folder_target);
  testing::write_bytes(folder_target / "inside", kNew);

  struct Case {
    fs::path path;
  };
  const Case cases[] = {
      {scratch.path / "missing" / "Script.docx"}, {folder_target}, {scratch.path / ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const auto result = save(c.path, kNew);
    ASSERT_FALSE(result.has_value());
    EXPECT_FALSE(message(result.error()).empty());
  }
  EXPECT_EQ(listing(scratch.path), std::vector<std::string>{"taken.docx"});
  EXPECT_EQ(listing(folder_target), std::vector<std::string>{"inside"});
  EXPECT_FALSE(fs::exists(scratch.path / "missing"));
}

// A write cut short midway (here by a file-size limit) keeps the old file
// whole at the target.
TEST(DocxSave, WriteCutShortKeepsTheOldFile) {
  testing::Scratch scratch;
  const auto target = scratch.path / "Script.docx";
  testing::write_bytes(target, kNew);

  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto result = save(target, Bytes(100000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(result.has_value());
  EXPECT_FALSE(message(result.error()).empty());
  EXPECT_EQ(testing::read_text(target), "new");
  EXPECT_EQ(listing(scratch.path), std::vector<std::string>{"Script.docx"});
}

}  // namespace
}  // namespace vorlan_formats::docx
