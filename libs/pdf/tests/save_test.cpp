/*
 * Runs write_file against real folders and reads the outcome back from the file system. A
 * successful write has to replace the old content and keep its permission bits, a failed one has
 * to leave the target as it was, and the private-folder option has to turn down folders that are
 * open to others or reached by a link. The entry counts rely on scratch_folder handing out an
 * empty folder.
 */
#include <vorlan_pdf/save.hpp>

#include "pdf_tools.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vorlan_pdf {
namespace {

namespace fs = std::filesystem;
using vorlan_pdf::testing::scratch_folder;

// Binary mode keeps the bytes unchanged for an exact comparison; a file that cannot be opened
// reads as an empty string.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::size_t entries(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

const std::vector<std::uint8_t> kBytes{'%', 'P', 'D', 'F', '-', '1', '.', '5'};

TEST(WriteFile, ReplacesTheTargetWhole) {
  const fs::path folder = scratch_folder();
  const fs::path target = folder / "script.pdf";
  // The temporary stream closes at the end of this statement, so the old bytes are on file before
  // write_file runs. Being longer than kBytes, they would show as a tail if the file were
  // overwritten without being cut.
  std::ofstream(target) << "an older export that is longer than the new one";
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  ASSERT_TRUE(write_file(target, kBytes));
  EXPECT_EQ(read(target), "%PDF-1.5");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(entries(folder), 1u);  // nothing left beside it
}

TEST(WriteFile, FailureLeavesNoFileAtTheTarget) {
  const fs::path folder = scratch_folder();

  const fs::path missing = folder / "no such folder" / "script.pdf";
  const auto no_folder = write_file(missing, kBytes);
  ASSERT_FALSE(no_folder);
  EXPECT_TRUE(no_folder.error().is<PdfError::Write>());
  EXPECT_NE(message(no_folder.error()).find(missing.string()), std::string::npos);
  EXPECT_FALSE(fs::exists(missing));

  // The rename fails after the bytes were written: the file beside the
  // target goes, and the target stays as it was.
  const fs::path taken = folder / "taken.pdf";
  fs::create_directory(taken);
  std::ofstream(taken / "inside") << "kept";
  ASSERT_FALSE(write_file(taken, kBytes));
  EXPECT_TRUE(fs::is_directory(taken));
  EXPECT_EQ(read(taken / "inside"), "kept");
  // Only `taken` may remain, which also shows that the first failed write did not create its
  // missing parent folder.
  EXPECT_EQ(entries(folder), 1u);
}

TEST(WriteFile, PrivateFolderOnlyAndItsOwnMode) {
  const fs::path folder = scratch_folder();
  const fs::path own = folder / "own";
  fs::create_directory(own);
  fs::permissions(own, fs::perms::owner_all);
  ASSERT_TRUE(write_file(own / "a.pdf", kBytes, {.mode = 0600, .private_folder = true}));
  EXPECT_EQ(fs::status(own / "a.pdf").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // A folder others may enter, and a link to a private one, are refused.
  const fs::path open = folder / "open";
  fs::create_directory(open);
  fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  const fs::path link = folder / "link";
  // The link leads to `own`, which accepted a write above, so a refusal here can only come from
  // the link itself.
  fs::create_directory_symlink(own, link);
  for (const fs::path& refused : {open, link}) {
    const auto written =
        write_file(refused / "b.pdf", kBytes, {.mode = std::nullopt, .private_folder = true});
    ASSERT_FALSE(written) << refused;
    EXPECT_TRUE(written.error().is<PdfError::Write>());
    EXPECT_FALSE(fs::exists(refused / "b.pdf"));
  }
}

}  // namespace
}  // namespace vorlan_pdf
