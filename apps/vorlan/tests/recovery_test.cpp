// Automatic copies and the recovery files: in place for .vorlan documents, into this run's
// recovery file otherwise; stale results, failures, leftovers of other runs and the restore.
#include <gtest/gtest.h>

#include <vorlan_store/serial.hpp>

#include <thread>

#include "app_support.hpp"
#include "files.hpp"
#include "page_input_support.hpp"
#include "recovery.hpp"
#include "recovery_lock.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using vorlan_core::script::Block;
using K = vorlan_core::element::ElementKind;

vorlan_core::script::Script sample() {
  vorlan_core::script::Script s;
  s.blocks = {Block::make(K::SceneHeading, "INT. KITCHEN - NIGHT"),
              Block::make(K::Action, "Rain on the window.")};
  return s;
}

// Runs an automatic copy's background work and hands its result back to the application.
void finish(App& app, const Task& task) {
  // Null when the update returned something other than background work, for instance because there
  // was nothing to copy. The work runs here on the calling thread, so a test decides what happens
  // between the start of a copy and its result.
  const auto* work = task.get<Task::Perform>();
  ASSERT_NE(work, nullptr);
  auto result = work->work();
  ASSERT_TRUE(result);
  app.update(std::move(*result));
}

// A booted application with the sample script installed and the folder for its recovery file in
// place. The order of the members matters: app refers into b, so b has to be initialised first.
struct Fixture {
  std::unique_ptr<test::Booted> b = test::boot_app();
  App& app = b->app;
  // Reads the application's current path at each call and needs it to be set.
  fs::path recovery() const { return *app.recovery_path; }
  Fixture() {
    fs::create_directories(recovery().parent_path());
    test::install(app, sample());
  }
};

TEST(Recovery, VorlanDocumentIsCopiedInPlaceAndCountsAsSaved) {
  Fixture f;
  const fs::path file = f.b->dir.path / "d.vorlan";
  ASSERT_TRUE(files::write_to(f.app, file, true));
  test::type(f.app, "more");
  // The task is held back rather than finished, which leaves the copy running for the checks that
  // follow.
  Task task = f.app.update(Message::autosave_tick());
  EXPECT_TRUE(f.app.auto_copy.running);
  EXPECT_TRUE(f.app.update(Message::autosave_tick()).is_none()) << "one copy at a time";
  finish(f.app, task);
  EXPECT_FALSE(f.app.auto_copy.running);
  EXPECT_EQ(f.app.editor.saved_revision, f.app.editor.revision);
  EXPECT_FALSE(fs::exists(f.recovery()));
  // Reads the file back, since matching revisions alone would not show that the typed text reached
  // the disk.
  EXPECT_EQ(vorlan_store::load_serial(file)->script.blocks.back().text,
            f.app.editor.script.blocks.back().text);
}

TEST(Recovery, OtherDocumentsGoToTheRecoveryFileWithTheirOrigin) {
  Fixture f;
  const fs::path fountain = f.b->dir.path / "d.fountain";
  ASSERT_TRUE(files::write_to(f.app, fountain, true));
  test::type(f.app, "x");
  finish(f.app, f.app.update(Message::autosave_tick()));
  EXPECT_NE(f.app.editor.saved_revision, f.app.editor.revision) << "a recovery copy is no save";
  // The application has to remember what it last copied apart from what was last saved: the
  // document still counts as unsaved, yet the tick has no work.
  EXPECT_TRUE(f.app.update(Message::autosave_tick()).is_none()) << "nothing new to copy";
  ASSERT_TRUE(fs::exists(f.recovery()));
  EXPECT_EQ(test::read_file(files::origin_file(f.recovery())), fountain.string());

  // The next document has no path: the earlier side file must not name it.
  f.app.update(Message::new_script());
  // The document has unsaved changes, so the new script waits for this answer before it replaces
  // the old one.
  f.app.update(Message::unsaved_choice(
      {editing::Pending{editing::Pending::New{}}, editing::Answer::DontSave}));
  test::type(f.app, "untitled words");
  finish(f.app, f.app.update(Message::autosave_tick()));
  EXPECT_FALSE(fs::exists(files::origin_file(f.recovery())));

  // A restore in a later run gives an untitled, unsaved document.
  auto next = test::boot_app();
  // A second application restores the first one's file; the fixture must still be alive, as the
  // file lies in its folder.
  next->app.update(Message::restore_recovery(f.recovery()));
  EXPECT_FALSE(next->app.path);
  EXPECT_NE(next->app.editor.saved_revision, next->app.editor.revision);
  EXPECT_NE(next->app.editor.script.blocks.back().text.find("untitled words"), std::string::npos);
  EXPECT_FALSE(fs::exists(f.recovery()));
}

TEST(Recovery, LateResultForAReplacedDocumentChangesNothing) {
  Fixture f;
  const fs::path file = f.b->dir.path / "d.vorlan";
  ASSERT_TRUE(files::write_to(f.app, file, true));
  test::type(f.app, "x");
  // Taken before the document is opened again and finished after it, so its result belongs to a
  // document that is no longer there.
  Task task = f.app.update(Message::autosave_tick());
  (void)files::open_path(f.app, file);
  test::type(f.app, "y");
  // Read after the new edit, just before the late result arrives. If that result were accepted,
  // the mark could move and "y" could pass for saved.
  const auto saved = f.app.editor.saved_revision;
  finish(f.app, task);
  // The late result still ends the running copy; otherwise the one-at-a-time rule would block
  // later ticks.
  EXPECT_FALSE(f.app.auto_copy.running);
  EXPECT_EQ(f.app.editor.saved_revision, saved);
}

TEST(Recovery, FailingCopiesShowOneNotice) {
  Fixture f;
  // The parent folder is not created, so writing the copy fails.
  f.app.recovery_path = f.b->dir.path / "missing-folder" / "session.vorlan";
  test::type(f.app, "x");
  finish(f.app, f.app.update(Message::autosave_tick()));
  ASSERT_TRUE(f.app.toast_shown);
  EXPECT_TRUE(f.app.toast_shown->message.starts_with("Couldn’t save: "));
  f.app.toast_shown.reset();
  // A new edit gives the next tick something to copy. That copy fails too, but with the first
  // notice already dismissed no second one may appear.
  test::type(f.app, "y");
  finish(f.app, f.app.update(Message::autosave_tick()));
  EXPECT_FALSE(f.app.toast_shown);
}

TEST(Recovery, LeftoverIsTheNewestNotOwnNotLocked) {
  test::TempDir dir;
  const auto own = dir.path / "session-3-3.vorlan";
  const auto older = dir.path / "session-1-1.vorlan";
  const auto newer = dir.path / "session-2-2.vorlan";
  const auto live = dir.path / "session-4-4.vorlan";
  for (const auto& p : {own, older, newer, live}) test::write_file(p, "x");
  test::write_file(dir.path / "notes.txt", "x");
  const auto now = fs::file_time_type::clock::now();
  // Times are set by hand, because files written one after another could carry equal or nearly
  // equal times.
  fs::last_write_time(older, now - std::chrono::hours(2));
  fs::last_write_time(newer, now - std::chrono::hours(1));
  fs::last_write_time(own, now);
  fs::last_write_time(live, now);
  // The lock is taken by this same process and must still count as held elsewhere, which lets one
  // process play both runs.
  auto lock = files::RecoveryLock::take(live);
  ASSERT_TRUE(lock.held());
  EXPECT_TRUE(files::locked_elsewhere(live));
  // The two most recent files are ruled out, own as this run's file and live by its lock, so the
  // choice falls to the one an hour old over the one two hours old.
  EXPECT_EQ(files::leftover_recovery(own), newer);
  lock.release();
  // With the lock gone, live is the newest candidate, which shows that the lock alone kept it out.
  EXPECT_EQ(files::leftover_recovery(own), live);
  // A folder that does not exist gives no leftover rather than an error.
  EXPECT_EQ(files::leftover_recovery(dir.path / "none" / "x.vorlan"), std::nullopt);
}

TEST(Recovery, RestoreInstallsUnderTheOriginAndDeletesTheFiles) {
  Fixture f;
  const fs::path origin = f.b->dir.path / "mine.vorlan";
  ASSERT_TRUE(vorlan_store::save_serial(f.recovery(), sample(), nullptr));
  // The side file holds the origin's path as plain text. No file exists at that path yet, and the
  // restore must take it all the same.
  test::write_file(files::origin_file(f.recovery()), origin.string());
  // Stands for the offer shown at the start, to check that a restore takes it down.
  f.app.toast_shown = Toast{"offer", ToastAction{ToastAction::RestoreRecovery{f.recovery()}},
                            std::nullopt, true, false};
  Task task = f.app.update(Message::restore_recovery(f.recovery()));
  EXPECT_NE(task.get<Task::Widget>(), nullptr) << "the pages scroll to the top";
  ASSERT_TRUE(f.app.path);
  EXPECT_EQ(*f.app.path, origin);
  EXPECT_FALSE(f.app.toast_shown);
  EXPECT_FALSE(fs::exists(f.recovery()));
  EXPECT_FALSE(fs::exists(files::origin_file(f.recovery())));
  // Unsaved, so the next tick copies it in place to its own file.
  finish(f.app, f.app.update(Message::autosave_tick()));
  EXPECT_TRUE(fs::exists(origin));

  // An unreadable file stays, with the open-failure notice.
  test::write_file(f.recovery(), "garbage");
  f.app.update(Message::restore_recovery(f.recovery()));
  EXPECT_TRUE(f.app.toast_shown->message.starts_with("Couldn’t open that file: "));
  // Only a successful restore may delete the recovery file, since it can be the last copy of the
  // writer's words.
  EXPECT_TRUE(fs::exists(f.recovery()));
}

TEST(Recovery, SessionPathNamesStartAndProcess) {
  test::TempDir dir;
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, which may invalidate the pointer; afterwards old serves only to tell
  // whether the variable was set.
  const std::string kept = old ? old : "";
  ::setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
  const auto path = files::session_recovery_path();
  // Put back before the first assertion, because a failing ASSERT leaves the test at once and
  // would carry the temporary folder into later tests.
  if (old)
    ::setenv("XDG_DATA_HOME", kept.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  ASSERT_TRUE(path);
  // Asking for the path also creates its folder.
  EXPECT_TRUE(fs::is_directory(path->parent_path()));
  const std::string name = path->filename().string();
  EXPECT_TRUE(name.starts_with("session-"));
  // The process number ends the name, so two runs alive at the same time get different files:
  // process 4242 gives a name ending in "-4242.vorlan".
  EXPECT_TRUE(name.ends_with("-" + std::to_string(::getpid()) + ".vorlan"));
}

}  // namespace
}  // namespace vorlan
