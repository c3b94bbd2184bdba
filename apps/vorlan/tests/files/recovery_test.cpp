// Automatic copies and the recovery files: in place for .vorlan documents, into this run's
// recovery file otherwise; stale results, failures, leftovers of other runs and the restore.
#include <gtest/gtest.h>

#include <vorlan_store/document.hpp>
#include <vorlan_store/error.hpp>
#include <vorlan_store/serial.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <thread>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "editing/pending.hpp"
#include "files/files.hpp"
#include "files/recovery.hpp"
#include "files/recovery_lock.hpp"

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
  const auto* work = task.get<Task::Perform>();
  ASSERT_NE(work, nullptr);
  auto result = work->work();
  ASSERT_TRUE(result);
  app.update(std::move(*result));
}

struct Fixture {
  std::unique_ptr<test::Booted> b = test::boot_app();
  App& app = b->app;
  fs::path recovery() const { return *app.recovery_path; }
  Fixture() {
    fs::create_directories(recovery().parent_path());
    test::install(app, sample());
  }
  // The document saved as a .vorlan file, which is copied in place.
  fs::path saved_in_place() {
    const fs::path file = b->dir.path / "d.vorlan";
    EXPECT_TRUE(files::write_to(app, file, true));
    return file;
  }
};

TEST(Recovery, VorlanDocumentIsCopiedInPlaceAndCountsAsSaved) {
  Fixture f;
  const fs::path file = f.saved_in_place();
  test::type(f.app, "more");
  Task task = f.app.update(Message::autosave_tick());
  EXPECT_TRUE(f.app.auto_copy.running);
  EXPECT_TRUE(f.app.update(Message::autosave_tick()).is_none()) << "one copy at a time";
  finish(f.app, task);
  EXPECT_FALSE(f.app.auto_copy.running);
  EXPECT_EQ(f.app.editor.saved_revision, f.app.editor.revision);
  EXPECT_FALSE(fs::exists(f.recovery()));
  EXPECT_EQ(vorlan_store::load_serial(file)->script.blocks.back().text,
            f.app.editor.script.blocks.back().text);
}

// Closed within a second of typing, a .vorlan document takes no copy while "Save changes?" is
// showing: "Don't Save" leaves its file as it was, and "Cancel" lets the copies go on.
TEST(Recovery, NoCopyInPlaceWhileTheUnsavedQuestionIsAsked) {
  Fixture f;
  const fs::path file = f.saved_in_place();
  const auto on_disk = [&] { return vorlan_store::load_serial(file)->script.blocks; };
  const auto kept = on_disk();
  test::type(f.app, " word");
  ASSERT_NE(f.app.editor.script.blocks, kept);
  Task task = f.app.update(Message::close_requested({}));
  const auto* ask = task.get<Task::Ask>();
  ASSERT_NE(ask, nullptr);
  const auto answer = [&](editing::Answer a) { return f.app.update(ask->then(std::size_t(a))); };
  EXPECT_TRUE(f.app.update(Message::autosave_tick()).is_none());
  EXPECT_EQ(on_disk(), kept);
  answer(editing::Answer::Cancel);
  finish(f.app, f.app.update(Message::autosave_tick()));
  const auto copied = f.app.editor.script.blocks;
  EXPECT_EQ(on_disk(), copied);

  test::type(f.app, " more");
  task = f.app.update(Message::close_requested({}));
  ask = task.get<Task::Ask>();
  ASSERT_NE(ask, nullptr);
  EXPECT_TRUE(f.app.update(Message::autosave_tick()).is_none());
  const Task closed = answer(editing::Answer::DontSave);
  EXPECT_NE(test::find_task<Task::Window>(closed), nullptr);
  EXPECT_EQ(on_disk(), copied);
}

// Closed while a copy in place is under way: the question waits for it, and then asks of what
// the file lacks, or nothing when the copy took every word.
TEST(Recovery, TheUnsavedQuestionWaitsForTheCopyUnderWay) {
  for (const bool typed_after : {false, true}) {
    SCOPED_TRACE(typed_after ? "typed after the copy began" : "nothing typed since");
    Fixture f;
    const fs::path file = f.saved_in_place();
    test::type(f.app, " word");
    Task copy = f.app.update(Message::autosave_tick());
    ASSERT_TRUE(f.app.auto_copy.running);
    const auto copied = f.app.editor.script.blocks;
    if (typed_after) test::type(f.app, " more");
    EXPECT_TRUE(f.app.update(Message::close_requested({})).is_none()) << "no question yet";
    const auto* work = copy.get<Task::Perform>();
    ASSERT_NE(work, nullptr);
    auto landed = work->work();
    ASSERT_TRUE(landed);
    Task next = f.app.update(std::move(*landed));
    EXPECT_EQ(vorlan_store::load_serial(file)->script.blocks, copied);
    const auto* ask = next.get<Task::Ask>();
    if (!typed_after) {
      EXPECT_EQ(ask, nullptr);
      EXPECT_NE(test::find_task<Task::Window>(next), nullptr) << "the window closes";
      continue;
    }
    ASSERT_NE(ask, nullptr);
    EXPECT_TRUE(f.app.update(Message::autosave_tick()).is_none());
    const Task closed = f.app.update(ask->then(std::size_t(editing::Answer::DontSave)));
    EXPECT_NE(test::find_task<Task::Window>(closed), nullptr);
    EXPECT_EQ(vorlan_store::load_serial(file)->script.blocks, copied) << "without \" more\"";
  }
}

// A copy in place begun before a save (Ctrl+S while it runs) and landing after it never sets the
// file back to the older words, nor the document back to unsaved.
TEST(Recovery, ACopyInPlaceOvertakenByASaveLeavesTheSavedWords) {
  Fixture f;
  const fs::path file = f.saved_in_place();
  test::type(f.app, " older");
  Task copy = f.app.update(Message::autosave_tick());
  test::type(f.app, " newer");
  (void)f.app.update(Message::save());  // what Ctrl+S sends
  ASSERT_EQ(f.app.editor.saved_revision, f.app.editor.revision);
  finish(f.app, copy);
  EXPECT_EQ(f.app.editor.saved_revision, f.app.editor.revision);
  const auto text_on_disk = [&] {
    const auto on_disk = vorlan_store::load_serial(file);
    return on_disk ? on_disk->script.blocks.at(0).text : std::string();
  };
  EXPECT_EQ(f.app.editor.script.blocks.at(0).text.find(" older newer"), 0u);
  EXPECT_EQ(text_on_disk(), f.app.editor.script.blocks.at(0).text);
  // The next copy copies what came after.
  test::type(f.app, " last");
  finish(f.app, f.app.update(Message::autosave_tick()));
  EXPECT_EQ(text_on_disk(), f.app.editor.script.blocks.at(0).text);
}

TEST(Recovery, OtherDocumentsGoToTheRecoveryFileWithTheirOrigin) {
  Fixture f;
  const fs::path fountain = f.b->dir.path / "d.fountain";
  ASSERT_TRUE(files::write_to(f.app, fountain, true));
  test::type(f.app, "x");
  finish(f.app, f.app.update(Message::autosave_tick()));
  EXPECT_NE(f.app.editor.saved_revision, f.app.editor.revision) << "a recovery copy is no save";
  EXPECT_TRUE(f.app.update(Message::autosave_tick()).is_none()) << "nothing new to copy";
  ASSERT_TRUE(fs::exists(f.recovery()));
  EXPECT_EQ(test::read_file(files::origin_file(f.recovery())), fountain.string());

  // The next document has no path: the earlier side file must not name it.
  f.app.update(Message::new_script());
  f.app.update(Message::unsaved_choice(
      {editing::Pending{editing::Pending::New{}}, editing::Answer::DontSave}));
  test::type(f.app, "untitled words");
  finish(f.app, f.app.update(Message::autosave_tick()));
  EXPECT_FALSE(fs::exists(files::origin_file(f.recovery())));

  // A restore in a later run gives an untitled, unsaved document. The file it came from stays
  // until the restored work is in the new run's own file.
  auto next = test::boot_app();
  next->app.update(Message::restore_recovery(f.recovery()));
  EXPECT_FALSE(next->app.path);
  EXPECT_NE(next->app.editor.saved_revision, next->app.editor.revision);
  EXPECT_NE(next->app.editor.script.blocks.back().text.find("untitled words"), std::string::npos);
  EXPECT_TRUE(fs::exists(f.recovery()));
  fs::create_directories(next->app.recovery_path->parent_path());
  finish(next->app, next->app.update(Message::autosave_tick()));
  EXPECT_FALSE(fs::exists(f.recovery()));
  EXPECT_NE(test::read_file(*next->app.recovery_path).find("untitled words"), std::string::npos);
}

// The script a copy is written from is kept and brought up to date between copies: each copy
// still holds exactly what the editor held when it began, after edits anywhere in the script,
// an undo, a copy whose task is still held, and another document.
TEST(Recovery, EachCopyHoldsTheScriptAsItWasWhenItBegan) {
  Fixture f;
  ASSERT_TRUE(files::write_to(f.app, f.b->dir.path / "d.fountain", true));
  const auto copies_the_editor = [&](const char* step) {
    SCOPED_TRACE(step);
    Task task = f.app.update(Message::autosave_tick());
    const auto expected = f.app.editor.script.blocks;
    test::type(f.app, " typed while it runs");
    finish(f.app, task);
    const auto on_disk = vorlan_store::load_serial(f.recovery());
    ASSERT_TRUE(on_disk);
    EXPECT_EQ(on_disk->script.blocks, expected);
  };
  test::type(f.app, " one");
  copies_the_editor("typed at the end");
  (void)f.app.update(test::named(toolkit::NamedKey::Enter));
  test::type(f.app, "A new block.");
  copies_the_editor("a block added");
  (void)f.app.update(test::named(toolkit::NamedKey::Home, test::mods(true)));
  test::type(f.app, "Top ");
  copies_the_editor("typed at the start");
  (void)f.app.update(test::ctrl("z"));
  copies_the_editor("undone");
  (void)f.app.update(test::named(toolkit::NamedKey::End, test::mods(true)));
  (void)f.app.update(test::named(toolkit::NamedKey::Backspace));
  copies_the_editor("a letter taken back");
  f.app.update(Message::new_script());
  f.app.update(Message::unsaved_choice(
      {editing::Pending{editing::Pending::New{}}, editing::Answer::DontSave}));
  test::type(f.app, "another document");
  copies_the_editor("another document");
}

TEST(Recovery, LateResultForAReplacedDocumentChangesNothing) {
  Fixture f;
  const fs::path file = f.b->dir.path / "d.vorlan";
  ASSERT_TRUE(files::write_to(f.app, file, true));
  test::type(f.app, "x");
  Task task = f.app.update(Message::autosave_tick());
  (void)files::open_path(f.app, file);
  test::type(f.app, "y");
  const auto saved = f.app.editor.saved_revision;
  finish(f.app, task);
  EXPECT_FALSE(f.app.auto_copy.running);
  EXPECT_EQ(f.app.editor.saved_revision, saved);
}

TEST(Recovery, FailingCopiesShowOneNotice) {
  Fixture f;
  // A file where the folder would be: it cannot be made.
  test::write_file(f.b->dir.path / "plain", "x");
  f.app.recovery_path = f.b->dir.path / "plain" / "recovery" / "session.vorlan";
  test::type(f.app, "x");
  finish(f.app, f.app.update(Message::autosave_tick()));
  ASSERT_TRUE(f.app.toast_shown);
  EXPECT_TRUE(f.app.toast_shown->message.starts_with("Couldn’t save: "));
  f.app.toast_shown.reset();
  test::type(f.app, "y");
  finish(f.app, f.app.update(Message::autosave_tick()));
  EXPECT_FALSE(f.app.toast_shown);
}

// The recovery folder removed while the program runs is made again, as it was first made, at
// the next copy, which lands there with this run's lock; only a folder that cannot be made is
// reported, once, and the copies resume when it can be made again.
TEST(Recovery, ARemovedFolderIsMadeAgainAtTheNextCopy) {
  Fixture f;
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string kept = old ? old : "";
  ::setenv("XDG_DATA_HOME", (f.b->dir.path / "xdg").c_str(), 1);
  f.app.recovery_path = files::session_recovery_path();
  if (old)
    ::setenv("XDG_DATA_HOME", kept.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  ASSERT_TRUE(f.app.recovery_path);
  f.app.recovery_lock = files::FileLock::take(files::lock_file(f.recovery()));
  const fs::path folder = f.recovery().parent_path();
  const auto made = fs::status(folder).permissions();
  const auto copy = [&](std::string_view words) {
    test::type(f.app, std::string(words));
    finish(f.app, f.app.update(Message::autosave_tick()));
  };
  const auto text_of = [](const vorlan_core::script::Script& script) {
    std::string out;
    for (const auto& b : script.blocks) out += b.text + "\n";
    return out;
  };
  const auto copied = [&] {
    auto loaded = vorlan_store::load_serial(f.recovery());
    return loaded ? text_of(loaded->script) : std::string("(unread)");
  };
  copy(" one");
  ASSERT_TRUE(fs::exists(f.recovery()));

  for (const auto& gone : {folder, folder.parent_path()}) {
    SCOPED_TRACE(gone.string());
    fs::remove_all(gone);
    copy(" two");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(fs::status(folder).permissions(), made);
    EXPECT_EQ(copied(), text_of(f.app.editor.script));
    EXPECT_NE(copied().find("two"), std::string::npos);
    EXPECT_TRUE(files::locked_elsewhere(f.recovery())) << "this run holds its file again";
    EXPECT_FALSE(f.app.toast_shown);
  }

  // A file in the folder's place: the folder cannot be made.
  fs::remove_all(folder);
  test::write_file(folder, "x");
  copy(" three");
  ASSERT_TRUE(f.app.toast_shown);
  EXPECT_TRUE(f.app.toast_shown->message.starts_with("Couldn’t save: "));
  f.app.toast_shown.reset();
  copy(" four");
  EXPECT_FALSE(f.app.toast_shown) << "one notice a run";
  fs::remove(folder);
  copy(" five");
  EXPECT_EQ(copied(), text_of(f.app.editor.script));
  EXPECT_NE(copied().find("five"), std::string::npos);
  EXPECT_FALSE(f.app.toast_shown);
}

TEST(Recovery, LeftoverIsTheNewestNotOwnNotLocked) {
  test::TempDir dir;
  const auto own = dir.path / "session-3-3.vorlan";
  const auto older = dir.path / "session-1-1.vorlan";
  const auto newer = dir.path / "session-2-2.vorlan";
  const auto live = dir.path / "session-4-4.vorlan";
  for (const auto& p : {own, older, newer, live})
    ASSERT_TRUE(vorlan_store::save_serial(p, sample(), nullptr));
  test::write_file(dir.path / "notes.txt", "x");
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(older, now - std::chrono::hours(2));
  fs::last_write_time(newer, now - std::chrono::hours(1));
  fs::last_write_time(own, now);
  fs::last_write_time(live, now);
  auto lock = files::FileLock::take(files::lock_file(live));
  ASSERT_TRUE(lock.held());
  EXPECT_TRUE(files::locked_elsewhere(live));
  EXPECT_EQ(files::leftover_recovery(own), newer);
  lock.release();
  EXPECT_EQ(files::leftover_recovery(own), live);
  EXPECT_EQ(files::leftover_recovery(dir.path / "none" / "x.vorlan"), std::nullopt);
}

// A newer copy that does not open (a first copy cut short, a file of another kind) is kept aside
// under another name, and the newest one that opens is offered; a newer version's file stays.
TEST(Recovery, UnreadableLeftoversAreKeptAsideAndHideNothing) {
  test::TempDir dir;
  const auto own = dir.path / "session-9-9.vorlan";
  const auto good = dir.path / "session-1-1.vorlan";
  const auto empty = dir.path / "session-2-2.vorlan";
  const auto junk = dir.path / "session-3-3.vorlan";
  const auto newer_format = dir.path / "session-4-4.vorlan";
  ASSERT_TRUE(vorlan_store::save_serial(good, sample(), nullptr));
  test::write_file(empty, "");
  test::write_file(junk, "SQLite format 3");
  ASSERT_TRUE(vorlan_store::save_serial(newer_format, sample(), nullptr));
  {
    auto db = vorlan_store::open_existing(newer_format);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec("UPDATE meta SET value = '99' WHERE key = 'format'"));
  }
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(good, now - std::chrono::hours(4));
  fs::last_write_time(empty, now - std::chrono::hours(3));
  fs::last_write_time(junk, now - std::chrono::hours(2));
  fs::last_write_time(newer_format, now - std::chrono::hours(1));

  EXPECT_EQ(files::leftover_recovery(own), good);
  for (const auto& aside : {empty, junk}) {
    EXPECT_FALSE(fs::exists(aside));
    EXPECT_TRUE(fs::exists(files::unreadable_file(aside)));
  }
  EXPECT_TRUE(fs::exists(newer_format));
  EXPECT_EQ(files::leftover_recovery(own), good) << "and again at the next start";
}

// A copy that a killed writer left in the middle of a transaction (its journal beside it, some
// of the new pages already in the file) reads as its last committed state: it is offered as the
// newest, never set aside as unreadable.
TEST(Recovery, ACopyLeftMidWriteReadsAsItsLastCommittedState) {
  test::TempDir dir;
  const auto own = dir.path / "session-9-9.vorlan";
  const auto older = dir.path / "session-1-1.vorlan";
  const auto cut = dir.path / "session-2-2.vorlan";
  const auto live = dir.path / "live.db";
  auto script = sample();
  for (int i = 0; i < 400; ++i)
    script.blocks.push_back(
        Block::make(K::Action, "Committed line " + std::to_string(i) + std::string(200, '.')));
  ASSERT_TRUE(vorlan_store::save_serial(older, sample(), nullptr));
  ASSERT_TRUE(vorlan_store::save_serial(live, script, nullptr));
  {
    auto db = vorlan_store::open_existing(live);
    ASSERT_TRUE(db);
    ASSERT_TRUE(
        db->exec("PRAGMA cache_size = 2; BEGIN IMMEDIATE; "
                 "UPDATE blocks SET text = 'UNCOMMITTED'"));
    // What a kill now leaves: the file, some of the new pages in it, and its journal.
    fs::copy_file(live, cut);
    fs::copy_file(fs::path(live.string() + "-journal"), fs::path(cut.string() + "-journal"));
  }  // rolled back
  ASSERT_NE(test::read_file(cut), test::read_file(live)) << "new pages reached the file";
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(older, now - std::chrono::hours(2));
  fs::last_write_time(cut, now - std::chrono::hours(1));

  EXPECT_EQ(files::leftover_recovery(own), cut);
  EXPECT_FALSE(fs::exists(files::unreadable_file(cut)));
  auto loaded = vorlan_store::load_serial(cut);
  ASSERT_TRUE(loaded) << vorlan_store::message(loaded.error());
  ASSERT_EQ(loaded->script.blocks.size(), script.blocks.size());
  EXPECT_EQ(loaded->script.blocks.back().text, script.blocks.back().text);
}

// Restoring over text typed since start-up asks first; until the writer answers to drop it,
// both the typed text and the offered file stay. Once restored, this run's own copy of the
// dropped text goes, and the offered file only when the restored work is copied again.
TEST(Recovery, RestoreAsksAndKeepsTheOfferUntilTheWorkIsCopiedAgain) {
  Fixture f;
  const auto offered = f.recovery().parent_path() / "session-5-5.vorlan";
  auto rescued = sample();
  rescued.blocks.back().text = "Rescued words.";
  ASSERT_TRUE(vorlan_store::save_serial(offered, rescued, nullptr));
  test::type(f.app, "typed here ");
  finish(f.app, f.app.update(Message::autosave_tick()));
  ASSERT_TRUE(fs::exists(f.recovery()));
  const std::string typed = f.app.editor.script.blocks.back().text;

  Task task = f.app.update(Message::restore_recovery(offered));
  const auto* ask = task.get<Task::Ask>();
  ASSERT_NE(ask, nullptr) << "the question comes first";
  const auto answer = [&](editing::Answer a) { return f.app.update(ask->then(std::size_t(a))); };
  answer(editing::Answer::Cancel);
  EXPECT_EQ(f.app.editor.script.blocks.back().text, typed);
  EXPECT_TRUE(fs::exists(offered));
  EXPECT_TRUE(f.app.update(Message::autosave_tick()).is_none()) << "no copy over anything";

  answer(editing::Answer::DontSave);
  EXPECT_EQ(f.app.editor.script.blocks.back().text, "Rescued words.");
  EXPECT_FALSE(fs::exists(f.recovery())) << "the dropped text is never offered instead";
  EXPECT_TRUE(fs::exists(offered)) << "a crash now still finds the rescued work";

  // The copy of the restored work goes to this run's own file, never over the offered one.
  finish(f.app, f.app.update(Message::autosave_tick()));
  EXPECT_EQ(vorlan_store::load_serial(f.recovery())->script.blocks.back().text, "Rescued words.");
  EXPECT_FALSE(fs::exists(offered));
  EXPECT_FALSE(fs::exists(files::lock_file(offered)));
}

TEST(Recovery, RestoreInstallsUnderTheOriginAndDeletesTheFilesOnceCopied) {
  Fixture f;
  const fs::path origin = f.b->dir.path / "mine.vorlan";
  const auto leftover = f.recovery().parent_path() / "session-1-1.vorlan";
  ASSERT_TRUE(vorlan_store::save_serial(leftover, sample(), nullptr));
  test::write_file(files::origin_file(leftover), origin.string());
  f.app.toast_shown = Toast{"offer", ToastAction{ToastAction::RestoreRecovery{leftover}},
                            std::nullopt, true, false};
  // Where the run cut short last noted the writer in that document.
  f.app.places.insert(f.app.places.begin(), prefs::Place{std::nullopt, origin, 1, 5, 0.25f});
  (void)f.app.update(Message::restore_recovery(leftover));
  EXPECT_EQ(f.app.editor.selection.focus, (vorlan_editor::Position{1, 5}));
  EXPECT_EQ(f.app.view_position, std::optional(0.25f)) << "its height, at the next scroll report";
  ASSERT_TRUE(f.app.path);
  EXPECT_EQ(*f.app.path, origin);
  EXPECT_FALSE(f.app.toast_shown);
  EXPECT_TRUE(fs::exists(leftover));
  EXPECT_TRUE(files::locked_elsewhere(leftover)) << "no other instance offers it meanwhile";
  // Unsaved, so the next tick copies it in place to its own file; then the leftover goes.
  finish(f.app, f.app.update(Message::autosave_tick()));
  EXPECT_TRUE(fs::exists(origin));
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_FALSE(fs::exists(files::origin_file(leftover)));

  // An unreadable file stays, with the open-failure notice.
  test::write_file(leftover, "garbage");
  f.app.update(Message::restore_recovery(leftover));
  EXPECT_TRUE(f.app.toast_shown->message.starts_with("Couldn’t open “" +
                                                     leftover.filename().string() + "”: "));
  EXPECT_TRUE(fs::exists(leftover));
}

// This run's locks, gone as a killed run's are.
void drop_locks(App& app) {
  app.recovery_lock = files::FileLock{};
  app.auto_copy.rescued_lock = files::FileLock{};
  app.document_lock = files::FileLock{};
  app.document_hold = files::FileHold{};
}

// What the next start would offer if this run were killed now.
std::optional<std::string> offered_after_a_kill(Fixture& f) {
  drop_locks(f.app);
  const auto offered = files::leftover_recovery(f.recovery().parent_path() / "session-0-0.vorlan");
  if (!offered) return std::nullopt;
  auto loaded = vorlan_store::load_serial(*offered);
  if (!loaded) return "(unreadable)";
  std::string text;
  for (const auto& b : loaded->script.blocks) text += b.text + "\n";
  return text;
}

// A copy that a crash leaves to be offered never holds less than the document a save wrote: the
// save puts the words in this run's file before it writes the document (so a crash between the
// document's write and the copies' removal offers them all), and the restored file goes only
// once that copy is on disk. A document write that fails here shows the order.
TEST(Recovery, ASaveNeverLeavesAnOlderCopyToBeOffered) {
  Fixture f;
  const fs::path doc = f.b->dir.path / "draft.fountain";
  ASSERT_TRUE(files::write_to(f.app, doc, true));
  const auto leftover = f.recovery().parent_path() / "session-5-5.vorlan";
  auto rescued = sample();
  rescued.blocks.back().text = "Rescued words.";
  ASSERT_TRUE(vorlan_store::save_serial(leftover, rescued, nullptr));
  test::write_file(files::origin_file(leftover), doc.string());
  f.app.update(Message::restore_recovery(leftover));
  test::type(f.app, "NEWEST ");
  fs::remove(doc);
  fs::create_directories(doc);  // the document's write fails
  f.app.update(Message::save());
  ASSERT_NE(f.app.editor.saved_revision, f.app.editor.revision) << "the save failed";
  EXPECT_FALSE(fs::exists(leftover)) << "its words are in this run's file";
  const auto offered = offered_after_a_kill(f);
  ASSERT_TRUE(offered);
  EXPECT_NE(offered->find("NEWEST"), std::string::npos) << *offered;
  EXPECT_NE(offered->find("Rescued words."), std::string::npos) << *offered;

  fs::remove(doc);
  f.app.update(Message::save());
  EXPECT_EQ(f.app.editor.saved_revision, f.app.editor.revision);
  EXPECT_NE(test::read_file(doc).find("NEWEST"), std::string::npos);
  EXPECT_EQ(offered_after_a_kill(f), std::nullopt) << "the saved document needs no copy";
}

// A kill after a copy of a restored document landed and before the file it was restored from
// went leaves both. The copy, the newer, is offered; restoring it lets the older file go, so
// that once its work is saved the older file is not offered in its place.
TEST(Recovery, RestoringACopyLetsTheFileItWasRestoredFromGo) {
  Fixture f;
  const fs::path doc = f.b->dir.path / "draft.fountain";
  ASSERT_TRUE(files::write_to(f.app, doc, true));
  const fs::path folder = f.recovery().parent_path();
  const auto first = folder / "session-5-5.vorlan";
  auto rescued = sample();
  rescued.blocks.back().text = "Rescued words.";
  ASSERT_TRUE(vorlan_store::save_serial(first, rescued, nullptr));
  test::write_file(files::origin_file(first), doc.string());
  f.app.update(Message::restore_recovery(first));
  test::type(f.app, "MORE ");
  const auto held = f.b->dir.path / "held.vorlan";
  fs::copy_file(first, held);
  finish(f.app, f.app.update(Message::autosave_tick()));
  ASSERT_FALSE(fs::exists(first));
  fs::copy_file(held, first);  // as a kill before its removal leaves it
  fs::last_write_time(first, fs::file_time_type::clock::now() - std::chrono::hours(1));
  drop_locks(f.app);

  auto next = test::boot_app();
  next->app.recovery_path = folder / "session-7-7.vorlan";
  next->app.recovery_lock = files::FileLock::take(files::lock_file(*next->app.recovery_path));
  ASSERT_EQ(files::leftover_recovery(next->app.recovery_path), f.recovery());
  next->app.update(Message::restore_recovery(f.recovery()));
  EXPECT_FALSE(fs::exists(first));
  test::type(next->app, "LAST ");
  next->app.update(Message::save());
  ASSERT_EQ(next->app.editor.saved_revision, next->app.editor.revision);
  EXPECT_NE(test::read_file(doc).find("Rescued words."), std::string::npos);
  EXPECT_EQ(files::leftover_recovery(next->app.recovery_path), std::nullopt);
}

// A copy into this run's file that was under way while the writer saved holds fewer words than
// the document. The copy the save made ahead of the document stays until that copy's result
// comes, so that a copy making the file anew cannot put it back with fewer words; the result
// removes the file, and a failure of the copy is no failure to save.
TEST(Recovery, ACopyOvertakenByASaveIsNeverOffered) {
  for (const bool copied_before : {false, true}) {
    SCOPED_TRACE(copied_before ? "over an earlier copy" : "the first copy");
    Fixture f;
    const fs::path doc = f.b->dir.path / "draft.fountain";
    ASSERT_TRUE(files::write_to(f.app, doc, true));
    if (copied_before) {
      test::type(f.app, "early ");
      finish(f.app, f.app.update(Message::autosave_tick()));
      ASSERT_TRUE(fs::exists(f.recovery()));
    }
    test::type(f.app, "copied ");
    Task copy = f.app.update(Message::autosave_tick());
    test::type(f.app, "LAST ");
    f.app.update(Message::save());
    ASSERT_EQ(f.app.editor.saved_revision, f.app.editor.revision);
    // Until the copy's result comes, this run's file holds what the document holds, so that
    // the copy cannot make it anew with fewer words.
    ASSERT_TRUE(fs::exists(f.recovery()));
    EXPECT_NE(test::read_file(f.recovery()).find("LAST"), std::string::npos);
    finish(f.app, copy);
    EXPECT_FALSE(fs::exists(f.recovery()));
    EXPECT_FALSE(f.app.toast_shown && f.app.toast_shown->message.starts_with("Couldn’t save"));
    EXPECT_EQ(offered_after_a_kill(f), std::nullopt);
    EXPECT_NE(test::read_file(doc).find("LAST"), std::string::npos);
  }
}

// The first copy in place of a restored .vorlan document goes to this run's file first, so that
// the restored file can go before the document takes words it lacks; once the document is
// written, that copy goes too.
TEST(Recovery, ARestoredDocumentCopiedInPlaceNeverLeavesTheOlderFileOffered) {
  Fixture f;
  const fs::path origin = f.b->dir.path / "mine.vorlan";
  ASSERT_TRUE(vorlan_store::save_serial(origin, sample(), nullptr));
  const auto leftover = f.recovery().parent_path() / "session-1-1.vorlan";
  ASSERT_TRUE(vorlan_store::save_serial(leftover, sample(), nullptr));
  test::write_file(files::origin_file(leftover), origin.string());
  f.app.update(Message::restore_recovery(leftover));
  test::type(f.app, "AFTER RESTORE ");
  const auto kept = f.b->dir.path / "kept.vorlan";
  fs::rename(origin, kept);
  fs::create_directories(origin);  // the write in place fails
  finish(f.app, f.app.update(Message::autosave_tick()));
  EXPECT_FALSE(fs::exists(leftover));
  const auto offered = offered_after_a_kill(f);
  ASSERT_TRUE(offered);
  EXPECT_NE(offered->find("AFTER RESTORE"), std::string::npos) << *offered;

  fs::remove(origin);
  fs::rename(kept, origin);
  finish(f.app, f.app.update(Message::autosave_tick()));
  EXPECT_EQ(f.app.editor.saved_revision, f.app.editor.revision);
  EXPECT_FALSE(fs::exists(f.recovery()));
  EXPECT_EQ(offered_after_a_kill(f), std::nullopt);
  EXPECT_NE(vorlan_store::load_serial(origin)->script.blocks.front().text.find("AFTER RESTORE"),
            std::string::npos);
}

// A document whose own file takes no copy (here the gate refuses it: a folder stands at its
// path) has its copies kept in this run's file. Should a later copy fail there too (a full disk,
// here a file-size limit), the earlier one stays, with the side file naming its document; a first
// copy that made no file leaves no side file behind.
TEST(Recovery, AFailedCopyKeepsTheCopyBeforeIt) {
  Fixture f;
  const fs::path file = f.saved_in_place();
  fs::remove(file);
  fs::create_directories(file);
  // The copy's work, as the worker runs it, under a file-size limit when one is given.
  const auto copy = [&](std::optional<rlim_t> limit) {
    const Task task = f.app.update(Message::autosave_tick());
    const auto* work = task.get<Task::Perform>();
    ASSERT_NE(work, nullptr);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    if (limit) {
      const rlimit low{*limit, saved.rlim_max};
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    }
    auto result = work->work();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, signal);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->get<Message::Tag::Autosaved>().error) << "never in the document's file";
    f.app.update(std::move(*result));
  };

  test::type(f.app, "First words.");
  copy(1024);
  EXPECT_FALSE(fs::exists(f.recovery()));
  EXPECT_FALSE(fs::exists(files::origin_file(f.recovery())));

  copy(std::nullopt);
  ASSERT_TRUE(fs::exists(f.recovery()));
  const auto first = vorlan_store::load_serial(f.recovery())->script.blocks;
  EXPECT_EQ(first, f.app.editor.script.blocks);
  f.app.update(Message::pasted(std::string(20000, 'x')));
  copy(fs::file_size(f.recovery()));
  ASSERT_TRUE(fs::exists(f.recovery())) << "the earlier copy stays";
  EXPECT_EQ(vorlan_store::load_serial(f.recovery())->script.blocks, first);
  EXPECT_EQ(test::read_file(files::origin_file(f.recovery())), file.string());
}

// ---- Starts after crashes ----

constexpr std::int64_t kNow = 1'800'000'000;

// One start of the program over the folders its runs share, as run `session` (its recovery
// file's name); a crash is the application dropped without closing.
App start(const fs::path& home, const std::string& session) {
  test::plain_environment();
  Startup s;
  s.prefs_path = home / "config" / "prefs.txt";
  s.fonts_dir = fs::path(VORLAN_FONTS_DIR);
  s.recovery_path = home / "recovery" / (session + ".vorlan");
  s.clock.pinned = toolkit::Instant{} + std::chrono::hours(1000);
  s.clock.pinned_unix = kNow;
  s.update_endpoint.feed = "https://127.0.0.1:9/downloads/vorlan/latest.json";
  fs::create_directories(home / "recovery");
  return App::boot(std::move(s)).first;
}

// Types into the untitled script a start opened and lets its automatic copy run; the words the
// copy holds.
std::uint64_t type_and_copy(App& app, std::string_view text) {
  app.update(Message::close_overlays());
  test::type(app, text);
  finish(app, app.update(Message::autosave_tick()));
  return app.editor.script.word_count();
}

void set_mtime(const fs::path& file, std::int64_t unix_seconds) {
  const timespec times[2] = {{unix_seconds, 0}, {unix_seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

std::string offer_of(std::uint64_t words, std::string_view ago) {
  return "Vorlan found unsaved changes from your last session. “Untitled”, " +
         std::to_string(words) + " words, copied " + std::string(ago) + ".";
}

const ToastAction::RestoreRecovery* offered(const App& app) {
  if (!app.toast_shown || !app.toast_shown->action) return nullptr;
  return std::get_if<ToastAction::RestoreRecovery>(&app.toast_shown->action->value);
}

// Two crashes in a row: 22 words typed and killed; the next start not restored, 3 words typed and
// killed. The third start offers the newest copy first, saying what it holds, and the 22 words
// right after it is restored or dismissed, in the same start.
TEST(Recovery, AfterTwoCrashesEachLeftoverIsOfferedInTheSameStart) {
  for (const bool restore_first : {true, false}) {
    SCOPED_TRACE(restore_first ? "the newest restored" : "the newest dismissed");
    test::TempDir home;
    std::uint64_t many = 0, few = 0;
    {
      App first = start(home.path, "session-100-1");
      many = type_and_copy(first,
                           "one two three four five six seven eight nine ten eleven "
                           "twelve thirteen fourteen fifteen sixteen seventeen eighteen "
                           "nineteen twenty twentyone twentytwo");
    }
    const auto older = home.path / "recovery" / "session-100-1.vorlan";
    set_mtime(older, kNow - 600);
    {
      App second = start(home.path, "session-200-2");
      ASSERT_TRUE(offered(second));
      few = type_and_copy(second, "just three words");
    }
    const auto newer = home.path / "recovery" / "session-200-2.vorlan";
    set_mtime(newer, kNow - 60);
    ASSERT_EQ(many, few + 19);

    App third = start(home.path, "session-300-3");
    ASSERT_TRUE(offered(third));
    EXPECT_EQ(offered(third)->path, newer);
    EXPECT_EQ(third.toast_shown->message, offer_of(few, "1 min ago"));
    if (restore_first) {
      third.update(Message::restore_recovery(newer));
      EXPECT_EQ(third.editor.script.word_count(), few);
    } else {
      third.update(Message::dismiss_toast());
    }
    ASSERT_TRUE(offered(third)) << "the older copy waits";
    EXPECT_EQ(offered(third)->path, older);
    EXPECT_EQ(third.toast_shown->message, offer_of(many, "10 min ago"));
    EXPECT_FALSE(third.toast_shown->expires);
    if (restore_first) continue;
    third.update(Message::restore_recovery(older));
    EXPECT_EQ(third.editor.script.word_count(), many);
    EXPECT_FALSE(offered(third)) << "the dismissed one is not offered again in this run";
  }
}

// With a data folder this account cannot write, documents that are not .vorlan files get no
// automatic copies: the first copy due says so, once. Started through the process's own start-up;
// as root, under another account, for which the folder is read-only.
TEST(Recovery, AReadOnlyDataFolderIsSaidOnce) {
  test::TempDir home;
  const auto everyone = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(home.path, everyone);
  fs::create_directories(home.path / "data");
  fs::permissions(home.path / "data", everyone & ~fs::perms::owner_write);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    test::plain_environment();
    ::setenv("HOME", home.path.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home.path / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home.path / "config").c_str(), 1);
    char name[] = "vorlan";
    char* argv[] = {name, nullptr};
    Startup s = Startup::from_process(1, argv);
    if (s.recovery_path) ::_exit(2);
    s.fonts_dir = fs::path(VORLAN_FONTS_DIR);
    s.update_endpoint.feed = "https://127.0.0.1:9/downloads/vorlan/latest.json";
    App app = App::boot(std::move(s)).first;
    app.update(Message::close_overlays());
    test::type(app, "Words with nowhere to go. ");
    if (!app.update(Message::autosave_tick()).is_none()) ::_exit(3);
    const std::string want = "Automatic copies can’t be kept: the folder “" +
                             (home.path / "data" / "vorlan" / "recovery").string() +
                             "” can’t be written. Save your work yourself to keep it.";
    if (!app.toast_shown || app.toast_shown->message != want || app.toast_shown->expires) {
      std::fprintf(stderr, "%s\n", app.toast_shown ? app.toast_shown->message.c_str() : "none");
      ::_exit(4);
    }
    app.update(Message::dismiss_toast());
    test::type(app, "More. ");
    (void)app.update(Message::autosave_tick());
    ::_exit(app.toast_shown ? 5 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: a recovery file; 3: a copy; 4: no notice; 5: twice";
}

// A .vorlan document this account cannot write (a file of mode 444 in a folder of mode 555, as
// on a read-only mount): it opens saying so, its copies go to the recovery folder, and Save asks
// where to keep it. Typed words survive a kill: the next start offers them back under the
// document's name. Both starts go through the process's own start-up; the first, as root, under
// another account.
TEST(Recovery, AReadOnlyDocumentKeepsItsCopiesInTheRecoveryFolder) {
  test::TempDir base;
  const auto everyone = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(base.path, everyone);
  const auto folder = base.path / "kept";
  const auto home = base.path / "home";
  fs::create_directories(folder);
  fs::create_directories(home);
  fs::permissions(home, fs::perms::all);
  const auto doc = folder / "Kept.vorlan";
  ASSERT_TRUE(vorlan_store::save_serial(doc, sample(), nullptr));
  fs::permissions(doc, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(folder, everyone & ~fs::perms::owner_write);
  const auto start = [&] {
    test::plain_environment();
    ::setenv("HOME", home.c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
      ::unsetenv(name);
    std::string program = "vorlan", named = doc.string();
    char* argv[] = {program.data(), named.data(), nullptr};
    Startup s = Startup::from_process(2, argv);
    s.fonts_dir = fs::path(VORLAN_FONTS_DIR);
    s.update_endpoint.feed = "https://127.0.0.1:9/downloads/vorlan/latest.json";
    return App::boot(std::move(s)).first;
  };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    App app = start();
    if (app.path != doc || !app.read_only) ::_exit(2);
    if (!app.toast_shown || app.toast_shown->expires ||
        app.toast_shown->message !=
            "“Kept.vorlan” can’t be written here, so it opened read-only: its automatic copies "
            "are kept in the recovery folder, and saving asks where to keep it.")
      ::_exit(3);
    app.update(Message::dismiss_toast());
    const auto last = app.editor.script.blocks.size() - 1;
    app.editor.set_focus(last, app.editor.script.blocks[last].text.size(), false);
    test::type(app, " Typed where nothing can be written.");
    Task copy = app.update(Message::autosave_tick());
    const auto* work = copy.get<Task::Perform>();
    if (!work) ::_exit(4);
    auto result = work->work();
    if (!result) ::_exit(4);
    app.update(std::move(*result));
    if (app.toast_shown) ::_exit(5);  // no failure to tell of
    if (!test::find_task<Task::PickFile>(app.update(Message::save()))) ::_exit(6);
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status)
                                   << " (2: not read-only; 3: not told; 4: no copy; 5: the copy "
                                      "failed; 6: Save did not ask where)";
  EXPECT_EQ(test::read_file(doc).size(), fs::file_size(doc)) << "the document stays as it was";
  EXPECT_EQ(vorlan_store::load_serial(doc)->script.blocks, sample().blocks);

  App again = start();
  const auto* offer = offered(again);
  ASSERT_TRUE(offer) << "the typed words are offered back";
  again.update(Message::restore_recovery(offer->path));
  EXPECT_EQ(again.path, doc);
  bool found = false;
  for (const auto& block : again.editor.script.blocks)
    found = found || block.text.find("Typed where nothing can be written.") != std::string::npos;
  EXPECT_TRUE(found);
}

TEST(Recovery, SessionPathNamesStartAndProcess) {
  test::TempDir dir;
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string kept = old ? old : "";
  ::setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
  const auto path = files::session_recovery_path();
  if (old)
    ::setenv("XDG_DATA_HOME", kept.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  ASSERT_TRUE(path);
  EXPECT_TRUE(fs::is_directory(path->parent_path()));
  const std::string name = path->filename().string();
  EXPECT_TRUE(name.starts_with("session-"));
  EXPECT_TRUE(name.ends_with("-" + std::to_string(::getpid()) + ".vorlan"));
}

}  // namespace
}  // namespace vorlan
