/*
 * Runs the store's document calls against real SQLite files: creating, upgrading, loading, saving
 * and refusing them. The file tests build a file with save_serial or raw SQL, often alter it
 * through Raw, then check both what the store returns and what the file holds. Raw goes around the
 * store, so it can plant content a save would not write and show tables as they are on disk. Each
 * file test declares its TempDir first, so the folder is removed after the connections opened
 * later in the test have closed.
 */
#include <vorlan_store/document.hpp>

#include "fixtures.hpp"

#include <vorlan_store/serial.hpp>
#include <vorlan_store/versions.hpp>

#include <unistd.h>

#include <algorithm>

namespace vorlan_store {
namespace {

using testing::Raw;
using testing::TempDir;

// Read afresh by each caller. If the file cannot be read this gives an empty string, which runs as
// valid SQL that does nothing, so the failure shows up in later checks.
std::string legacy_sql() {
  return testing::read_file(std::filesystem::path(VORLAN_TEST_DATA) / "legacy.sql");
}

// Gives the names in declaration order, joined by ";" because each name is a row of its own. The
// checks therefore pin column order too. The table name is spliced into the SQL, so it must hold
// no quote.
std::string columns(Raw& raw, const std::string& table) {
  return raw.rows("SELECT name FROM pragma_table_info('" + table + "')");
}

TEST(Document, OpenCreatesTheWholeSchema) {
  TempDir dir;
  const auto path = dir.file("new.vorlan");
  ASSERT_TRUE(open(path).has_value());
  ASSERT_TRUE(std::filesystem::exists(path));
  Raw raw(path);
  EXPECT_EQ(columns(raw, "snapshots"),
            "id;created;label;script;kind;words;hash;episode;image_hash");
  EXPECT_EQ(columns(raw, "title"), "pos;key;value;marks;size;align;hidden");
  EXPECT_EQ(columns(raw, "episodes"), "pos;id;script;hash");
  EXPECT_EQ(raw.count("meta"), 0);
  // Of the journal modes only WAL is recorded in the file itself, so "delete" on this separate
  // connection shows the file was not left in WAL.
  EXPECT_EQ(raw.text("PRAGMA journal_mode"), "delete");
  // count() pastes its argument after FROM, which lets a WHERE clause ride along. SQLite makes
  // sqlite_sequence by itself for AUTOINCREMENT tables, so it is left out. A new table in the
  // schema means a new number here.
  EXPECT_EQ(raw.count("sqlite_master WHERE type = 'table' AND name != 'sqlite_sequence'"), 18);
}

TEST(Document, OpenMigratesAnOlderFileAndIsThenStable) {
  TempDir dir;
  const auto path = dir.file("old.vorlan");
  {
    // The inner scope closes this connection before the store opens the file.
    Raw raw(path);
    raw.exec(legacy_sql());
  }
  ASSERT_TRUE(open(path).has_value());
  Raw raw(path);
  EXPECT_EQ(columns(raw, "title"), "pos;key;value;marks;size;align;hidden");
  // Both rows that were there before the upgrade must survive it, with NULL for size and align and
  // 0 for hidden.
  EXPECT_EQ(raw.rows("SELECT size, align, hidden FROM title ORDER BY pos"),
            "NULL|NULL|0;NULL|NULL|0");
  EXPECT_EQ(columns(raw, "profiles"), "pos;name;note;also;voice");
  // rows() prints NULL as a word and empty text as nothing, so "|NULL" means that `also` is empty
  // text while `voice` is NULL.
  EXPECT_EQ(raw.rows("SELECT also, voice FROM profiles"), "|NULL");
  EXPECT_EQ(columns(raw, "snapshots"),
            "id;created;label;script;kind;words;hash;episode;image_hash");
  // Versions stored before these columns existed count as named, with -1 words and 0 for the other
  // three.
  EXPECT_EQ(raw.rows("SELECT kind, words, hash, episode, image_hash FROM snapshots"),
            "named|-1|0|0|0;named|-1|0|0|0");

  // Compares the text of the schema before and after a second open, so an upgrade step that ran
  // twice and altered a table would show. Sorting by name keeps the comparison free of creation
  // order.
  const auto schema = raw.rows("SELECT sql FROM sqlite_master ORDER BY name");
  ASSERT_TRUE(open(path).has_value());
  EXPECT_EQ(raw.rows("SELECT sql FROM sqlite_master ORDER BY name"), schema);
}

TEST(Document, AnOlderFileReadsUnchangedAndSavesOverItsRemovedTables) {
  TempDir dir;
  const auto path = dir.file("old.vorlan");
  {
    Raw raw(path);
    raw.exec(legacy_sql());
  }
  // Taken before load so that the whole file can be compared byte for byte afterwards.
  const std::string before = testing::read_file(path);
  auto script = load(path);
  ASSERT_TRUE(script.has_value()) << message(script.error());
  EXPECT_EQ(testing::read_file(path), before);  // reading never upgrades

  using vorlan_core::script::ElementKind;
  using vorlan_core::script::SceneTag;
  EXPECT_EQ(script->settings.language, vorlan_core::lang::ScriptLanguage::Urdu);
  EXPECT_EQ(script->settings.paper, vorlan_core::script::Paper::A4);
  EXPECT_TRUE(script->settings.auto_continued);  // no key: on
  EXPECT_EQ(script->settings.revision, 2);
  ASSERT_EQ(script->title_page.fields.size(), 2u);
  EXPECT_EQ(script->title_page.fields[0].value, "پرانا گھر");
  EXPECT_FALSE(script->title_page.fields[0].size.has_value());
  EXPECT_FALSE(script->title_page.fields[0].hidden);
  ASSERT_EQ(script->blocks.size(), 4u);
  EXPECT_EQ(script->blocks[0].tag, SceneTag::Blue);
  EXPECT_EQ(script->blocks[0].story_day, 2);
  EXPECT_EQ(script->blocks[0].scene_number, "4");
  EXPECT_EQ(script->blocks[1].note, "Shorten");
  EXPECT_EQ(script->blocks[1].revision, 1);
  EXPECT_TRUE(script->blocks[3].bookmark);
  EXPECT_TRUE(script->blocks[3].page_break_before);
  ASSERT_EQ(script->profiles.size(), 1u);
  EXPECT_TRUE(script->profiles[0].also.empty());
  EXPECT_FALSE(script->profiles[0].voice.has_value());

  auto versions = snapshots_of(path, 0);
  ASSERT_TRUE(versions.has_value());
  ASSERT_EQ(versions->size(), 2u);
  EXPECT_EQ((*versions)[0], (SnapshotInfo{2, 1500000100, "Second draft", SnapshotKind::Named, -1}));
  // The fallback list holds one entry, so an error gives size 1 and fails here instead of passing
  // as "no versions".
  EXPECT_EQ(snapshots_of(path, 3).value_or(std::vector<SnapshotInfo>{{}}).size(), 0u);

  // No open comes first, so the save itself has to bring the older file up to date, dropping the
  // tables no longer used and keeping both versions.
  ASSERT_TRUE(save_serial(path, *script, nullptr).has_value());
  Raw raw(path);
  // text() gives none when no row matches, so a false value means that none of the three tables is
  // left.
  EXPECT_FALSE(
      raw.text("SELECT name FROM sqlite_master WHERE name IN ('authors', 'acts', 'beats')"));
  EXPECT_EQ(raw.count("snapshots"), 2);
  auto again = load(path);
  ASSERT_TRUE(again.has_value());
  testing::expect_same(*again, *script);
}

TEST(Document, BadFilesGiveTheirErrors) {
  TempDir dir;
  const auto good = dir.file("good.vorlan");
  ASSERT_TRUE(save_serial(good, testing::rich_script(), nullptr).has_value());
  const std::string bytes = testing::read_file(good);
  // Above 8192 bytes the cuts below fall in rising order: 4096, then half the size, then the size
  // less 4096. At 12288 bytes they are 4096, 6144 and 8192.
  ASSERT_GT(bytes.size(), 8192u);

  const auto text = dir.file("notes.vorlan");
  testing::write_file(text,
                      "INT. HOUSE - DAY\n\nThis is a plain text file, long enough to matter.\n");
  const auto other = dir.file("other.vorlan");
  Raw(other).exec("CREATE TABLE meta (key TEXT, value TEXT); CREATE TABLE people (name TEXT)");
  // Tables of our names with another program's columns.
  const auto foreign = dir.file("foreign.vorlan");
  Raw(foreign).exec(
      "CREATE TABLE meta (name TEXT, data TEXT); CREATE TABLE blocks (id INTEGER, body TEXT)");
  const auto newer = dir.file("newer.vorlan");
  std::filesystem::copy_file(good, newer);
  Raw(newer).exec("UPDATE meta SET value = '3' WHERE key = 'format'");
  const auto no_format = dir.file("no-format.vorlan");
  std::filesystem::copy_file(good, no_format);
  Raw(no_format).exec("DELETE FROM meta WHERE key = 'format'");

  const StoreError not_a_script = StoreError::NotAScript{};
  EXPECT_EQ(load(dir.file("missing.vorlan")).error(), not_a_script);
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing.vorlan")));  // reading never creates
  EXPECT_EQ(load(other).error(), not_a_script);
  EXPECT_EQ(message(load(other).error()), "this is not a Vorlan script");
  EXPECT_EQ(load(foreign).error(), not_a_script);
  // Saving has to refuse as well as loading, or it would write a script over another program's
  // data.
  EXPECT_EQ(save_serial(foreign, testing::rich_script(), nullptr).error(), not_a_script);
  EXPECT_EQ(load(no_format).error(), not_a_script);
  EXPECT_EQ(load(newer).error(), StoreError(StoreError::NewerFormat{3}));
  EXPECT_EQ(message(load(newer).error()),
            "this file was made by a newer version of Vorlan (format 3)");
  // This is SQLite's own wording for a file without its header, passed on unchanged.
  EXPECT_EQ(message(load(text).error()), "file is not a database");
  // The path is a folder, which exists but cannot be opened as a database, so the error is
  // SQLite's and not NotAScript as for a missing file.
  EXPECT_EQ(load(dir.path()).error().is<StoreError::Sqlite>(), true);

  // Cut short anywhere: inside the header, at a page boundary, mid-page.
  for (std::size_t size : {std::size_t{0}, std::size_t{50}, std::size_t{100}, std::size_t{4096},
                           bytes.size() / 2, bytes.size() - 4096, bytes.size() - 1}) {
    // SQLite itself accepts a file of size 0 as an empty database, so for that case the library
    // reports no damage by itself.
    SCOPED_TRACE(size);
    const auto cut = dir.file("cut.vorlan");
    // write_file truncates what is there, so one name serves every size.
    testing::write_file(cut, std::string_view(bytes).substr(0, size));
    auto result = load(cut);
    ASSERT_FALSE(result.has_value());
    // The kind of error may differ with the place of the cut, so only a message is required.
    EXPECT_FALSE(message(result.error()).empty());
  }
}

// A new document takes its name only once it is whole: a failed first save leaves nothing in
// the folder, a finished one only the document (no file beside it, no journal).
TEST(Document, ANewFileIsWrittenBesideItsName) {
  TempDir dir;
  const auto path = dir.file("first.vorlan");
  // Lists everything in the folder, so a leftover journal or temporary file would show. A
  // directory iterator has no set order, hence the sort.
  const auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      names.push_back(e.path().filename().string());
    std::ranges::sort(names);
    return names;
  };
  for (std::size_t fail_after : {0u, 3u, 40u}) {
    SCOPED_TRACE(fail_after);
    WriteOptions options;
    options.fail_after = fail_after;
    EXPECT_FALSE(save_serial(path, testing::rich_script(), nullptr, options).has_value());
    // The empty folder also means that the next round, and the full save after the loop, start
    // again as a first save.
    EXPECT_TRUE(entries().empty());
  }
  ASSERT_TRUE(save_serial(path, testing::rich_script(), nullptr).has_value());
  EXPECT_EQ(entries(), std::vector<std::string>{"first.vorlan"});
  EXPECT_TRUE(load(path).has_value());
  // The same for a version stored into a file that was not there.
  const auto versions = dir.file("versions.vorlan");
  ASSERT_TRUE(snapshot_as(versions, testing::rich_script(), "v", 0, SnapshotKind::Named));
  EXPECT_EQ(entries(), (std::vector<std::string>{"first.vorlan", "versions.vorlan"}));
  ASSERT_TRUE(open(dir.file("opened.vorlan")).has_value());  // and usable once renamed
  EXPECT_TRUE(open(dir.file("opened.vorlan"))->exec("SELECT 1 FROM meta").has_value());
}

TEST(Document, PathsAreNeverReadAsUris) {
  TempDir dir;
  const auto previous = std::filesystem::current_path();
  // The name must be relative to begin with "file:", since an absolute path starts with "/" and
  // could not be taken for a URI. The working folder belongs to the whole process.
  std::filesystem::current_path(dir.path());
  const std::string name = "file:x.vorlan?mode=memory";
  auto saved = save_serial(name, testing::rich_script(), nullptr);
  auto loaded = load(name);
  // Put back before the first ASSERT, which may leave the test early and would otherwise strand
  // the process in a folder that is about to be removed.
  std::filesystem::current_path(previous);
  ASSERT_TRUE(saved.has_value()) << message(saved.error());
  // Read as a URI, mode=memory would give a database in memory and no file. Read as a path, the
  // whole text up to "memory" is the file's name.
  EXPECT_TRUE(std::filesystem::exists(dir.file(name)));
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->title(), "The Long Night");
  EXPECT_FALSE(save_serial("", testing::rich_script(), nullptr).has_value());
}

TEST(Document, TriggersAndViewsInAFileNeverRun) {
  TempDir dir;
  const auto path = dir.file("hostile.vorlan");
  ASSERT_TRUE(save_serial(path, testing::rich_script(), nullptr).has_value());
  {
    Raw raw(path);
    // Either trigger would leave a row in `spy` if it fired during the save or the load that
    // follow.
    raw.exec(
        "CREATE TABLE spy (what TEXT);"
        "CREATE TRIGGER on_insert AFTER INSERT ON blocks BEGIN INSERT INTO spy VALUES (new.text); "
        "END;"
        "CREATE TRIGGER on_delete AFTER DELETE ON meta BEGIN INSERT INTO spy VALUES ('meta'); "
        "END;");
  }
  ASSERT_TRUE(save_serial(path, testing::rich_script("Again"), nullptr).has_value());
  ASSERT_TRUE(load(path).has_value());
  Raw raw(path);
  // A count of 0 also shows that the save left the extra table in place, as a missing table would
  // count as -1.
  EXPECT_EQ(raw.count("spy"), 0);

  // A view standing in for a script table is never read: as an optional
  // table it counts as missing, as a required one the file is refused.
  const auto viewed = dir.file("viewed.vorlan");
  ASSERT_TRUE(save_serial(viewed, testing::rich_script(), nullptr).has_value());
  // The view has the name and columns of the real table, so a reader that checked only those would
  // return notes ending in " (changed)".
  Raw(viewed).exec(
      "ALTER TABLE notes RENAME TO real_notes;"
      "CREATE VIEW notes AS SELECT pos, note || ' (changed)' AS note FROM real_notes;");
  auto read = load(viewed);
  ASSERT_TRUE(read.has_value());
  // Block 0 was saved with the note "Move this later", so neither that text nor its changed form
  // may come through.
  EXPECT_EQ(read->blocks[0].note, "");
  Raw(viewed).exec(
      "ALTER TABLE blocks RENAME TO real_blocks;"
      "CREATE VIEW blocks AS SELECT * FROM real_blocks;");
  EXPECT_EQ(load(viewed).error(), StoreError(StoreError::NotAScript{}));
}

TEST(Document, SecondsBefore1970AreZero) {
  using std::chrono::system_clock;
  // One hour before the epoch would be -3600, which is held at 0.
  EXPECT_EQ(unix_seconds(system_clock::time_point{} - std::chrono::hours(1)), 0);
  EXPECT_EQ(unix_seconds(system_clock::time_point{} + std::chrono::seconds(1700000000)),
            1700000000);
  EXPECT_GT(now(), 1700000000);
}

}  // namespace
}  // namespace vorlan_store
