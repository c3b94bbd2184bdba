// The permissions of every file the program writes: copies of the writer's scripts, their side
// files and the preferences (which list the recent documents) are private; a document or export
// written over a file keeps that file's mode; a new one gets the usual mode less the umask.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vorlan_store/serial.hpp>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "../support/pool_work.hpp"
#include "files/files.hpp"
#include "files/recovery.hpp"
#include "files/recovery_lock.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using vorlan_core::script::Block;
using K = vorlan_core::element::ElementKind;

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

void copy_now(App& app) {
  const Task task = app.update(Message::autosave_tick());
  const auto* work = task.get<Task::Perform>();
  ASSERT_NE(work, nullptr);
  auto result = work->work();
  ASSERT_TRUE(result);
  app.update(std::move(*result));
  ASSERT_FALSE(app.toast_shown && !app.toast_shown->ok) << app.toast_shown->message;
}

struct Umask {
  mode_t old = ::umask(022);
  ~Umask() { ::umask(old); }
};

TEST(FileModes, PrivateCopiesAndKeptModes) {
  const Umask umask;
  vorlan_core::script::Script script;
  script.blocks = {Block::make(K::SceneHeading, "INT. ROOM - DAY"),
                   Block::make(K::Action, "Rain.")};

  // As an earlier version left them: an open recovery folder holding a leftover copy, and
  // preferences anyone could read.
  auto b = test::boot_app({}, std::string("zoom=1\n"));
  App& app = b->app;
  ::chmod(b->prefs_file().c_str(), 0644);
  const fs::path recovery = app.recovery_path->parent_path();
  fs::create_directories(recovery);
  ::chmod(recovery.c_str(), 0755);
  const fs::path leftover = recovery / "session-0-0.vorlan";
  ASSERT_TRUE(vorlan_store::save_serial(leftover, script, nullptr));
  test::install(app, script);
  const fs::path dir = b->dir.path;

  const auto check = [](const fs::path& file, mode_t mode) {
    SCOPED_TRACE(file);
    EXPECT_EQ(mode_of(file), mode);
  };

  // Files written over keep their mode; new ones get the usual mode less the umask.
  const fs::path kept_vorlan = dir / "kept.vorlan";
  ASSERT_TRUE(vorlan_store::save_serial(kept_vorlan, script, nullptr));
  for (const char* name : {"kept.fountain", "kept.fdx", "kept.pdf", "kept.docx", "kept.csv"})
    test::write_file(dir / name, "old");
  for (const char* name :
       {"kept.vorlan", "kept.fountain", "kept.fdx", "kept.pdf", "kept.docx", "kept.csv"})
    ::chmod((dir / name).c_str(), 0640);
  // The work handed to workers is run here: the preferences, which the saves' recent list
  // changes, are written there.
  const auto update = [&](Message m) { test::run_pool_work(app.update(std::move(m))); };
  const auto export_as = [&](files::Format format, const fs::path& path) {
    update(Message::export_as_to(ExportTarget{std::uint8_t(format), path}));
  };
  ASSERT_TRUE(files::write_to(app, dir / "kept.fountain", true));
  ASSERT_TRUE(files::write_to(app, dir / "new.fountain", true));
  export_as(files::Format::FinalDraft, dir / "kept.fdx");
  export_as(files::Format::Word, dir / "kept.docx");
  update(Message::export_to(dir / "kept.pdf"));
  update(Message::export_to(dir / "new.pdf"));
  update(Message::export_breakdown_to(dir / "kept.csv"));
  for (const char* name : {"kept.fountain", "kept.fdx", "kept.pdf", "kept.docx", "kept.csv"})
    check(dir / name, 0640);
  check(dir / "new.fountain", 0644);
  check(dir / "new.pdf", 0644);
  check(b->prefs_file(), 0600);

  // A copy of a document that is no .vorlan goes to this run's recovery file, in a folder only
  // its owner may enter.
  test::type(app, " More.");
  copy_now(app);
  const fs::path own = *app.recovery_path;
  check(recovery, 0700);
  check(own, 0600);
  check(files::origin_file(own), 0600);
  check(files::lock_file(own), 0600);

  // A restored copy, copied again, is named in a side file of its own.
  app.update(Message::save());
  app.update(Message::restore_recovery(leftover));
  ASSERT_EQ(app.auto_copy.rescued, leftover);
  test::type(app, " Again.");
  copy_now(app);
  check(own, 0600);
  check(fs::path(own).replace_extension("rescues"), 0600);

  // A .vorlan document replaced whole by Save As, then saved and copied in place.
  ASSERT_TRUE(files::write_to(app, kept_vorlan, true));
  check(kept_vorlan, 0640);
  test::type(app, " In place.");
  app.update(Message::save());
  test::type(app, " Copied.");
  copy_now(app);
  check(kept_vorlan, 0640);
  ASSERT_TRUE(files::write_to(app, dir / "new.vorlan", true));
  check(dir / "new.vorlan", 0644);
}

}  // namespace
}  // namespace vorlan
