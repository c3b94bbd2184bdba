/*
 * Writes a script into an open SQLite database and digests the rows that result. The inner
 * write_script drops obsolete tables, refills `meta`, puts the title fields, blocks, profiles,
 * vocabulary and writing log through one TableRows per table, then finishes them. A single Budget
 * passes through these steps, so an injected failure can stop the write part-way. rows_digest
 * either reads the tables back or goes on from the digest write_script made, which works only
 * while both feed table names and rows in the same order. The database must already have its
 * tables, and the transaction around a write is the caller's.
 */
#include <vorlan_store/write.hpp>

#include "codes.hpp"
#include "table_rows.hpp"
#include "write_detail.hpp"

#include <vorlan_store/document.hpp>
#include <vorlan_store/marks.hpp>

#include <sqlite3.h>

#include <memory>
#include <string>

namespace vorlan_store {

using vorlan_core::script::Block;
using vorlan_core::script::Script;

namespace detail {

// No count means no limit. A count of 2 lets two statements through and refuses the third; it then
// stays at 0, so later ones are refused too. The error has the form of SQLite's own full-disk
// error, so callers take their usual failure path.
Result<void> Budget::spend() {
  if (!left_) return {};
  if (*left_ == 0)
    return std::unexpected(StoreError::Sqlite{SQLITE_FULL, "database or disk is full"});
  --*left_;
  return {};
}

// The commit costs one unit like a statement, so a test can fail a write whose rows all went in.
// When the budget is spent, the transaction's own commit is not called.
Result<void> Budget::commit(Transaction& transaction) {
  if (auto ok = spend(); !ok) return ok;
  return transaction.commit();
}

// Counts bytes, not characters, and only the live text of each block: notes, comments, alternates
// and the title page are left out.
std::uint64_t text_bytes(const Script& script) {
  std::uint64_t bytes = 0;
  for (const auto& block : script.blocks) bytes += block.text.size();
  return bytes;
}

namespace {

std::int64_t flag(bool on) {
  return on ? 1 : 0;
}

// The script tables other than `meta`, each with its columns in the order its rows are put.
enum Table : std::uint8_t {
  // The values index both kSpecs and Tables::rows, so a new table takes the same place in both,
  // before kTableCount. The order also enters the digest: moving a table changes the digest of
  // unchanged rows, and one recorded earlier no longer matches.
  kTitle,
  kBlocks,
  kNotes,
  kTags,
  kBookmarks,
  kStoryDays,
  kRevisions,
  kSceneNumbers,
  kPageLocks,
  kComments,
  kAlternates,
  kProfiles,
  kVocabulary,
  kWriting,
  kWritingHours,
  kTableCount,
};
// The first number is the count of columns listed, which digest_rows reads from each row; the
// second is how many leading columns form the key that rows_digest sorts by. For `comments`, 7 and
// 2 mean seven values sorted by `pos, ord`.
constexpr TableSpec kSpecs[kTableCount] = {
    {"title", "pos, key, value, marks, size, align, hidden", 7, 1, false},
    {"blocks", "pos, kind, text, marks, dual, page_break", 6, 1, false},
    {"notes", "pos, note", 2, 1, false},
    {"tags", "pos, tag", 2, 1, false},
    {"bookmarks", "pos", 1, 1, false},
    {"story_days", "pos, day", 2, 1, false},
    {"revisions", "pos, level", 2, 1, false},
    {"scene_numbers", "pos, label", 2, 1, false},
    {"page_locks", "pos, label, continued", 3, 1, false},
    {"comments", "pos, ord, quote, body, author, day, resolved", 7, 2, false},
    {"alternates", "pos, ord, text, marks", 4, 2, false},
    {"profiles", "pos, name, note, also, voice", 5, 1, false},
    {"vocabulary", "rtl, keyword, word", 3, 2, false},
    {"writing", "day, start, finish", 3, 1, true},
    {"writing_hours", "day, hour, words", 3, 2, true},
};

// The rows of every table of a write, in table order.
struct Tables {
  std::vector<TableRows> rows;
  TableRows& operator[](Table t) { return rows[t]; }
};

// Pushes in kSpecs order, which is what makes indexing by Table valid. The first table that cannot
// be prepared ends the write with its error.
Result<Tables> prepare_tables(const Connection& db, RowWrites how, Budget& budget) {
  Tables tables;
  tables.rows.reserve(kTableCount);
  for (const TableSpec& spec : kSpecs) {
    auto rows = TableRows::prepare(db, spec, how, budget);
    if (!rows) return std::unexpected(rows.error());
    tables.rows.push_back(std::move(*rows));
  }
  return tables;
}

Value flag_value(bool on) {
  return integer_value(on ? 1 : 0);
}

Result<void> write_block(Tables& in, Budget& budget, std::int64_t pos, const Block& b) {
  const Value at = integer_value(pos);
  // The live text keeps its place among the versions: its `ord` is skipped.
  const std::size_t n = b.alternates.size();
  // With three alternates and the live text at 1, the alternates get `ord` 0, 2 and 3, and the gap
  // marks the live one. An index at or past the count becomes the count, so no number is skipped
  // and the live text counts as last.
  const std::size_t live = b.alternate_at < n ? static_cast<std::size_t>(b.alternate_at) : n;
  for (std::size_t i = 0; i < n; ++i) {
    const auto ord = static_cast<std::int64_t>(i < live ? i : i + 1);
    const std::string marks = encode_marks(b.alternates[i].marks);
    if (auto ok = in[kAlternates].put(
            budget, {at, integer_value(ord), text_value(b.alternates[i].text), text_value(marks)});
        !ok)
      return ok;
  }

  {
    const std::string marks = encode_marks(b.marks);
    if (auto ok = in[kBlocks].put(
            budget, {at, text_value(code_of(kKindCodes, b.kind)), text_value(b.text),
                     text_value(marks), flag_value(b.dual), flag_value(b.page_break_before)});
        !ok)
      return ok;
  }

  // From here a row exists only where the block has the property, and a missing row means it has
  // none. An empty note is therefore the same as no note.
  if (!b.note.empty()) {
    if (auto ok = in[kNotes].put(budget, {at, text_value(b.note)}); !ok) return ok;
  }
  if (b.tag) {
    if (auto ok = in[kTags].put(budget, {at, text_value(code_of(kTagCodes, *b.tag))}); !ok)
      return ok;
  }
  // The test is whether a day is set, not its value: a set day of 0 still gets its row.
  if (b.story_day) {
    if (auto ok = in[kStoryDays].put(budget, {at, integer_value(*b.story_day)}); !ok) return ok;
  }
  // The position alone is the bookmark; there is nothing else to store.
  if (b.bookmark) {
    if (auto ok = in[kBookmarks].put(budget, {at}); !ok) return ok;
  }
  if (b.revision) {
    if (auto ok = in[kRevisions].put(budget, {at, integer_value(*b.revision)}); !ok) return ok;
  }
  if (b.scene_number) {
    if (auto ok = in[kSceneNumbers].put(budget, {at, text_value(*b.scene_number)}); !ok) return ok;
  }
  if (b.page_lock) {
    if (auto ok = in[kPageLocks].put(
            budget, {at, text_value(b.page_lock->label), flag_value(b.page_lock->continued)});
        !ok)
      return ok;
  }
  // `ord` is the comment's index within its block, which keeps several comments on one `pos` apart
  // and in order.
  for (std::size_t i = 0; i < b.comments.size(); ++i) {
    const auto& c = b.comments[i];
    if (auto ok = in[kComments].put(
            budget,
            {at, integer_value(static_cast<std::int64_t>(i)), text_value(c.quote),
             text_value(c.text), text_value(c.author), text_value(c.day), flag_value(c.resolved)});
        !ok)
      return ok;
  }
  return {};
}

std::string decimal(std::int64_t n) {
  return std::to_string(n);
}

}  // namespace

// Returns at the first failure and undoes nothing itself; statements already run are left for the
// caller's transaction to roll back.
Result<void> write_script(const Connection& db, const Script& script, std::int64_t saved_at,
                          Budget& budget, RowWrites how,
                          std::optional<std::uint64_t>* tables_digest) {
  // Tables of older file versions whose content no longer has a home.
  if (auto ok = budget.exec(db,
                            "DROP TABLE IF EXISTS authors;\n"
                            "DROP TABLE IF EXISTS assignees;\n"
                            "DROP TABLE IF EXISTS approvals;\n"
                            "DROP TABLE IF EXISTS scene_beats;\n"
                            "DROP TABLE IF EXISTS beats;\n"
                            "DROP TABLE IF EXISTS acts;\n");
      !ok) {
    return ok;
  }
  // `meta` is written whole every time: its `saved_at` changes with every save, and it is small.
  if (auto ok = budget.exec(db, "DELETE FROM meta"); !ok) return ok;
  auto tables = prepare_tables(db, how, budget);
  if (!tables) return std::unexpected(tables.error());

  const auto& s = script.settings;
  // The digest and commit keys are not in this list, and the delete above has removed any earlier
  // ones, so a save that records them must put them after this call.
  const std::pair<std::string_view, std::string> meta[] = {
      {"format", "1"},
      {"language", std::string(code_of(kLanguageCodes, s.language))},
      {"numerals", std::string(code_of(kNumeralCodes, s.numerals))},
      {"paper", std::string(code_of(kPaperCodes, s.paper))},
      {"scene_numbers", decimal(flag(s.scene_numbers))},
      {"auto_continued", decimal(flag(s.auto_continued))},
      {"revision", decimal(s.revision)},
      {"mark_revisions", decimal(flag(s.mark_revisions))},
      {"episode_header", decimal(flag(s.episode_header))},
      {"scene_per_page", decimal(flag(s.scene_per_page))},
      {"urdu_face", std::string(code_of(kFaceCodes, s.urdu_face))},
      {"urdu_spacing", std::string(code_of(kSpacingCodes, s.urdu_spacing))},
      {"urdu_format", std::string(code_of(kFormatCodes, s.urdu_format))},
      {"saved_at", decimal(saved_at)},
  };
  {
    auto insert = db.prepare("INSERT INTO meta (key, value) VALUES (?1, ?2)");
    if (!insert) return std::unexpected(insert.error());
    // Each pair costs one unit of the budget, so `meta` alone takes 14.
    for (const auto& [key, value] : meta) {
      insert->bind(1, key).bind(2, value);
      if (auto ok = budget.run(*insert); !ok) return ok;
    }
  }

  const auto& fields = script.title_page.fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto& f = fields[i];
    const std::string marks = encode_marks(f.marks);
    // Null keeps "not set" distinct from any size or alignment that was chosen.
    const Value size = f.size ? integer_value(*f.size) : null_value();
    const Value align = f.align ? text_value(code_of(kAlignCodes, *f.align)) : null_value();
    if (auto ok = (*tables)[kTitle].put(
            budget, {integer_value(static_cast<std::int64_t>(i)), text_value(f.key),
                     text_value(f.value), text_value(marks), size, align, flag_value(f.hidden)});
        !ok)
      return ok;
  }

  // `pos` is the index in the script, so a block inserted before block 3 makes the old block 3 row
  // 4 and shifts those after it. A write of `Changes` then finds different content at these
  // positions.
  for (std::size_t i = 0; i < script.blocks.size(); ++i) {
    if (auto ok = write_block(*tables, budget, static_cast<std::int64_t>(i), script.blocks[i]);
        !ok) {
      return ok;
    }
  }

  for (std::size_t i = 0; i < script.profiles.size(); ++i) {
    const auto& p = script.profiles[i];
    std::string also;
    // The names are joined by newlines with none at the end: "A" and "B" become "A\nB", and an
    // empty list becomes an empty text.
    for (std::size_t j = 0; j < p.also.size(); ++j) {
      if (j > 0) also += '\n';
      also += p.also[j];
    }
    if (auto ok = (*tables)[kProfiles].put(
            budget,
            {integer_value(static_cast<std::int64_t>(i)), text_value(p.name), text_value(p.note),
             text_value(also), p.voice ? text_value(*p.voice) : null_value()});
        !ok)
      return ok;
  }

  // The direction flag and the keyword's code together are the key, so one keyword can have a word
  // for each direction.
  for (const auto& [key, word] : script.vocabulary.words) {
    if (auto ok = (*tables)[kVocabulary].put(
            budget, {flag_value(key.first), text_value(vorlan_core::lang::code(key.second)),
                     text_value(word)});
        !ok)
      return ok;
  }

  for (const auto& w : script.writing) {
    if (auto ok = (*tables)[kWriting].put(
            budget, {text_value(w.day), integer_value(w.start), integer_value(w.finish)});
        !ok)
      return ok;
    for (std::size_t h = 0; h < w.hours.size(); ++h) {
      // Hours without words get no row: counts of 0, 120, 0 leave a single row, for hour 1.
      if (w.hours[h] == 0) continue;
      if (auto ok = (*tables)[kWritingHours].put(
              budget, {text_value(w.day), integer_value(static_cast<std::int64_t>(h)),
                       integer_value(w.hours[h])});
          !ok)
        return ok;
    }
  }

  // Tables that got no row pass through here too, since they may still hold rows from an earlier
  // save. This has to follow the last put and come before the digest.
  for (auto& rows : tables->rows) {
    if (auto ok = rows.finish(db, budget); !ok) return ok;
  }
  if (tables_digest != nullptr) {
    // As rows_digest reads the tables back: each table's name, then its rows.
    Digest digest;
    for (std::size_t t = 0; t < kTableCount; ++t) {
      digest.add(kSpecs[t].name.data(), kSpecs[t].name.size());
      // When a table cannot supply its rows, the write still succeeds and `tables_digest` stays as
      // it was; passing an unset one on makes rows_digest read the tables instead.
      if (!tables->rows[t].add_rows_to(digest)) return {};
    }
    *tables_digest = digest.hash;
  }
  return {};
}

namespace {

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// Every value of every row of `sql`, with its kind and length, so that no two rows run together.
Result<void> digest_rows(const Connection& db, const std::string& sql, int columns,
                         Digest& digest) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return std::unexpected(db.error());
  }
  // From here each return finalizes the statement. The error in the loop below is built before
  // that happens, so it still describes the failed step.
  const std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(raw);
  while (true) {
    const int rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) return std::unexpected(db.error());
    digest.add("r", 1);
    for (int c = 0; c < columns; ++c) {
      // Asked before any value is fetched, because SQLite leaves the type undefined once a fetch
      // has converted the value.
      const int type = sqlite3_column_type(raw, c);
      // A null reads as the integer 0; the type passed beside it keeps the two apart.
      if (type == SQLITE_INTEGER || type == SQLITE_NULL) {
        digest.add_value(type, sqlite3_column_int64(raw, c), nullptr, 0);
      } else {
        // Text as its bytes, a real number as its text, a blob as its bytes.
        const void* bytes = type == SQLITE_BLOB
                                ? sqlite3_column_blob(raw, c)
                                : static_cast<const void*>(sqlite3_column_text(raw, c));
        // The length is asked after the pointer, so for a real number it is the length of the
        // converted text.
        digest.add_value(type, 0, bytes, static_cast<std::size_t>(sqlite3_column_bytes(raw, c)));
      }
    }
  }
}

}  // namespace

Result<std::int64_t> rows_digest(const Connection& db, std::optional<std::uint64_t> tables) {
  Digest digest;
  if (tables) digest.hash = *tables;
  // With a digest given, the span is empty and no script table is read.
  for (const TableSpec& spec : tables ? std::span<const TableSpec>() : std::span(kSpecs)) {
    const std::string_view columns = spec.columns;
    std::size_t key_end = 0;
    // Finds the comma that ends the key columns. In "pos, ord, text, marks" with 2 keys it stops
    // at 3, then at 8, giving "pos, ord". A list with no further comma, such as "pos", gives npos
    // and is taken whole; the check for npos keeps the search from starting over at 0.
    for (int k = 0; k < spec.keys && key_end != std::string_view::npos; ++k)
      key_end = columns.find(',', key_end == 0 ? 0 : key_end + 1);
    const std::string_view keys = columns.substr(0, key_end);
    // The order is spelled out because SQLite promises none without it, and the digest depends on
    // the order of rows.
    const std::string sql = "SELECT " + std::string(columns) + " FROM " + std::string(spec.name) +
                            " ORDER BY " + std::string(keys);
    digest.add(spec.name.data(), spec.name.size());
    if (auto ok = digest_rows(db, sql, spec.width, digest); !ok) return std::unexpected(ok.error());
  }
  digest.add("meta", 4);
  // A digest cannot cover the row that stores it. With these keys left out, the result is the same
  // before and after they are written.
  const std::string meta = "SELECT key, value FROM meta WHERE key NOT IN ('saved_at', '" +
                           std::string(kRowsDigestKey) + "', '" + std::string(kRowsCommitKey) +
                           "') ORDER BY key";
  if (auto ok = digest_rows(db, meta, 2, digest); !ok) return std::unexpected(ok.error());
  // Only the final result is moved off 0; the digest handed over by write_script is the raw hash.
  // The cast can give a negative number.
  return digest.hash == 0 ? 1 : static_cast<std::int64_t>(digest.hash);
}

// Keeps the low 31 bits, so the tag is positive and fits the signed 32-bit user version. A digest
// of -1 gives 0x7fffffff; one of 0x80000000 has those bits all zero and gives 1.
std::int32_t digest_tag(std::int64_t digest) {
  const auto tag = static_cast<std::int32_t>(static_cast<std::uint64_t>(digest) & 0x7fffffff);
  return tag == 0 ? 1 : tag;
}

std::optional<std::uint32_t> change_counter(const Connection& db) {
  // Read through the connection's own handle of the file: a second descriptor of it, once
  // closed, would drop every lock this process holds on the file, SQLite's among them.
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      !file || !file->pMethods)
    return std::nullopt;
  unsigned char counter[4] = {};
  const int rc = file->pMethods->xRead(file, counter, sizeof counter, 24);
  if (rc == SQLITE_IOERR_SHORT_READ) {
    // A file still empty has no header: its first commit writes the counter 1.
    sqlite3_int64 size = -1;
    // SQLite fills the missing part of a short read with zeros, so the buffer alone cannot tell an
    // empty file from a cut one. Only a size of 0 counts as counter 0; a file of 18 bytes has no
    // counter.
    if (file->pMethods->xFileSize(file, &size) == SQLITE_OK && size == 0) return 0;
    return std::nullopt;
  }
  if (rc != SQLITE_OK) return std::nullopt;
  // Each byte is widened before its shift, so a high first byte does not land in the sign of an
  // int. Bytes 0, 0, 1, 2 give 258.
  return std::uint32_t(counter[0]) << 24 | std::uint32_t(counter[1]) << 16 |
         std::uint32_t(counter[2]) << 8 | std::uint32_t(counter[3]);
}

}  // namespace detail

// Writes the tables whole and makes no digest. `fail_after` is the number of statements allowed
// before the injected failure, and the current time is used when no save time is given.
Result<void> write_script(const Connection& db, const Script& script, const WriteOptions& options) {
  detail::Budget budget(options.fail_after);
  return detail::write_script(db, script, options.at.value_or(now()), budget);
}

}  // namespace vorlan_store
