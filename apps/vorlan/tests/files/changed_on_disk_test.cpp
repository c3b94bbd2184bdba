// A document that another program changes or replaces while it is open here is never written
// over unasked: the window's words go to this run's recovery file, and the writer chooses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <vorlan_store/serial.hpp>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "files/files.hpp"
#include "files/on_disk.hpp"
#include "files/recovery.hpp"
#include "script_file_support.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using test::script_saying;
using test::text_in;
using test::type_at_end;

void copy(App& app) {
  test::copy_now(app);
}

enum class How { CopiedOver, RenamedOver, CopiedWithItsTimeSetBack };

// Another program puts another version of the document at its path, as `cp`, as a sync client
// (written beside it and renamed over it), or as a copy that keeps the file's size and time.
void replace(const fs::path& doc, const fs::path& other, How how) {
  struct stat before {};
  ASSERT_EQ(::stat(doc.c_str(), &before), 0);
  if (how == How::RenamedOver) {
    const fs::path beside = doc.parent_path() / ".sync-tmp";
    fs::copy_file(other, beside);
    fs::rename(beside, doc);
    return;
  }
  test::write_file(doc, test::read_file(other));  // in place: the same inode
  if (how == How::CopiedWithItsTimeSetBack) {
    ASSERT_EQ(fs::file_size(doc), std::uintmax_t(before.st_size)) << "the same size";
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, doc.c_str(), times, 0), 0);
  }
}

// "kitchen.vorlan", saying "Ours.", open in a window; `other` is where another version goes.
std::unique_ptr<test::Booted> open_saying_ours(const fs::path& doc) {
  EXPECT_TRUE(vorlan_store::save_serial(doc, script_saying("Ours."), nullptr));
  return test::boot_app({doc});
}
struct Kitchen {
  test::TempDir dir;
  fs::path doc = dir.path / "kitchen.vorlan", other = dir.path / "other.vorlan";
  std::unique_ptr<test::Booted> booted = open_saying_ours(doc);
};

// "porch.fountain", a scene of one line, open in a window.
std::unique_ptr<test::Booted> open_porch(const fs::path& doc) {
  test::write_file(doc, "EXT. PORCH - DAY\n\nRain.\n");
  return test::boot_app({doc});
}
struct Porch {
  test::TempDir dir;
  fs::path doc = dir.path / "porch.fountain";
  std::unique_ptr<test::Booted> booted = open_porch(doc);
};

// Another version of the same document at `other`, made from a copy of it elsewhere.
void make_theirs(const fs::path& doc, const fs::path& other) {
  fs::copy_file(doc, other);
  ASSERT_TRUE(vorlan_store::save_serial(other, script_saying("Them."), nullptr));
}

TEST(ChangedOnDisk, NothingIsWrittenOverAndTheWriterChooses) {
  for (const How how : {How::CopiedOver, How::RenamedOver, How::CopiedWithItsTimeSetBack}) {
    SCOPED_TRACE(int(how));
    Kitchen k;
    const auto &doc = k.doc, &other = k.other;
    App& app = k.booted->app;
    ASSERT_EQ(app.path, doc);
    type_at_end(app, " More.");
    copy(app);
    EXPECT_EQ(text_in(doc), "Ours. More.") << "copied in place while the file is ours";
    make_theirs(doc, other);

    replace(doc, other, how);
    type_at_end(app, " Again.");
    copy(app);
    EXPECT_EQ(text_in(doc), "Them.") << "never written over";
    ASSERT_TRUE(app.recovery_path);
    EXPECT_EQ(text_in(*app.recovery_path), "Ours. More. Again.") << "the words are kept";
    EXPECT_NE(app.editor.saved_revision, app.editor.revision) << "not saved";
    ASSERT_TRUE(app.toast_shown);
    EXPECT_EQ(app.toast_shown->message,
              "Another program changed “kitchen.vorlan” since this window opened it, so nothing "
              "was written over it. Your words are kept in this window’s recovery copy.");
    EXPECT_FALSE(app.toast_shown->expires) << "stays until the writer chooses";
    EXPECT_EQ(app.toast_shown->action, ToastAction{ToastAction::OpenTheirs{}});
    EXPECT_EQ(app.toast_shown->more,
              (std::vector<ToastAction>{ToastAction{ToastAction::KeepMine{}},
                                        ToastAction{ToastAction::ReplaceTheirs{}}}));

    // Ctrl+S and the next copies keep off it too.
    type_at_end(app, " Still.");
    (void)app.update(test::ctrl("s"));
    EXPECT_EQ(text_in(doc), "Them.");
    EXPECT_EQ(text_in(*app.recovery_path), "Ours. More. Again. Still.");
    EXPECT_EQ(app.toast_shown->action, ToastAction{ToastAction::OpenTheirs{}});

    if (how == How::RenamedOver) {
      // Theirs opens; the window's words are kept aside and offered back as an untitled copy.
      (void)app.update(Message::open_theirs());
      EXPECT_EQ(app.path, doc);
      EXPECT_EQ(app.editor.script.blocks.back().text, "Them.");
      ASSERT_TRUE(app.toast_shown && app.toast_shown->action);
      EXPECT_EQ(app.toast_shown->message,
                "Opened “kitchen.vorlan” as it is now. Your version is kept among the recovery "
                "copies.");
      const auto* offer =
          std::get_if<ToastAction::RestoreRecovery>(&app.toast_shown->action->value);
      ASSERT_NE(offer, nullptr);
      const fs::path kept = offer->path;
      EXPECT_EQ(text_in(kept), "Ours. More. Again. Still.");
      type_at_end(app, " Theirs on.");
      copy(app);
      EXPECT_EQ(text_in(doc), "Them. Theirs on.") << "the file opened is this window's now";
      (void)files::write_to(app, doc);
      (void)app.update(Message::restore_recovery(kept));
      EXPECT_FALSE(app.path) << "never restored over the file";
      EXPECT_EQ(app.editor.script.blocks.back().text, "Ours. More. Again. Still.");
      EXPECT_EQ(text_in(doc), "Them. Theirs on.");
      continue;
    }
    // The writer chose to write over theirs: it is this window's file again.
    (void)app.update(Message::replace_theirs());
    EXPECT_EQ(text_in(doc), "Ours. More. Again. Still.");
    EXPECT_EQ(app.editor.saved_revision, app.editor.revision);
    type_at_end(app, " On.");
    copy(app);
    EXPECT_EQ(text_in(doc), "Ours. More. Again. Still. On.");
  }
}

// A Fountain file copied over while open: Ctrl+S writes nothing over it; Save mine as… asks
// where to keep the words.
TEST(ChangedOnDisk, ATextFileCopiedOverIsNotSavedOver) {
  Porch p;
  const auto& doc = p.doc;
  App& app = p.booted->app;
  ASSERT_EQ(app.path, doc);
  type_at_end(app, " Ours.");
  test::write_file(doc, "EXT. PORCH - DAY\n\nTheir rain, longer.\n");
  (void)app.update(test::ctrl("s"));
  EXPECT_EQ(test::read_file(doc), "EXT. PORCH - DAY\n\nTheir rain, longer.\n");
  ASSERT_TRUE(app.toast_shown);
  EXPECT_EQ(app.toast_shown->action, ToastAction{ToastAction::OpenTheirs{}});
  ASSERT_TRUE(app.recovery_path);
  EXPECT_EQ(text_in(*app.recovery_path), "Rain. Ours.");
  const Task asked = app.update(Message::save_as());
  EXPECT_NE(test::find_task<Task::PickFile>(asked), nullptr) << "the save dialog";
}

// An export while the document's file is another program's: the export is written, the version
// it would keep in the document is not (the file is left byte for byte), and the writer is told
// of both, the words kept in this run's recovery file.
TEST(ChangedOnDisk, AnExportKeepsNoVersionInAFileChangedOnDiskAndSaysSo) {
  Kitchen k;
  const auto &doc = k.doc, &other = k.other;
  const auto& dir = k.dir;
  App& app = k.booted->app;
  ASSERT_EQ(app.path, doc);
  make_theirs(doc, other);
  replace(doc, other, How::CopiedOver);
  const std::string theirs = test::read_file(doc);
  type_at_end(app, " More.");
  struct Case {
    std::string name;
    Message message;
  };
  Case cases[] = {
      {"kitchen.pdf", Message::export_to(dir.path / "kitchen.pdf")},
      {"kitchen.fountain", Message::export_as_to(ExportTarget{std::uint8_t(files::Format::Fountain),
                                                              dir.path / "kitchen.fountain"})},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.toast_shown.reset();
    (void)app.update(std::move(c.message));
    EXPECT_TRUE(fs::exists(dir.path / c.name)) << "the export is written";
    EXPECT_EQ(test::read_file(doc), theirs) << "no version kept in their file";
    ASSERT_TRUE(app.recovery_path);
    EXPECT_EQ(text_in(*app.recovery_path), "Ours. More.");
    ASSERT_TRUE(app.toast_shown);
    EXPECT_EQ(app.toast_shown->message,
              "Exported " + c.name +
                  ". Another program changed “kitchen.vorlan” since this window opened it, so "
                  "nothing was written over it. Your words are kept in this window’s recovery "
                  "copy.");
    EXPECT_EQ(app.toast_shown->action, ToastAction{ToastAction::OpenTheirs{}});
  }
}

// The change counter in a database file's header: how many times it was committed to.
std::uint32_t commits_to(const fs::path& file) {
  const std::string head = test::read_file(file).substr(0, 28);
  if (head.size() < 28) return 0;
  std::uint32_t n = 0;
  for (int i = 24; i < 28; ++i) n = n << 8 | std::uint8_t(head[std::size_t(i)]);
  return n;
}

// A Ctrl+S refused because the file changed on disk writes this run's recovery file once.
TEST(ChangedOnDisk, ARefusedSaveWritesTheRecoveryFileOnce) {
  Porch p;
  const auto& doc = p.doc;
  App& app = p.booted->app;
  type_at_end(app, " Ours.");
  copy(app);
  ASSERT_TRUE(app.recovery_path);
  const std::uint32_t before = commits_to(*app.recovery_path);
  ASSERT_GT(before, 0u) << "copied to the recovery file";
  test::write_file(doc, "EXT. PORCH - DAY\n\nTheir rain, longer.\n");
  type_at_end(app, " Again.");
  (void)app.update(test::ctrl("s"));
  EXPECT_EQ(test::read_file(doc), "EXT. PORCH - DAY\n\nTheir rain, longer.\n");
  EXPECT_EQ(text_in(*app.recovery_path), "Rain. Ours. Again.");
  EXPECT_EQ(commits_to(*app.recovery_path), before + 1);
}

}  // namespace
}  // namespace vorlan
