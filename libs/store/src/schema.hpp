#pragma once
// The document schema: the tables in creation order, the file's batch (run
// inside every write to a file), the image's batch and the column migrations.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vorlan_store::detail {

struct Table {
  std::string_view name;
  std::string_view columns;  // the parenthesised column list, literal SQL
};

// The 16 script tables, then the two that only a file has. The columns of
// `snapshots` after `script` always come from the migrations, so they follow
// in the same order in every file.
inline constexpr Table kTables[] = {
    {"meta", "(key TEXT PRIMARY KEY, value TEXT NOT NULL)"},
    {"title",
     "(pos INTEGER PRIMARY KEY, key TEXT NOT NULL, value TEXT NOT NULL, marks TEXT NOT NULL, "
     "size INTEGER, align TEXT, hidden INTEGER NOT NULL DEFAULT 0)"},
    {"blocks",
     "(pos INTEGER PRIMARY KEY, kind TEXT NOT NULL, text TEXT NOT NULL, marks TEXT NOT NULL, "
     "dual INTEGER NOT NULL, page_break INTEGER NOT NULL)"},
    {"notes", "(pos INTEGER PRIMARY KEY, note TEXT NOT NULL)"},
    {"tags", "(pos INTEGER PRIMARY KEY, tag TEXT NOT NULL)"},
    {"bookmarks", "(pos INTEGER PRIMARY KEY)"},
    {"story_days", "(pos INTEGER PRIMARY KEY, day INTEGER NOT NULL)"},
    {"revisions", "(pos INTEGER PRIMARY KEY, level INTEGER NOT NULL)"},
    {"scene_numbers", "(pos INTEGER PRIMARY KEY, label TEXT NOT NULL)"},
    {"profiles",
     "(pos INTEGER PRIMARY KEY, name TEXT NOT NULL, note TEXT NOT NULL, "
     "also TEXT NOT NULL DEFAULT '', voice TEXT)"},
    {"vocabulary",
     "(rtl INTEGER NOT NULL, keyword TEXT NOT NULL, word TEXT NOT NULL, "
     "PRIMARY KEY (rtl, keyword))"},
    {"writing", "(day TEXT PRIMARY KEY, start INTEGER NOT NULL, finish INTEGER NOT NULL)"},
    {"writing_hours",
     "(day TEXT NOT NULL, hour INTEGER NOT NULL, words INTEGER NOT NULL, PRIMARY KEY (day, hour))"},
    {"page_locks", "(pos INTEGER PRIMARY KEY, label TEXT NOT NULL, continued INTEGER NOT NULL)"},
    {"alternates",
     "(pos INTEGER NOT NULL, ord INTEGER NOT NULL, text TEXT NOT NULL, marks TEXT NOT NULL, "
     "PRIMARY KEY (pos, ord))"},
    {"comments",
     "(pos INTEGER NOT NULL, ord INTEGER NOT NULL, quote TEXT NOT NULL, body TEXT NOT NULL, "
     "author TEXT NOT NULL, day TEXT NOT NULL, resolved INTEGER NOT NULL, PRIMARY KEY (pos, ord))"},
    {"snapshots",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, created INTEGER NOT NULL, label TEXT NOT NULL, "
     "script BLOB NOT NULL)"},
    {"episodes",
     "(pos INTEGER PRIMARY KEY, id INTEGER NOT NULL, script BLOB NOT NULL, "
     "hash INTEGER NOT NULL DEFAULT 0)"},
};
inline constexpr std::size_t kScriptTableCount = 16;

// The episodes' rows without their images. A row's hash is stored after its image, so the table
// gives it only once SQLite has followed the image's whole chain of pages (a read a page, the
// whole file for a serial); the index gives every row's position, id and hash from a page or two.
// Every write to a file makes it where it is missing, after the migrations.
inline constexpr std::string_view kEpisodeRowsIndex = "episode_rows";
inline constexpr std::string_view kEpisodeRowsIndexSql =
    "CREATE INDEX IF NOT EXISTS episode_rows ON episodes (pos, id, hash)";

// The durability of every connection that writes a file; run outside any
// transaction. A commit in the delete journal mode ends when the journal is
// unlinked; at the EXTRA level SQLite syncs the folder after that unlink, so a
// finished write is on disk and a power cut cannot bring the journal (and
// with it the previous content) back.
//
// A commit in place so makes five syncs, all SQLite's own, and a save that is to be whole and to
// last through a power cut at any moment needs each of them:
//  1. the journal's pages (the file's pages as they were), before its header counts them: a count
//     that reached the disk before the pages would play back whatever the disk held there;
//  2. the journal's folder, with that first sync of a journal just opened: until then its name may
//     not be on the disk, and a cut while the file is written would leave it part new with no
//     journal to roll it back;
//  3. the journal's header, before the file is written;
//  4. the file, before the journal goes;
//  5. the folder once the journal is unlinked.
// The persistent and truncating journal modes make as many: SQLite syncs the folder at the first
// sync of every journal it opens, one left from the last save included, and ends the commit with a
// sync of the journal (zeroed or cut) in place of the folder's; they also keep a journal beside
// every document. The WAL mode cannot open a file in a folder that may only be read, and leaves
// the header's change counter, which tells a file written since it was read, as it was.
inline constexpr std::string_view kFilePragmas =
    "PRAGMA journal_mode = DELETE;\nPRAGMA synchronous = EXTRA;\n";
// The same for a file made for this one write, beside the name it takes once committed: nothing
// on disk needs the rollback journal (a failed write removes the file, a crash leaves it under
// its hidden name), so the journal stays in memory, for a rollback alone, and SQLite syncs
// nothing. The writer syncs the file itself once it is closed, before the rename.
// Its page size comes first (fresh_file_pragmas).
inline constexpr std::string_view kFreshFilePragmas =
    "PRAGMA journal_mode = MEMORY;\nPRAGMA synchronous = OFF;\n";
// Every table and index of a file takes a page of its own even when empty, some 26 pages: a
// small document has small pages, so that a new one-line script takes some 30 KiB. A larger
// one, the episodes' images most of all, has pages of 16 KiB: an image is read page by page
// through its overflow chain, a read each page, a quarter as many reads as with 4 KiB pages.
inline constexpr unsigned kSmallPage = 1024;
inline constexpr unsigned kLargePage = 16384;
// What a document may hold and keep its small pages: a file written in place that reaches this
// size is rebuilt with large pages (fit_pages). A file made for a write of more than half as
// many bytes of text and images gets them from the start: with the rows around it, that text
// takes about this much room in small pages.
inline constexpr std::uint64_t kSmallFileBytes = std::uint64_t(256) << 10;
// The page size of a file made for a write of about `bytes`.
constexpr unsigned page_size_for(std::uint64_t bytes) {
  return bytes < kSmallFileBytes / 2 ? kSmallPage : kLargePage;
}
// The pragmas of a fresh file (kFreshFilePragmas) with the page size for a write of about `bytes`.
std::string fresh_file_pragmas(std::uint64_t bytes);
// CREATE TABLE IF NOT EXISTS for all 18 tables, run inside the transaction
// of the write that needs them.
std::string file_tables();
// The same for those of the 18 whose names are not among `present` (the file's tables): a
// document saved before has them all, and a save then parses none of the statements.
std::string file_tables_missing(std::span<const std::string> present);
// Plain CREATE TABLE for the 16 script tables, no pragmas.
std::string image_schema();

struct Migration {
  std::string_view table;
  std::string_view column;
  std::string_view statement;
};
inline constexpr Migration kMigrations[] = {
    {"snapshots", "kind", "ALTER TABLE snapshots ADD COLUMN kind TEXT NOT NULL DEFAULT 'named'"},
    {"snapshots", "words", "ALTER TABLE snapshots ADD COLUMN words INTEGER NOT NULL DEFAULT -1"},
    {"snapshots", "hash", "ALTER TABLE snapshots ADD COLUMN hash INTEGER NOT NULL DEFAULT 0"},
    {"snapshots", "episode", "ALTER TABLE snapshots ADD COLUMN episode INTEGER NOT NULL DEFAULT 0"},
    // The image's hash (image_hash) as it was kept: a version whose bytes read otherwise holds
    // pages of two states of the file, and is never shown. Rows kept before the column hold 0.
    {"snapshots", "image_hash",
     "ALTER TABLE snapshots ADD COLUMN image_hash INTEGER NOT NULL DEFAULT 0"},
    {"title", "size", "ALTER TABLE title ADD COLUMN size INTEGER"},
    {"title", "align", "ALTER TABLE title ADD COLUMN align TEXT"},
    {"title", "hidden", "ALTER TABLE title ADD COLUMN hidden INTEGER NOT NULL DEFAULT 0"},
    {"profiles", "also", "ALTER TABLE profiles ADD COLUMN also TEXT NOT NULL DEFAULT ''"},
    {"profiles", "voice", "ALTER TABLE profiles ADD COLUMN voice TEXT"},
    {"episodes", "hash", "ALTER TABLE episodes ADD COLUMN hash INTEGER NOT NULL DEFAULT 0"},
};

}  // namespace vorlan_store::detail
