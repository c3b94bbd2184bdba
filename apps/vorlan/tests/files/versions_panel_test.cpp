// Saved versions from the application's side: keeping, listing, renaming, deleting with undo,
// restoring, the save-as flow of a document without a versions file, daily versions and ages.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>

#include <vorlan_store/versions.hpp>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "files/files.hpp"
#include "files/versions_panel.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using vorlan_core::script::Block;
using vorlan_store::SnapshotKind;
using K = vorlan_core::element::ElementKind;

vorlan_core::script::Script sample() {
  vorlan_core::script::Script s;
  s.blocks = {Block::make(K::SceneHeading, "INT. KITCHEN - NIGHT"),
              Block::make(K::Action, "Rain on the window.")};
  return s;
}

// The caret at the end of the last line.
void to_end(App& app) {
  const std::size_t last = app.editor.script.blocks.size() - 1;
  app.editor.set_focus(last, app.editor.script.blocks[last].text.size(), false);
}

struct Fixture {
  std::unique_ptr<test::Booted> b = test::boot_app();
  App& app = b->app;
  fs::path file = b->dir.path / "d.vorlan";
  Fixture() {
    test::install(app, sample());
    EXPECT_TRUE(files::write_to(app, file, true));
  }
  std::vector<vorlan_store::SnapshotInfo> rows() const {
    return vorlan_store::snapshots_of(file, 0).value();
  }
};

TEST(VersionsPanel, KeepRenameDeleteUndo) {
  Fixture f;
  App& app = f.app;
  app.update(Message::toggle_versions());
  ASSERT_TRUE(app.versions);
  EXPECT_TRUE(app.versions->rows.empty());
  app.update(Message::save_version());
  ASSERT_EQ(app.versions->rows.size(), 1u);
  const auto first = app.versions->rows[0];
  EXPECT_TRUE(first.label.starts_with("Draft 1 · "));
  ASSERT_TRUE(app.toast_shown && app.toast_shown->action);
  EXPECT_EQ(app.toast_shown->action->value,
            ToastAction{ToastAction::RenameVersion{first.id}}.value);

  // A rename of blanks changes nothing; a real one sticks.
  Task focus = app.update(Message::start_rename_version(first.id));
  EXPECT_NE(test::find_task<Task::Widget>(focus), nullptr);
  app.update(Message::version_name_input("   "));
  app.update(Message::commit_version_rename());
  EXPECT_EQ(f.rows()[0].label, first.label);
  app.update(Message::start_rename_version(first.id));
  app.update(Message::version_name_input("  Before the rewrite "));
  app.update(Message::commit_version_rename());
  EXPECT_EQ(app.versions->rows[0].label, "Before the rewrite");
  EXPECT_FALSE(app.versions->rename);

  test::type(app, "!");
  app.update(Message::save_version());
  EXPECT_TRUE(app.versions->rows[0].label.starts_with("Draft 2 · "));

  // Two deletes: undo brings back the second, under its old id.
  const auto second = app.versions->rows[0].id;
  app.update(Message::delete_version(first.id));
  app.update(Message::delete_version(second));
  EXPECT_TRUE(app.versions->rows.empty());
  EXPECT_FALSE(app.toast_shown->expires) << "the undo offer stays";
  app.update(Message::undo_delete_version());
  ASSERT_EQ(app.versions->rows.size(), 1u);
  EXPECT_EQ(app.versions->rows[0].id, second);
  app.update(Message::undo_delete_version());
  EXPECT_EQ(app.versions->rows.size(), 1u) << "only one delete can be undone";
}

TEST(VersionsPanel, RestoreKeepsTheReplacedTextFirst) {
  Fixture f;
  App& app = f.app;
  app.update(Message::save_version());
  const auto id = f.rows()[0].id;
  to_end(app);
  test::type(app, " and thunder");
  app.update(Message::toggle_versions());
  const std::string changed = app.editor.script.blocks.back().text;
  Task task = app.update(Message::restore_version(id));
  // A widget operation, beside which the caret place noted on the way may go to a worker.
  const auto* batch = task.get<Task::Batch>();
  EXPECT_TRUE(task.get<Task::Widget>() ||
              (batch && std::ranges::any_of(batch->tasks, [](const Task& t) {
                 return t.get<Task::Widget>() != nullptr;
               })));
  EXPECT_EQ(app.editor.script.blocks.back().text, "Rain on the window.");
  EXPECT_NE(app.editor.saved_revision, app.editor.revision) << "counts as changed";
  const auto rows = f.rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].kind, SnapshotKind::Restore);
  EXPECT_TRUE(rows[0].label.starts_with("Before restoring “Draft 1"));
  EXPECT_EQ(vorlan_store::load_snapshot(f.file, rows[0].id)->blocks.back().text, changed);
  EXPECT_TRUE(app.toast_shown->message.starts_with("Restored “Draft 1"));

  // A version that no longer exists: the read notice, the document untouched.
  app.update(Message::restore_version(9999));
  EXPECT_TRUE(app.toast_shown->message.starts_with("Couldn’t open that file: "));
}

// A version whose bytes are not those kept (pages of two states of a file written over in place)
// is neither restored nor compared: the notice names the file and the damage in the interface's
// words, and the script and the file stay as they were.
TEST(VersionsPanel, ADamagedVersionIsNeitherRestoredNorCompared) {
  for (const bool urdu : {false, true}) {
    SCOPED_TRACE(urdu ? "in Urdu" : "in English");
    Fixture f;
    App& app = f.app;
    app.ui_language = urdu ? i18n::UiLang::Urdu : i18n::UiLang::English;
    app.update(Message::save_version());
    const auto id = f.rows()[0].id;
    {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(f.file.c_str(), &db), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(db, "UPDATE snapshots SET image_hash = image_hash + 1", nullptr,
                             nullptr, nullptr),
                SQLITE_OK);
      sqlite3_close(db);
    }
    to_end(app);
    test::type(app, " and thunder");
    const std::string typed = app.editor.script.blocks.back().text;
    const std::string before = test::read_file(f.file);
    const std::string want =
        urdu ? "فائل نہیں کھل سکی: “d.vorlan” — یہ محفوظ نسخہ خراب ہے، اس لیے دکھایا نہیں گیا؛ "
               "فائل جوں کی توں ہے"
             : "Couldn’t open that file: “d.vorlan” — this saved version is damaged, so it isn’t "
               "shown; the file was left as it was";
    for (const Message& m : {Message::restore_version(id), Message::open_compare(id),
                             Message::mark_since_version(id)}) {
      app.toast_shown.reset();
      app.update(m);
      ASSERT_TRUE(app.toast_shown);
      EXPECT_EQ(app.toast_shown->message, want);
      EXPECT_FALSE(app.compare);
      EXPECT_EQ(app.editor.script.blocks.back().text, typed);
      EXPECT_EQ(test::read_file(f.file), before);
    }
  }
}

TEST(VersionsPanel, MarkChangesSince) {
  Fixture f;
  App& app = f.app;
  app.update(Message::save_version());
  const auto id = f.rows()[0].id;
  app.update(Message::mark_since_version(id));
  EXPECT_TRUE(app.toast_shown->message.starts_with("Nothing has changed since “Draft 1"))
      << app.toast_shown->message;
  EXPECT_TRUE(app.editor.script.settings.mark_revisions);
  to_end(app);
  test::type(app, "!");
  app.update(Message::mark_since_version(id));
  EXPECT_TRUE(app.toast_shown->message.starts_with("1 paragraph changed since"));
  EXPECT_EQ(app.editor.script.blocks.back().revision, std::optional<std::uint8_t>(1));
}

// Without a versions file the notice offers a save as .vorlan; a name typed without an
// extension becomes a .vorlan file and the version is kept there at once.
TEST(VersionsPanel, SaveAsVorlanFirst) {
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, sample());
  app.update(Message::save_version());
  ASSERT_TRUE(app.toast_shown);
  EXPECT_FALSE(app.toast_shown->expires);
  EXPECT_EQ(app.toast_shown->action->value, ToastAction{ToastAction::SaveAsVorlan{}}.value);
  Task dialog = app.update(Message::save_as_vorlan());
  const auto* pick = dialog.get<Task::PickFile>();
  ASSERT_NE(pick, nullptr);
  EXPECT_FALSE(app.toast_shown);
  app.update(pick->then(b->dir.path / "kept"));
  const fs::path file = b->dir.path / "kept.vorlan";
  ASSERT_TRUE(fs::exists(file));
  const auto rows = vorlan_store::snapshots_of(file, 0).value();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].label.starts_with("Draft 1 · "));
}

// One daily version per file, episode and local day; the next day asks again.
TEST(VersionsPanel, DailyVersionOncePerDay) {
  Fixture f;
  App& app = f.app;
  const auto due = versions::daily_version_due(app, f.file);
  ASSERT_TRUE(due);
  EXPECT_TRUE(due->label.starts_with("Start of "));
  EXPECT_LE(due->since, app.clock.unix_seconds());
  EXPECT_GT(due->since, app.clock.unix_seconds() - 86400);
  EXPECT_FALSE(versions::daily_version_due(app, f.file));
  EXPECT_FALSE(versions::daily_version_due(app, f.b->dir.path / "other.vorlan"));
  app.serial = serial::Episodes{{}, {}, 7, 8};
  EXPECT_TRUE(versions::daily_version_due(app, f.file)) << "another episode";
  app.serial.reset();
  app.clock.pinned_unix = *app.clock.pinned_unix + 86400;
  EXPECT_TRUE(versions::daily_version_due(app, f.file));

  // The first save of a new day keeps the file's earlier content.
  app.clock.pinned_unix = *app.clock.pinned_unix + 86400;
  test::type(app, " later");
  ASSERT_TRUE(files::write_to(app, f.file));
  const auto rows = f.rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].kind, SnapshotKind::Daily);
  EXPECT_EQ(vorlan_store::load_snapshot(f.file, rows[0].id)->blocks.back().text,
            "Rain on the window.");
}

TEST(VersionsPanel, ReadOnlyFileAndEmptyForm) {
  Fixture f;
  App& app = f.app;
  fs::permissions(f.file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  app.update(Message::toggle_versions());
  ASSERT_TRUE(app.versions);
  EXPECT_TRUE(app.versions->read_only);
  app.update(Message::toggle_versions());
  EXPECT_FALSE(app.versions);
  app.path = f.b->dir.path / "x.fountain";
  app.update(Message::toggle_versions());
  ASSERT_TRUE(app.versions);
  EXPECT_FALSE(app.versions->read_only);
}

TEST(VersionsPanel, Ago) {
  using i18n::UiLang;
  struct Case {
    std::int64_t age;
    const char* text;
  };
  const Case cases[] = {{-5, "just now"},
                        {59, "just now"},
                        {60, "1 min ago"},
                        {3599, "59 min ago"},
                        {3600, "1 hour ago"},
                        {7200, "2 hours ago"},
                        {29 * 86400 + 23 * 3600, "29 days ago"},
                        {364 * 86400, "12 months ago"},
                        {365 * 86400, "1 year ago"}};
  for (const auto& c : cases)
    EXPECT_EQ(versions::ago(UiLang::English, 1000000 - c.age, 1000000), c.text) << c.age;
  EXPECT_EQ(versions::ago(UiLang::Urdu, 0, 300), "۵ منٹ پہلے");
}

}  // namespace
}  // namespace vorlan
