/*
 * Keeps versions of a script as rows of the `snapshots` table, each with the script as an image of
 * bytes, a hash of its content and a hash of the image. Functions that change the table open a
 * write with `begin_write`, run their statements on its connection and finish with `commit`, so a
 * return on an error comes before anything is committed. Functions that only read use
 * `open_existing` and look for the later columns first, putting constants in place of absent ones.
 * The content hash decides whether an automatic version is worth storing; the image hash is
 * checked before an image is decoded.
 */
#include <vorlan_store/versions.hpp>

#include "numbers.hpp"
#include "open_write.hpp"
#include "write_detail.hpp"

#include <vorlan_store/document.hpp>
#include <vorlan_store/image.hpp>
#include <vorlan_store/read.hpp>

#include <vorlan_core/text.hpp>

#include <sqlite3.h>

#include <limits>
#include <optional>
#include <span>

namespace vorlan_store {

using vorlan_core::script::Script;

namespace {

// Indexed by the numeric value of `SnapshotKind`, so the order here must follow the enumerators.
// The same texts are stored in the `kind` column and spelled out again in `snapshot_kind` and in
// the SQL below, so a change to one has to be made in all of them.
constexpr std::string_view kKindTexts[] = {"named", "daily", "export", "restore"};

Result<SnapshotKind> kind_column(const Statement& row, int column) {
  auto text = row.text(column);
  if (!text) return std::unexpected(text.error());
  return snapshot_kind(*text);
}

// Whether an image reads as it was kept: its stored hash (none or 0 for a row kept before the
// hash was) agrees with its bytes. One that does not holds pages of two states of the file, each
// whole on its own, and would show a script that was never saved.
Result<void> as_kept(std::span<const std::uint8_t> image, std::optional<std::int64_t> stored) {
  // SQLite integers are signed, so a hash with its top bit set is stored as a negative number:
  // 0xFFFFFFFFFFFFFFFF is kept as -1. The cast back to unsigned restores the same 64 bits before
  // the comparison.
  if (!stored || *stored == 0 || static_cast<std::uint64_t>(*stored) == image_hash(image))
    return {};
  return std::unexpected(
      StoreError::Sqlite{SQLITE_CORRUPT, "the saved version does not read as it was kept"});
}

}  // namespace

std::string_view kind_text(SnapshotKind kind) {
  return kKindTexts[static_cast<std::size_t>(kind)];
}

// A text that matches none of the automatic kinds reads as `Named` instead of failing, so one
// unfamiliar row does not make a whole listing fail.
SnapshotKind snapshot_kind(std::string_view text) {
  if (text == "daily") return SnapshotKind::Daily;
  if (text == "export") return SnapshotKind::Export;
  if (text == "restore") return SnapshotKind::Restore;
  return SnapshotKind::Named;
}

// Hashes the debug texts of the script's parts, joined in a fixed order. A change to that order or
// to what `debug_text` prints changes the hash of an unchanged script, and the next automatic
// version is then stored although nothing was edited. The vocabulary is added only when it has
// words, so an empty one leaves the hash as it would be without that part.
std::uint64_t content_hash(const Script& script) {
  using vorlan_core::script::debug_text;
  std::string text = debug_text(script.title_page);
  text += debug_text(script.blocks);
  text += debug_text(script.settings);
  text += debug_text(script.profiles);
  if (!script.vocabulary.words.empty()) text += debug_text(script.vocabulary);
  const std::uint64_t hash = vorlan_core::text::fnv1a64(text);
  return hash == 0 ? 1 : hash;  // 0 is the hash of rows that have none
}

// Stores one version of the script and returns the id of its row, or none when an automatic
// version would repeat the newest one. The check, the insert and the pruning all run inside the
// same write.
Result<std::optional<std::int64_t>> snapshot_as(const std::filesystem::path& path,
                                                const Script& script, std::string_view label,
                                                std::int64_t episode, SnapshotKind kind,
                                                const WriteOptions& options) {
  const auto hash = static_cast<std::int64_t>(content_hash(script));
  detail::Budget budget(options.fail_after);
  auto writing = detail::begin_write(path, budget);
  if (!writing) return std::unexpected(writing.error());
  const Connection& db = writing->db;

  // An automatic version is compared with the newest row of its episode, whatever that row's kind:
  // a daily version right after a named one of the same script is skipped. Older rows are not
  // looked at, so a script changed from A to B and back to A is stored again. A named version
  // skips this check.
  if (kind != SnapshotKind::Named) {
    auto newest =
        db.prepare("SELECT hash FROM snapshots WHERE episode = ?1 ORDER BY id DESC LIMIT 1");
    if (!newest) return std::unexpected(newest.error());
    newest->bind(1, episode);
    // The query is stepped directly and not through `budget.run`, so its cost is charged to the
    // budget by hand.
    if (auto ok = budget.spend(); !ok) return std::unexpected(ok.error());
    auto row = newest->step();
    if (!row) return std::unexpected(row.error());
    if (*row) {
      auto stored = newest->integer(0);
      if (!stored) return std::unexpected(stored.error());
      if (*stored == hash) return std::nullopt;  // unchanged: the transaction ends untouched
    }
  }

  // One time serves both the row and the image, so the two agree even when the clock supplies it.
  // The caller's `fail_after` is not passed on to `to_bytes`.
  const std::int64_t created = options.at.value_or(now());
  auto image = to_bytes(script, WriteOptions{created, std::nullopt});
  if (!image) return std::unexpected(image.error());
  // The count is capped while still unsigned; cast first, a huge one could turn negative and be
  // taken for the -1 that marks an unknown count.
  const auto words = static_cast<std::int64_t>(
      std::min<std::uint64_t>(script.word_count(), std::numeric_limits<std::int64_t>::max()));

  auto insert = db.prepare(
      "INSERT INTO snapshots (created, label, script, episode, kind, words, hash, image_hash)\n"
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  if (!insert) return std::unexpected(insert.error());
  insert->bind(1, created).bind(2, label).bind(3, std::span<const std::uint8_t>(*image));
  insert->bind(4, episode).bind(5, kind_text(kind)).bind(6, words).bind(7, hash);
  // Taken over the very bytes bound as `script`, because `as_kept` hashes the stored blob again
  // and compares.
  insert->bind(8, static_cast<std::int64_t>(image_hash(*image)));
  if (auto ok = budget.run(*insert); !ok) return std::unexpected(ok.error());
  // Read before anything else is inserted on this connection, since a later insert would replace
  // the value.
  const std::int64_t id = db.last_insert_rowid();

  // Only the kinds known to be automatic are pruned: a row whose kind text
  // this version does not know lists as named, so it is kept like one.
  auto prune = db.prepare(
      "DELETE FROM snapshots WHERE episode = ?1 AND kind IN ('daily', 'export', 'restore') "
      "AND id NOT IN (\n"
      "SELECT id FROM snapshots WHERE episode = ?1 AND kind IN ('daily', 'export', 'restore')\n"
      "ORDER BY id DESC LIMIT ?2)");
  if (!prune) return std::unexpected(prune.error());
  // The new row is already in the table and counts towards the limit. With a limit of 3 and
  // automatic versions 4, 7, 9 and 12 in the episode, the subquery yields 12, 9 and 7, and row 4
  // is deleted. Named versions neither count nor go.
  prune->bind(1, episode).bind(2, kKeptAutomaticVersions);
  if (auto ok = budget.run(*prune); !ok) return std::unexpected(ok.error());

  // The insert and the pruning take effect together here; if either fails, the function has
  // returned before this commit.
  if (auto ok = writing->commit(budget); !ok) return std::unexpected(ok.error());
  return id;
}

Result<std::int64_t> snapshot_episode(const std::filesystem::path& path, const Script& script,
                                      std::string_view label, std::int64_t episode,
                                      const WriteOptions& options) {
  auto id = snapshot_as(path, script, label, episode, SnapshotKind::Named, options);
  if (!id) return std::unexpected(id.error());
  if (!*id) return std::unexpected(no_row_error());  // a named version is never skipped
  return **id;
}

// Lists the versions of one episode, newest first by id. A file without the `snapshots` table
// gives an empty list, not an error.
Result<std::vector<SnapshotInfo>> snapshots_of(const std::filesystem::path& path,
                                               std::int64_t episode) {
  auto db = open_existing(path);
  if (!db) return std::unexpected(db.error());
  std::vector<SnapshotInfo> list;
  auto exists = table_exists(*db, "snapshots");
  if (!exists) return std::unexpected(exists.error());
  if (!*exists) return list;
  auto has_kind = has_column(*db, "snapshots", "kind");
  if (!has_kind) return std::unexpected(has_kind.error());
  auto has_words = has_column(*db, "snapshots", "words");
  if (!has_words) return std::unexpected(has_words.error());
  auto has_episode = has_column(*db, "snapshots", "episode");
  if (!has_episode) return std::unexpected(has_episode.error());

  // Each later column is checked on its own: an upgrade that stopped halfway
  // leaves some of them in place and not others.
  const std::string sql = std::string("SELECT id, created, label, ") +
                          (*has_kind ? "kind" : "'named'") + ", " + (*has_words ? "words" : "-1") +
                          " FROM snapshots WHERE " + (*has_episode ? "episode = ?1" : "?1 = 0") +
                          " ORDER BY id DESC";
  // Constants stand in for absent columns so that the positions read below stay the same. Without
  // `episode` the condition becomes `?1 = 0`: asking for episode 0 lists every row, asking for
  // episode 3 lists none, and the parameter is there to bind in both forms.
  auto rows = db->prepare(sql);
  if (!rows) return std::unexpected(rows.error());
  rows->bind(1, episode);
  // An error in any row drops the rows gathered so far, so the caller gets the full list or an
  // error, never a part of it.
  while (true) {
    auto row = rows->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
    SnapshotInfo info;
    auto id = rows->integer(0);
    if (!id) return std::unexpected(id.error());
    auto created = rows->integer(1);
    if (!created) return std::unexpected(created.error());
    auto label = rows->text(2);
    if (!label) return std::unexpected(label.error());
    auto kind = kind_column(*rows, 3);
    if (!kind) return std::unexpected(kind.error());
    auto words = rows->integer(4);
    if (!words) return std::unexpected(words.error());
    list.push_back({*id, *created, std::move(*label), *kind, *words});
  }
  return list;
}

Result<Script> load_snapshot(const std::filesystem::path& path, std::int64_t id) {
  auto db = open_existing(path);
  if (!db) return std::unexpected(db.error());
  // Where the file has no `image_hash` column the query selects 0 in its place, which `as_kept`
  // accepts as a row without a hash.
  auto hashed = has_column(*db, "snapshots", "image_hash");
  if (!hashed) return std::unexpected(hashed.error());
  auto row = db->prepare(*hashed ? "SELECT script, image_hash FROM snapshots WHERE id = ?1"
                                 : "SELECT script, 0 FROM snapshots WHERE id = ?1");
  if (!row) return std::unexpected(row.error());
  row->bind(1, id);
  if (auto ok = row->step_to_row(); !ok) return std::unexpected(ok.error());
  auto image = row->blob(0);
  if (!image) return std::unexpected(image.error());
  // Checked before decoding, so an image that fails its hash never reaches `from_bytes`.
  if (auto whole = as_kept(*image, row->integer_if_any(1)); !whole)
    return std::unexpected(whole.error());
  return from_bytes(*image);
}

// Removes a version and returns its whole row, in the form `put_back_snapshot` takes to restore
// it. The image is handed over without being checked or decoded. The query names all its columns
// outright, so the table must have them once `begin_write` returns.
Result<StoredSnapshot> take_snapshot(const std::filesystem::path& path, std::int64_t id) {
  detail::Budget unlimited(std::nullopt);
  auto writing = detail::begin_write(path, unlimited);
  if (!writing) return std::unexpected(writing.error());
  const Connection& db = writing->db;

  // The inner block destroys the SELECT statement before the same row is deleted, while the values
  // read outlive it in `taken`.
  StoredSnapshot taken;
  {
    auto row = db.prepare(
        "SELECT id, created, label, kind, words, episode, hash, script, image_hash FROM snapshots "
        "WHERE id = ?1");
    if (!row) return std::unexpected(row.error());
    row->bind(1, id);
    if (auto ok = row->step_to_row(); !ok) return std::unexpected(ok.error());
    auto got_id = row->integer(0);
    if (!got_id) return std::unexpected(got_id.error());
    auto created = row->integer(1);
    if (!created) return std::unexpected(created.error());
    auto label = row->text(2);
    if (!label) return std::unexpected(label.error());
    auto kind = kind_column(*row, 3);
    if (!kind) return std::unexpected(kind.error());
    auto words = row->integer(4);
    if (!words) return std::unexpected(words.error());
    auto episode = row->integer(5);
    if (!episode) return std::unexpected(episode.error());
    auto hash = row->integer(6);
    if (!hash) return std::unexpected(hash.error());
    auto image = row->blob(7);
    if (!image) return std::unexpected(image.error());
    auto kept_hash = row->integer(8);
    if (!kept_hash) return std::unexpected(kept_hash.error());
    taken = {*got_id,  *created, std::move(*label), *kind,     std::nullopt,
             *episode, *hash,    std::move(*image), *kept_hash};
    // A count outside 0 to 4294967295 stays empty, the stored -1 for an unknown count among them;
    // `put_back_snapshot` writes an empty count as -1 again.
    if (*words >= 0 && *words <= std::numeric_limits<std::uint32_t>::max()) {
      taken.words = static_cast<std::uint32_t>(*words);
    }
  }
  auto remove = db.prepare("DELETE FROM snapshots WHERE id = ?1");
  if (!remove) return std::unexpected(remove.error());
  remove->bind(1, id);
  if (auto ok = remove->run(); !ok) return std::unexpected(ok.error());
  // The row is returned only once its deletion is committed, so a caller that gets an error holds
  // no copy of a version still in the file.
  if (auto ok = writing->commit(unlimited); !ok) return std::unexpected(ok.error());
  return taken;
}

// Writes the row back under its old id, so it returns to its former place in the listing. A row
// that has that id by now is replaced, and nothing is pruned here: an automatic version put back
// can exceed the limit until the next `snapshot_as` for its episode.
Result<void> put_back_snapshot(const std::filesystem::path& path, const StoredSnapshot& s) {
  detail::Budget unlimited(std::nullopt);
  auto writing = detail::begin_write(path, unlimited);
  if (!writing) return std::unexpected(writing.error());
  const Connection& db = writing->db;
  auto insert = db.prepare(
      "INSERT OR REPLACE INTO snapshots (id, created, label, script, episode, kind, words, hash, "
      "image_hash)\n"
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  if (!insert) return std::unexpected(insert.error());
  insert->bind(1, s.id).bind(2, s.created).bind(3, s.label).bind(4, std::span(s.script));
  insert->bind(5, s.episode).bind(6, kind_text(s.kind));
  insert->bind(7, s.words ? std::int64_t{*s.words} : std::int64_t{-1}).bind(8, s.hash);
  // The hash is written as it was taken, not computed anew, so an image damaged before it was
  // taken still fails `as_kept` when loaded.
  insert->bind(9, s.image_hash);
  if (auto ok = insert->run(); !ok) return ok;
  return writing->commit(unlimited);
}

Result<void> rename_snapshot(const std::filesystem::path& path, std::int64_t id,
                             std::string_view label) {
  detail::Budget unlimited(std::nullopt);
  auto writing = detail::begin_write(path, unlimited);
  if (!writing) return std::unexpected(writing.error());
  const Connection& db = writing->db;
  // Giving a label also makes the version a named one, which takes an automatic version out of the
  // pruning for good. An id without a row updates nothing.
  auto update = db.prepare("UPDATE snapshots SET label = ?2, kind = 'named' WHERE id = ?1");
  if (!update) return std::unexpected(update.error());
  update->bind(1, id).bind(2, label);
  if (auto ok = update->run(); !ok) return ok;
  return writing->commit(unlimited);
}

namespace {

// The script of `episode` as the file now holds it, or none when the file
// has no such episode or it already has a daily version since `since`.
Result<std::optional<Script>> saved_episode(const std::filesystem::path& path, std::int64_t episode,
                                            std::int64_t since) {
  auto db = open_existing(path);
  if (!db) return std::unexpected(db.error());
  auto has_kind = has_column(*db, "snapshots", "kind");
  if (!has_kind) return std::unexpected(has_kind.error());
  // Without a `kind` column no row can be marked daily, so the check is skipped and the episode
  // counts as due.
  if (*has_kind) {
    auto episode_column = has_column(*db, "snapshots", "episode");
    if (!episode_column) return std::unexpected(episode_column.error());
    // A file with `kind` but not yet `episode` keeps every version in episode 0.
    auto due =
        db->prepare(*episode_column ? "SELECT EXISTS(SELECT 1 FROM snapshots\n"
                                      "WHERE episode = ?1 AND kind = 'daily' AND created >= ?2)"
                                    : "SELECT EXISTS(SELECT 1 FROM snapshots\n"
                                      "WHERE ?1 = 0 AND kind = 'daily' AND created >= ?2)");
    if (!due) return std::unexpected(due.error());
    // The bound is inclusive: a daily version created exactly at `since` already counts.
    due->bind(1, episode).bind(2, since);
    if (auto ok = due->step_to_row(); !ok) return std::unexpected(ok.error());
    auto kept = due->flag(0);
    if (!kept) return std::unexpected(kept.error());
    if (*kept) return std::nullopt;
  }

  // Episode 0 is assumed when `meta` has no `episode_id` or its text is not a number.
  std::int64_t open_id = 0;
  {
    auto meta = db->prepare("SELECT value FROM meta WHERE key = 'episode_id'");
    if (!meta) return std::unexpected(meta.error());
    auto row = meta->step();
    if (!row) return std::unexpected(row.error());
    if (*row) {
      auto text = meta->text(0);
      if (!text) return std::unexpected(text.error());
      open_id = detail::parse_signed(*text).value_or(0);
    }
  }
  // The open episode is read from the file's own script tables by `read_script`; any other is
  // looked up as an image in `episodes`.
  if (open_id == episode) {
    auto script = read_script(*db);
    if (!script) return std::unexpected(script.error());
    return std::optional<Script>(std::move(*script));
  }

  auto exists = table_exists(*db, "episodes");
  if (!exists) return std::unexpected(exists.error());
  if (!*exists) return std::nullopt;
  auto hashed = has_column(*db, "episodes", "hash");
  if (!hashed) return std::unexpected(hashed.error());
  auto row = db->prepare(*hashed ? "SELECT script, hash FROM episodes WHERE id = ?1"
                                 : "SELECT script, 0 FROM episodes WHERE id = ?1");
  if (!row) return std::unexpected(row.error());
  row->bind(1, episode);
  auto found = row->step();
  if (!found) return std::unexpected(found.error());
  if (!*found) return std::nullopt;
  auto image = row->blob(0);
  if (!image) return std::unexpected(image.error());
  // An episode's image is hashed as a version's is: one torn in the file is never kept as one.
  if (auto whole = as_kept(*image, row->integer_if_any(1)); !whole)
    return std::unexpected(whole.error());
  auto script = from_bytes(*image);
  if (!script) return std::unexpected(script.error());
  return std::optional<Script>(std::move(*script));
}

}  // namespace

// Keeps the script as last saved in the file, not one held in memory, as a daily version. None
// comes back when the episode is absent or has a daily version since `since`, and also when
// `snapshot_as` finds the newest version has the same content.
Result<std::optional<std::int64_t>> keep_saved_as_daily(const std::filesystem::path& path,
                                                        std::int64_t episode,
                                                        std::string_view label, std::int64_t since,
                                                        const WriteOptions& options) {
  // The reading connection is closed before the version is written.
  auto script = saved_episode(path, episode, since);
  if (!script) return std::unexpected(script.error());
  if (!*script) return std::nullopt;
  return snapshot_as(path, **script, label, episode, SnapshotKind::Daily, options);
}

}  // namespace vorlan_store
