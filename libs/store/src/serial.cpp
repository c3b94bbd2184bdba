#include <vorlan_store/serial.hpp>

#include "arrival_detail.hpp"
#include "numbers.hpp"
#include "open_write.hpp"
#include "read_detail.hpp"
#include "replace.hpp"
#include "schema.hpp"
#include "write_detail.hpp"

#include <vorlan_store/document.hpp>
#include <vorlan_store/read.hpp>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorlan_store {

using vorlan_core::script::Script;

namespace {

Result<std::optional<std::string>> meta_text(Statement& query, std::string_view key) {
  query.reset();
  query.bind(1, key);
  auto row = query.step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::nullopt;
  auto text = query.text(0);
  if (!text) return std::unexpected(text.error());
  return std::optional<std::string>(std::move(*text));
}

Result<std::optional<std::int64_t>> meta_number(Statement& query, std::string_view key) {
  auto text = meta_text(query, key);
  if (!text) return std::unexpected(text.error());
  if (!*text) return std::nullopt;
  return detail::parse_signed(**text);
}

StoreError::Sqlite not_a_blob() {
  return {SQLITE_MISMATCH, "column \"script\" of episodes holds a value that is not a blob"};
}

// The rows of `episodes` in order, each with whether its image is a blob,
// its stored hash and its row id; the image itself is read on its own.
// A file saved by this version has the index of the rows, which gives the hashes without
// reading the images they follow; whether each image is a blob is then asked of the rows' own
// headers, which say it without the image either.
Result<Statement> list_episodes(const Connection& db) {
  auto hashed = has_column(db, "episodes", "hash");
  if (!hashed) return std::unexpected(hashed.error());
  auto indexed =
      detail::query_flag(db,
                         "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type = 'index' AND "
                         "name = ?1 AND tbl_name = 'episodes')",
                         detail::kEpisodeRowsIndex);
  if (!indexed) return std::unexpected(indexed.error());
  if (*hashed && *indexed) {
    auto others = detail::query_flag(
        db, "SELECT EXISTS(SELECT 1 FROM episodes WHERE typeof(script) != ?1)", "blob");
    if (!others) return std::unexpected(others.error());
    if (*others) return std::unexpected(not_a_blob());
    return db.prepare("SELECT pos, id, 1, hash, rowid FROM episodes ORDER BY pos");
  }
  return db.prepare(*hashed ? "SELECT pos, id, typeof(script) = 'blob', hash, rowid FROM episodes "
                              "ORDER BY pos"
                            : "SELECT pos, id, typeof(script) = 'blob', NULL, rowid FROM episodes "
                              "ORDER BY pos");
}

// What a save keeps in `meta` of the episode rows it wrote, in the same transaction: each row's
// position, id and stored hash, and whether it was damaged, one row a line. A file written over
// in place by another program and stopped part-way holds rows of two saves, each whole on its
// own, which disagree with this record.
constexpr std::string_view kRowsKey = "episode_rows";

struct Row {
  std::int64_t id = 0;
  std::int64_t hash = 0;
  bool damaged = false;
  friend bool operator==(const Row&, const Row&) = default;
};

std::string rows_text(const std::map<std::int64_t, Row>& rows) {
  std::string text;
  for (const auto& [pos, row] : rows)
    text += std::to_string(pos) + " " + std::to_string(row.id) + " " + std::to_string(row.hash) +
            (row.damaged ? " damaged\n" : "\n");
  return text;
}

// The record read back; none when it does not read as one (it then says nothing of any row).
std::optional<std::map<std::int64_t, Row>> parse_rows(std::string_view text) {
  std::map<std::int64_t, Row> rows;
  while (!text.empty()) {
    const auto end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    std::string_view fields[4];
    std::size_t count = 0;
    while (!line.empty() && count < 4) {
      const auto space = line.find(' ');
      fields[count++] = line.substr(0, space);
      line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    }
    if (count < 3 || !line.empty() || (count == 4 && fields[3] != "damaged")) return std::nullopt;
    const auto pos = detail::parse_signed(fields[0]);
    const auto id = detail::parse_signed(fields[1]);
    const auto hash = detail::parse_signed(fields[2]);
    if (!pos || !id || !hash) return std::nullopt;
    rows[*pos] = {*id, *hash, count == 4};
  }
  return rows;
}

// `later`: where the images of rows with a stored hash are left to be read, after the rest;
// none reads every image here.
Result<Serial> read_serial(const Connection& db, Statement& meta,
                           const std::shared_ptr<detail::LaterImages>& later) {
  auto open_id = meta_number(meta, "episode_id");
  if (!open_id) return std::unexpected(open_id.error());
  auto open_at = meta_number(meta, "episode_open");
  if (!open_at) return std::unexpected(open_at.error());
  auto next_id = meta_number(meta, "next_episode_id");
  if (!next_id) return std::unexpected(next_id.error());

  Serial serial;
  serial.open_id = open_id->value_or(0);
  const std::int64_t open_pos = open_at->value_or(0);

  // Every file that `open` made has the table; a serial key without it must
  // not make the open episode unreadable.
  auto exists = table_exists(db, "episodes");
  if (!exists) return std::unexpected(exists.error());
  if (*exists) {
    // The record of the rows the last save wrote; a file from before it has none.
    auto recorded_text = meta_text(meta, kRowsKey);
    if (!recorded_text) return std::unexpected(recorded_text.error());
    std::optional<std::map<std::int64_t, Row>> recorded;
    if (*recorded_text) recorded = parse_rows(**recorded_text);
    auto rows = list_episodes(db);
    if (!rows) return std::unexpected(rows.error());
    while (true) {
      auto row = rows->step();
      if (!row) return std::unexpected(row.error());
      if (!*row) break;
      auto pos = rows->integer(0);
      if (!pos) return std::unexpected(pos.error());
      auto id = rows->integer(1);
      if (!id) return std::unexpected(id.error());
      auto is_blob = rows->flag(2);
      if (!is_blob) return std::unexpected(is_blob.error());
      if (!*is_blob) return std::unexpected(not_a_blob());
      auto rowid = rows->integer(4);
      if (!rowid) return std::unexpected(rowid.error());
      const auto stored = rows->integer_if_any(3);
      if (later && stored && *stored != 0) {
        // Read after the rest, and checked against the stored hash then.
        const auto hash = static_cast<std::uint64_t>(*stored);
        bool damaged = false;
        if (recorded) {
          const auto found = recorded->find(*pos);
          const Row here{*id, *stored, false};
          damaged = found == recorded->end() || found->second.damaged || !(found->second == here);
          if (found != recorded->end()) recorded->erase(found);
        }
        auto arrival = std::make_shared<Blob::Arrival>();
        arrival->images = later;
        auto blob = Blob::arriving(std::move(arrival));
        later->wanted.push_back({*rowid, hash, blob});
        auto& side = *pos < open_pos ? serial.before : serial.after;
        side.push_back({std::move(blob), *id, hash, damaged});
        continue;
      }
      auto image = db.read_blob("episodes", "script", *rowid);
      if (!image) return std::unexpected(image.error());
      // The hash was stored with the image; rows of files older than the
      // column hold 0, and anything but an integer is not a hash. One that
      // disagrees with the bytes read means they are not what was saved: a
      // page past the end of a file cut while it was read reads as zeros.
      // So is a row the record of the last save does not hold as it stands. Such an episode is
      // marked damaged, with the stored hash kept, so that a save writes it back as it was (and
      // records it as damaged); the other episodes open.
      std::uint64_t hash = image_hash(*image);
      bool damaged = stored && *stored != 0 && static_cast<std::uint64_t>(*stored) != hash;
      if (damaged) hash = static_cast<std::uint64_t>(*stored);
      if (recorded) {
        const auto found = recorded->find(*pos);
        const Row here{*id, static_cast<std::int64_t>(hash), false};
        damaged = damaged || !stored || found == recorded->end() || found->second.damaged ||
                  !(found->second == here);
        if (found != recorded->end()) recorded->erase(found);
      }
      auto& side = *pos < open_pos ? serial.before : serial.after;
      side.push_back({std::make_shared<const Blob>(std::move(*image)), *id, hash, damaged});
    }
    // A row the last save wrote is missing: episodes were lost, not only damaged.
    if (recorded && !recorded->empty())
      return std::unexpected(StoreError::Sqlite{
          SQLITE_CORRUPT, "the file holds parts of two different saves of the serial"});
  }

  std::int64_t largest = serial.open_id;
  for (const auto* side : {&serial.before, &serial.after}) {
    for (const auto& e : *side) largest = std::max(largest, e.id);
  }
  const std::int64_t after_largest =
      largest == std::numeric_limits<std::int64_t>::max() ? largest : largest + 1;
  serial.next_id = std::max(after_largest, next_id->value_or(0));
  return serial;
}

// The statement that writes an episode's row, its image bound where it lies rather than copied
// (Statement binds copy): an image is some hundreds of kilobytes, and a new serial's first save
// writes every one. The bytes need only last the step, and the bindings are cleared after it.
class ImageInsert {
 public:
  explicit ImageInsert(const Connection& db) : db_(db) {
    sqlite3_stmt* raw = nullptr;
    const char* sql =
        "INSERT OR REPLACE INTO episodes (pos, id, script, hash) VALUES (?1, ?2, ?3, ?4)";
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &raw, nullptr) == SQLITE_OK) {
      statement_.reset(raw);
    } else {
      sqlite3_finalize(raw);
    }
  }
  bool prepared() const { return statement_ != nullptr; }

  Result<void> run(std::int64_t pos, std::int64_t id, std::span<const std::uint8_t> image,
                   std::int64_t hash) {
    sqlite3_stmt* raw = statement_.get();
    int rc = sqlite3_bind_int64(raw, 1, pos);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(raw, 2, id);
    if (rc == SQLITE_OK)
      rc = image.empty() ? sqlite3_bind_zeroblob(raw, 3, 0)
                         : sqlite3_bind_blob64(raw, 3, image.data(), image.size(), SQLITE_STATIC);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(raw, 4, hash);
    if (rc == SQLITE_OK) rc = sqlite3_step(raw) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    // Read before the reset, which leaves the connection's error as it is but may say another.
    std::optional<StoreError::Sqlite> failed;
    if (rc != SQLITE_OK) failed = db_.error();
    sqlite3_reset(raw);
    sqlite3_clear_bindings(raw);
    if (failed) return std::unexpected(*failed);
    return {};
  }

 private:
  struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  const Connection& db_;
  std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

// Everything a save writes, inside the caller's transaction.
// `how`: whether the script tables are written whole or only where they differ.
Result<void> save(const Connection& db, const Script& script, const Serial* serial,
                  std::int64_t saved_at, detail::Budget& budget, detail::RowWrites how) {
  std::optional<std::uint64_t> tables;
  if (auto ok = detail::write_script(db, script, saved_at, budget, how, &tables); !ok) return ok;
  auto set_meta = db.prepare("INSERT OR REPLACE INTO meta (key, value) VALUES (?1, ?2)");
  if (!set_meta) return std::unexpected(set_meta.error());

  const bool alternates =
      std::ranges::any_of(script.blocks, [](const auto& b) { return !b.alternates.empty(); });
  if (alternates) {
    set_meta->bind(1, std::string_view("format")).bind(2, std::string_view("2"));
    if (auto ok = budget.run(*set_meta); !ok) return ok;
  }

  // The wanted rows, by position.
  std::map<std::int64_t, const StoredEpisode*> wanted;
  if (serial != nullptr) {
    std::int64_t pos = 0;
    for (const auto& e : serial->before) wanted[pos++] = &e;
    ++pos;  // the open episode's place
    for (const auto& e : serial->after) wanted[pos++] = &e;
  }

  std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> stored;
  {
    auto rows = db.prepare("SELECT pos, id, hash FROM episodes");
    if (!rows) return std::unexpected(rows.error());
    if (auto ok = budget.spend(); !ok) return ok;
    while (true) {
      auto row = rows->step();
      if (!row) return std::unexpected(row.error());
      if (!*row) break;
      auto pos = rows->integer(0);
      if (!pos) return std::unexpected(pos.error());
      auto id = rows->integer(1);
      if (!id) return std::unexpected(id.error());
      auto hash = rows->integer(2);
      if (!hash) return std::unexpected(hash.error());
      stored[*pos] = {*id, *hash};
    }
  }

  {
    auto remove = db.prepare("DELETE FROM episodes WHERE pos = ?1");
    if (!remove) return std::unexpected(remove.error());
    for (const auto& [pos, row] : stored) {
      if (wanted.contains(pos)) continue;
      remove->bind(1, pos);
      if (auto ok = budget.run(*remove); !ok) return ok;
    }
  }

  {
    ImageInsert insert(db);
    if (!insert.prepared()) return std::unexpected(db.error());
    for (const auto& [pos, episode] : wanted) {
      const auto hash = static_cast<std::int64_t>(episode->hash);
      const auto found = stored.find(pos);
      if (found != stored.end() && found->second == std::pair{episode->id, hash}) continue;
      // An image that could not be read back from the file it was opened from is never written
      // in place of another row: the file keeps what it has.
      if (!episode->image->intact() && episode->image->empty())
        return std::unexpected(StoreError::Sqlite{
            SQLITE_IOERR, "an episode's stored copy could not be read from the file it came from"});
      if (auto ok = budget.spend(); !ok) return ok;
      if (auto ok = insert.run(pos, episode->id, *episode->image, hash); !ok) return ok;
    }
  }

  if (serial != nullptr) {
    std::map<std::int64_t, Row> rows;
    for (const auto& [pos, episode] : wanted)
      rows[pos] = {episode->id, static_cast<std::int64_t>(episode->hash), episode->damaged};
    set_meta->bind(1, kRowsKey).bind(2, rows_text(rows));
    if (auto ok = budget.run(*set_meta); !ok) return ok;
  }

  if (serial != nullptr) {
    const std::pair<std::string_view, std::string> keys[] = {
        {"serial", "1"},
        {"episode_id", std::to_string(serial->open_id)},
        {"episode_open", std::to_string(serial->before.size())},
        {"next_episode_id", std::to_string(serial->next_id)},
    };
    for (const auto& [key, value] : keys) {
      set_meta->bind(1, key).bind(2, value);
      if (auto ok = budget.run(*set_meta); !ok) return ok;
    }
    if (serial->before.size() + serial->after.size() + 1 >= 2) {
      set_meta->bind(1, std::string_view("format")).bind(2, std::string_view("2"));
      if (auto ok = budget.run(*set_meta); !ok) return ok;
    }
  }
  // Last: what the open episode's rows and `meta` are, as this save leaves them, and its tag in
  // the header (the counter beside it is the commit's, Write::commit).
  auto digest = detail::rows_digest(db, tables);
  if (!digest) return std::unexpected(digest.error());
  set_meta->bind(1, detail::kRowsDigestKey).bind(2, std::to_string(*digest));
  if (auto ok = budget.run(*set_meta); !ok) return ok;
  return budget.exec(db, "PRAGMA user_version = " + std::to_string(detail::digest_tag(*digest)));
}

}  // namespace

namespace {

// What says a file was written: a writer that takes no lock (a copy over the file, a sync
// client) changes these while it writes, and a page it has not written yet reads as zeros.
struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
};

std::optional<Stamp> stamp_of(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool same_stamp(const std::optional<Stamp>& a, const std::optional<Stamp>& b) {
  const auto same_time = [](const timespec& x, const timespec& y) {
    return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec;
  };
  return a && b && a->device == b->device && a->inode == b->inode && a->size == b->size &&
         same_time(a->modified, b->modified) && same_time(a->changed, b->changed);
}

// Whether the open episode's rows and `meta` are those a save wrote, as its record tells. Rows
// that differ are another program's change, made through SQLite since (the header's counter moved
// on from the record's, the header and `meta` of the same save), or pages of two saves: refused.
// A file without the record (from before it, or saved by an older version, which writes `meta`
// whole) is taken as it reads.
Result<void> rows_as_saved(const Connection& db, Statement& meta) {
  auto recorded = meta_number(meta, detail::kRowsDigestKey);
  if (!recorded) return std::unexpected(recorded.error());
  if (!*recorded) return {};
  auto digest = detail::rows_digest(db);
  // Tables without the columns a save writes were changed by another program: taken as they read.
  if (!digest || *digest == **recorded) return {};
  auto commit = meta_number(meta, detail::kRowsCommitKey);
  if (!commit) return std::unexpected(commit.error());
  auto tag = db.prepare("PRAGMA user_version");
  if (!tag) return std::unexpected(tag.error());
  if (auto row = tag->step(); !row) return std::unexpected(row.error());
  const auto header_tag = tag->integer_if_any(0);
  const auto counter = detail::change_counter(db);
  const bool same_save = header_tag && *header_tag == detail::digest_tag(**recorded);
  const bool written_since = !*commit || !counter || std::int64_t(*counter) != **commit;
  if (same_save && written_since) return {};
  return std::unexpected(StoreError::Sqlite{
      SQLITE_CORRUPT, "the file holds parts of two different saves of the document"});
}

// What the read of a document gives: the document, and its images still to be read in the same
// read of the file (none when every image was read).
struct Read {
  Document document;
  std::shared_ptr<detail::LaterImages> later;
};
Result<Read> read_document(const std::filesystem::path& path, bool later);

}  // namespace

// A file written by another program while it was read is refused: what was read may hold pages
// of neither state. Images read after the rest are each checked against their stored hash.
Result<Document> load_serial(const std::filesystem::path& path, const LoadOptions& options) {
  // A journal left by a crash is rolled back by the read itself, which writes the file.
  // So is a log left by a file in WAL mode, which the read's close writes back into the file.
  std::error_code ec;
  const bool journal = std::filesystem::exists(path.string() + "-journal", ec) ||
                       std::filesystem::exists(path.string() + "-wal", ec);
  const auto before = stamp_of(path);
  // A read that rolls a journal back writes the file as it goes: read whole, as one.
  auto read = read_document(path, options.images != Images::Now && !journal);
  if (!read) return std::unexpected(read.error());
  if (!journal && !same_stamp(before, stamp_of(path)))
    return std::unexpected(StoreError::Sqlite{
        SQLITE_BUSY, "the file was written by another program while it was read"});
  if (read->later) {
    if (read->later->wanted.empty())
      read->later.reset();
    else if (options.images == Images::Meanwhile)
      (void)detail::LaterImages::read_elsewhere(read->later);
  }
  return std::move(read->document);
}

std::size_t images_in(const Serial& serial) {
  std::size_t in = 0;
  for (const auto* side : {&serial.before, &serial.after})
    for (const auto& e : *side)
      if (e.image && e.image->arrived()) ++in;
  return in;
}

namespace {

Result<Read> read_document(const std::filesystem::path& path, bool later) {
  auto db = open_existing(path);
  if (!db) return std::unexpected(db.error());
  // One read transaction for the whole document: the open episode and the others come from the
  // same state of the file. The file is read, never mapped: a writer that takes no lock (a copy
  // over the file, a sync client, a restore from a backup) may shorten it meanwhile, and a read
  // past the end of a mapping ends the process, where a short read is only an error.
  auto reading = Transaction::begin(*db);
  if (!reading) return std::unexpected(reading.error());
  Read read;
  {
    auto script = read_script(*db);
    if (!script) return std::unexpected(script.error());
    auto meta = db->prepare("SELECT value FROM meta WHERE key = ?1");
    if (!meta) return std::unexpected(meta.error());
    // Rows of two saves would read as a script of neither.
    if (auto whole = rows_as_saved(*db, *meta); !whole) return std::unexpected(whole.error());
    auto flag = meta_text(*meta, "serial");
    if (!flag) return std::unexpected(flag.error());
    read.document.script = std::move(*script);
    if (!*flag || **flag != "1") return read;
    if (later) read.later = std::make_shared<detail::LaterImages>();
    auto serial = read_serial(*db, *meta, read.later);
    if (!serial) return std::unexpected(serial.error());
    read.document.serial = std::move(*serial);
  }
  // The images left go on in this read of the file, with its connection.
  if (read.later && !read.later->wanted.empty()) {
    read.later->reading.emplace(std::move(*reading));
    read.later->db.emplace(std::move(*db));
  }
  return read;
}

}  // namespace

Result<Script> load(const std::filesystem::path& path) {
  auto document = load_serial(path, {Images::WhenLooked});
  if (!document) return std::unexpected(document.error());
  return std::move(document->script);
}

namespace {

// About the bytes a save writes: its blocks' text and its episodes' images.
std::uint64_t bytes_of(const Script& script, const Serial* serial) {
  std::uint64_t bytes = detail::text_bytes(script);
  if (serial == nullptr) return bytes;
  for (const auto* episodes : {&serial->before, &serial->after})
    for (const auto& episode : *episodes)
      if (episode.image) bytes += episode.image->size();
  return bytes;
}

}  // namespace

Result<void> save_serial(const std::filesystem::path& path, const Script& script,
                         const Serial* serial, const WriteOptions& options) {
  detail::Budget budget(options.fail_after);
  const std::int64_t saved_at = options.at.value_or(now());
  const std::uint64_t bytes = bytes_of(script, serial);
  if (options.save_as) {
    const auto write = [&](const Connection& db) {
      return save(db, script, serial, saved_at, budget, detail::RowWrites::Whole);
    };
    return detail::replace_whole(path, budget, write, options.mode, bytes);
  }
  auto writing = detail::begin_write(path, budget, options.mode, bytes);
  if (!writing) return std::unexpected(writing.error());
  // A file made for this save has empty tables; one saved in place keeps the rows it has that
  // the script still holds, so that its journal and its sync carry only what changed.
  const auto how = writing->fresh.empty() ? detail::RowWrites::Changes : detail::RowWrites::Whole;
  if (auto ok = save(writing->db, script, serial, saved_at, budget, how); !ok) return ok;
  return writing->commit(budget);
}

}  // namespace vorlan_store
