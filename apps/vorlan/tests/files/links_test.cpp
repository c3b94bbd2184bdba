// Saving a script reached through a symbolic link writes the file the link names, and the link
// stays; saving one with other hard links keeps every name reading the new text.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "script_file_support.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using test::type_at_end;

TEST(Links, SavingThroughALinkWritesTheFileItNames) {
  const struct {
    const char* name;
    const char* link;
    bool relative;
  } cases[] = {
      {"Fountain, absolute link", "Link.fountain", false},
      {"Fountain, relative link", "Link.fountain", true},
      {"Final Draft", "Link.fdx", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const auto scripts = dir.path / "scripts", desk = dir.path / "desk";
    // The target takes the link's extension but another stem, so Link.fdx leads to Real.fdx and
    // the notice checked below shows which of the two names was used.
    const auto real = scripts / (std::string("Real") + fs::path(c.link).extension().string());
    const auto link = desk / c.link;
    test::write_file(real, fs::path(c.link).extension() == ".fdx"
                               ? "<?xml version=\"1.0\"?><FinalDraft><Content><Paragraph "
                                 "Type=\"Action\"><Text>Rain.</Text></Paragraph></Content>"
                                 "</FinalDraft>"
                               : "EXT. PORCH - DAY\n\nRain.\n");
    fs::create_directories(desk);
    // A relative target is resolved from the folder holding the link, so from desk
    // "../scripts/Real.fountain" reaches the file in scripts.
    fs::create_symlink(c.relative ? fs::path("../scripts") / real.filename() : real, link);
    auto booted = test::boot_app({link});
    App& app = booted->app;
    // The document keeps the link's own path, not the resolved one, so the save has to follow the
    // link itself.
    ASSERT_EQ(app.path, link);
    type_at_end(app, " Sun.");
    (void)app.update(test::ctrl("s"));
    ASSERT_TRUE(app.toast_shown);
    EXPECT_EQ(app.toast_shown->message, std::string("Saved ") + c.link);
    // Renaming a fresh file over this path would turn the link into a regular file and leave the
    // real one with its old text.
    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays";
    EXPECT_NE(test::read_file(real).find("Rain. Sun."), std::string::npos) << "its file is written";
  }
}

TEST(Links, SavingAHardLinkedScriptKeepsEveryName) {
  test::TempDir dir;
  const auto one = dir.path / "one.fountain", other = dir.path / "elsewhere" / "other.fountain";
  test::write_file(one, "EXT. PORCH - DAY\n\nRain.\n");
  fs::create_directories(other.parent_path());
  // Both names now share one inode, so a save that replaced "one" by renaming would drop the link
  // count to 1 and leave "other" with the old text.
  fs::create_hard_link(one, other);
  ::chmod(one.c_str(), 0640);
  auto booted = test::boot_app({one});
  App& app = booted->app;
  type_at_end(app, " Sun.");
  (void)app.update(test::ctrl("s"));
  EXPECT_EQ(app.editor.saved_revision, app.editor.revision);
  EXPECT_EQ(fs::hard_link_count(one), 2u);
  EXPECT_TRUE(fs::equivalent(one, other));
  EXPECT_EQ(test::read_file(other), test::read_file(one));
  // Equal contents would also hold if nothing had been written, so the typed words are looked for
  // too.
  EXPECT_NE(test::read_file(other).find("Rain. Sun."), std::string::npos);
  // The 0640 set before opening differs from the 0644 a new file gets under the common umask 022,
  // so a mode lost in saving shows here.
  EXPECT_EQ(fs::status(one).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  for (const auto& e : fs::directory_iterator(dir.path))
    EXPECT_FALSE(e.path().filename().string().starts_with(".")) << "nothing left beside it";
}

}  // namespace
}  // namespace vorlan
