#include <vorlan_store/write.hpp>

#include "codes.hpp"
#include "write_detail.hpp"

#include <vorlan_store/document.hpp>
#include <vorlan_store/marks.hpp>

#include <sqlite3.h>

#include <string>

namespace vorlan_store {

using vorlan_core::script::Block;
using vorlan_core::script::Script;

namespace detail {

Result<void> Budget::spend() {
  if (!left_) return {};
  if (*left_ == 0)
    return std::unexpected(StoreError::Sqlite{SQLITE_FULL, "database or disk is full"});
  --*left_;
  return {};
}

Result<void> Budget::commit(Transaction& transaction) {
  if (auto ok = spend(); !ok) return ok;
  return transaction.commit();
}

std::uint64_t text_bytes(const Script& script) {
  std::uint64_t bytes = 0;
  for (const auto& block : script.blocks) bytes += block.text.size();
  return bytes;
}

namespace {

std::int64_t flag(bool on) {
  return on ? 1 : 0;
}

// The rows of one block, written with the statements prepared once per save.
struct BlockInserts {
  Statement blocks, notes, tags, bookmarks, story_days, revisions, scene_numbers, page_locks,
      comments, alternates;
};

Result<BlockInserts> prepare_block_inserts(const Connection& db) {
  const std::string_view sql[] = {
      "INSERT INTO blocks (pos, kind, text, marks, dual, page_break) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
      "INSERT INTO notes (pos, note) VALUES (?1, ?2)",
      "INSERT INTO tags (pos, tag) VALUES (?1, ?2)",
      "INSERT INTO bookmarks (pos) VALUES (?1)",
      "INSERT INTO story_days (pos, day) VALUES (?1, ?2)",
      "INSERT INTO revisions (pos, level) VALUES (?1, ?2)",
      "INSERT INTO scene_numbers (pos, label) VALUES (?1, ?2)",
      "INSERT INTO page_locks (pos, label, continued) VALUES (?1, ?2, ?3)",
      "INSERT INTO comments (pos, ord, quote, body, author, day, resolved) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
      "INSERT INTO alternates (pos, ord, text, marks) VALUES (?1, ?2, ?3, ?4)",
  };
  std::vector<Statement> prepared;
  for (std::string_view s : sql) {
    auto statement = db.prepare(s);
    if (!statement) return std::unexpected(statement.error());
    prepared.push_back(std::move(*statement));
  }
  return BlockInserts{std::move(prepared[0]), std::move(prepared[1]), std::move(prepared[2]),
                      std::move(prepared[3]), std::move(prepared[4]), std::move(prepared[5]),
                      std::move(prepared[6]), std::move(prepared[7]), std::move(prepared[8]),
                      std::move(prepared[9])};
}

Result<void> write_block(BlockInserts& in, Budget& budget, std::int64_t pos, const Block& b) {
  // The live text keeps its place among the versions: its `ord` is skipped.
  const std::size_t n = b.alternates.size();
  const std::size_t live = b.alternate_at < n ? static_cast<std::size_t>(b.alternate_at) : n;
  for (std::size_t i = 0; i < n; ++i) {
    const auto ord = static_cast<std::int64_t>(i < live ? i : i + 1);
    in.alternates.bind(1, pos).bind(2, ord).bind(3, b.alternates[i].text);
    in.alternates.bind(4, encode_marks(b.alternates[i].marks));
    if (auto ok = budget.run(in.alternates); !ok) return ok;
  }

  in.blocks.bind(1, pos).bind(2, code_of(kKindCodes, b.kind)).bind(3, b.text);
  in.blocks.bind(4, encode_marks(b.marks)).bind(5, flag(b.dual)).bind(6, flag(b.page_break_before));
  if (auto ok = budget.run(in.blocks); !ok) return ok;

  if (!b.note.empty()) {
    in.notes.bind(1, pos).bind(2, b.note);
    if (auto ok = budget.run(in.notes); !ok) return ok;
  }
  if (b.tag) {
    in.tags.bind(1, pos).bind(2, code_of(kTagCodes, *b.tag));
    if (auto ok = budget.run(in.tags); !ok) return ok;
  }
  if (b.story_day) {
    in.story_days.bind(1, pos).bind(2, std::int64_t{*b.story_day});
    if (auto ok = budget.run(in.story_days); !ok) return ok;
  }
  if (b.bookmark) {
    in.bookmarks.bind(1, pos);
    if (auto ok = budget.run(in.bookmarks); !ok) return ok;
  }
  if (b.revision) {
    in.revisions.bind(1, pos).bind(2, std::int64_t{*b.revision});
    if (auto ok = budget.run(in.revisions); !ok) return ok;
  }
  if (b.scene_number) {
    in.scene_numbers.bind(1, pos).bind(2, *b.scene_number);
    if (auto ok = budget.run(in.scene_numbers); !ok) return ok;
  }
  if (b.page_lock) {
    in.page_locks.bind(1, pos).bind(2, b.page_lock->label).bind(3, flag(b.page_lock->continued));
    if (auto ok = budget.run(in.page_locks); !ok) return ok;
  }
  for (std::size_t i = 0; i < b.comments.size(); ++i) {
    const auto& c = b.comments[i];
    in.comments.bind(1, pos).bind(2, static_cast<std::int64_t>(i)).bind(3, c.quote);
    in.comments.bind(4, c.text).bind(5, c.author).bind(6, c.day).bind(7, flag(c.resolved));
    if (auto ok = budget.run(in.comments); !ok) return ok;
  }
  return {};
}

std::string decimal(std::int64_t n) {
  return std::to_string(n);
}

}  // namespace

Result<void> write_script(const Connection& db, const Script& script, std::int64_t saved_at,
                          Budget& budget) {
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
  for (std::string_view del :
       {"DELETE FROM meta", "DELETE FROM title", "DELETE FROM blocks", "DELETE FROM notes",
        "DELETE FROM tags", "DELETE FROM bookmarks", "DELETE FROM story_days",
        "DELETE FROM revisions", "DELETE FROM scene_numbers", "DELETE FROM profiles",
        "DELETE FROM vocabulary", "DELETE FROM writing", "DELETE FROM writing_hours",
        "DELETE FROM page_locks", "DELETE FROM comments", "DELETE FROM alternates"}) {
    if (auto ok = budget.exec(db, del); !ok) return ok;
  }

  const auto& s = script.settings;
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
    for (const auto& [key, value] : meta) {
      insert->bind(1, key).bind(2, value);
      if (auto ok = budget.run(*insert); !ok) return ok;
    }
  }

  {
    auto insert = db.prepare(
        "INSERT INTO title (pos, key, value, marks, size, align, hidden) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    if (!insert) return std::unexpected(insert.error());
    const auto& fields = script.title_page.fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const auto& f = fields[i];
      insert->bind(1, static_cast<std::int64_t>(i)).bind(2, f.key).bind(3, f.value);
      insert->bind(4, encode_marks(f.marks));
      if (f.size) {
        insert->bind(5, std::int64_t{*f.size});
      } else {
        insert->bind_null(5);
      }
      if (f.align) {
        insert->bind(6, code_of(kAlignCodes, *f.align));
      } else {
        insert->bind_null(6);
      }
      insert->bind(7, flag(f.hidden));
      if (auto ok = budget.run(*insert); !ok) return ok;
    }
  }

  {
    auto inserts = prepare_block_inserts(db);
    if (!inserts) return std::unexpected(inserts.error());
    for (std::size_t i = 0; i < script.blocks.size(); ++i) {
      if (auto ok = write_block(*inserts, budget, static_cast<std::int64_t>(i), script.blocks[i]);
          !ok) {
        return ok;
      }
    }
  }

  {
    auto insert = db.prepare(
        "INSERT INTO profiles (pos, name, note, also, voice) VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!insert) return std::unexpected(insert.error());
    for (std::size_t i = 0; i < script.profiles.size(); ++i) {
      const auto& p = script.profiles[i];
      std::string also;
      for (std::size_t j = 0; j < p.also.size(); ++j) {
        if (j > 0) also += '\n';
        also += p.also[j];
      }
      insert->bind(1, static_cast<std::int64_t>(i)).bind(2, p.name).bind(3, p.note).bind(4, also);
      if (p.voice) {
        insert->bind(5, *p.voice);
      } else {
        insert->bind_null(5);
      }
      if (auto ok = budget.run(*insert); !ok) return ok;
    }
  }

  {
    auto insert = db.prepare("INSERT INTO vocabulary (rtl, keyword, word) VALUES (?1, ?2, ?3)");
    if (!insert) return std::unexpected(insert.error());
    for (const auto& [key, word] : script.vocabulary.words) {
      insert->bind(1, flag(key.first)).bind(2, vorlan_core::lang::code(key.second)).bind(3, word);
      if (auto ok = budget.run(*insert); !ok) return ok;
    }
  }

  {
    auto day =
        db.prepare("INSERT OR REPLACE INTO writing (day, start, finish) VALUES (?1, ?2, ?3)");
    if (!day) return std::unexpected(day.error());
    auto hour =
        db.prepare("INSERT OR REPLACE INTO writing_hours (day, hour, words) VALUES (?1, ?2, ?3)");
    if (!hour) return std::unexpected(hour.error());
    for (const auto& w : script.writing) {
      day->bind(1, w.day).bind(2, std::int64_t{w.start}).bind(3, std::int64_t{w.finish});
      if (auto ok = budget.run(*day); !ok) return ok;
      for (std::size_t h = 0; h < w.hours.size(); ++h) {
        if (w.hours[h] == 0) continue;
        hour->bind(1, w.day)
            .bind(2, static_cast<std::int64_t>(h))
            .bind(3, std::int64_t{w.hours[h]});
        if (auto ok = budget.run(*hour); !ok) return ok;
      }
    }
  }
  return {};
}

}  // namespace detail

Result<void> write_script(const Connection& db, const Script& script, const WriteOptions& options) {
  detail::Budget budget(options.fail_after);
  return detail::write_script(db, script, options.at.value_or(now()), budget);
}

}  // namespace vorlan_store
