/*
 * Builds a Script in memory from the tables of one open SQLite document. read_script has
 * check_format refuse an unusable format, then fills the settings, title page, blocks, side
 * tables, profiles, vocabulary and writing days in turn. The blocks come before the side tables,
 * because a side row names its block by index in the finished vector. A database failure travels
 * up as the error of a Result and ends the read, while an unknown code or a number out of range is
 * skipped or gives way to a default. Side tables and later columns are looked for before they are
 * queried, since a file may lack them.
 */
#include <vorlan_store/read.hpp>

#include "codes.hpp"
#include "numbers.hpp"
#include "read_detail.hpp"

#include <vorlan_store/document.hpp>
#include <vorlan_store/marks.hpp>

#include <vorlan_core/text.hpp>

#include <limits>

namespace vorlan_store {

namespace script = vorlan_core::script;
namespace lang = vorlan_core::lang;
using script::Block;
using script::Script;

namespace {

// Runs `sql` and hands every row to `f`; the first failure ends the loop.
template <class F>
Result<void> for_each_row(const Connection& db, std::string_view sql, F&& f) {
  auto statement = db.prepare(sql);
  if (!statement) return std::unexpected(statement.error());
  while (true) {
    auto row = statement->step();
    if (!row) return std::unexpected(row.error());
    // A step that succeeds without a row means the rows have run out, which is the successful end.
    if (!*row) return {};
    // `f` gets the statement itself, standing on the current row, so it must take what it needs
    // before the next step moves on.
    if (auto ok = f(*statement); !ok) return ok;
  }
}

// Looks up `meta` values by key through one prepared statement, so that a dozen settings cost one
// parse of the SQL. The lookups share that statement, and each one begins by undoing the state the
// last one left.
class Meta {
 public:
  static Result<Meta> prepare(const Connection& db) {
    auto statement = db.prepare("SELECT value FROM meta WHERE key = ?1");
    if (!statement) return std::unexpected(statement.error());
    return Meta(std::move(*statement));
  }
  Result<std::optional<std::string>> value(std::string_view key) {
    // The previous lookup stopped on its row without running to the end, and SQLite refuses a new
    // binding on a statement in that state, so the reset must come before the bind.
    statement_.reset();
    statement_.bind(1, key);
    auto row = statement_.step();
    if (!row) return std::unexpected(row.error());
    // A key that isn't there is no error: the caller gets an empty optional and can tell it from a
    // stored empty text.
    if (!*row) return std::nullopt;
    auto text = statement_.text(0);
    if (!text) return std::unexpected(text.error());
    return std::optional<std::string>(std::move(*text));
  }

 private:
  explicit Meta(Statement statement) : statement_(std::move(statement)) {}
  Statement statement_;
};

// A missing key and a code that `codes` doesn't hold both end in `fallback`, so one unknown
// setting doesn't keep the document from opening.
template <class Enum, std::size_t N>
Enum enum_or(const std::optional<std::string>& text, const std::array<std::string_view, N>& codes,
             Enum fallback) {
  if (!text) return fallback;
  return detail::from_code<Enum>(codes, *text).value_or(fallback);
}

Result<script::ScriptSettings> read_settings(Meta& meta) {
  script::ScriptSettings s;
  // The keys in the order they are read; each value is kept for the table below.
  std::optional<std::string> v[12];
  // The assignments below pick values by index, v[5] being `revision` and v[11] `urdu_format`. A
  // key put in the middle shifts all the later indexes, and both arrays and the loop bound have to
  // agree on the count.
  const std::string_view keys[12] = {
      "language",       "numerals",  "paper",          "scene_numbers",
      "auto_continued", "revision",  "mark_revisions", "episode_header",
      "scene_per_page", "urdu_face", "urdu_spacing",   "urdu_format",
  };
  for (std::size_t i = 0; i < 12; ++i) {
    auto value = meta.value(keys[i]);
    if (!value) return std::unexpected(value.error());
    v[i] = std::move(*value);
  }
  // Only the exact text "1" turns a flag on; a missing key or other text leaves it off.
  const auto is_one = [](const std::optional<std::string>& t) { return t && *t == "1"; };
  s.language = enum_or(v[0], detail::kLanguageCodes, lang::ScriptLanguage::English);
  s.numerals = enum_or(v[1], detail::kNumeralCodes, lang::NumeralStyle::Western);
  s.paper = enum_or(v[2], detail::kPaperCodes, script::Paper::UsLetter);
  s.scene_numbers = is_one(v[3]);
  s.auto_continued = !v[4] || *v[4] == "1";  // on unless a file says otherwise
  // Without the key the struct's own default stays. A stored "255" is kept, while "256" or text
  // that is no number becomes 0 instead of being cut down to eight bits.
  if (v[5]) {
    const auto level = detail::parse_unsigned(*v[5]);
    s.revision = level && *level <= 255 ? static_cast<std::uint8_t>(*level) : 0;
  }
  s.mark_revisions = is_one(v[6]);
  s.episode_header = is_one(v[7]);
  s.scene_per_page = is_one(v[8]);
  s.urdu_face = enum_or(v[9], detail::kFaceCodes, lang::UrduFace::Gulzar);
  s.urdu_spacing = enum_or(v[10], detail::kSpacingCodes, lang::UrduSpacing::Normal);
  // Only the exact text "drama" selects Drama; a missing key or another value means Screenplay.
  s.urdu_format =
      v[11] && *v[11] == "drama" ? lang::UrduFormat::Drama : lang::UrduFormat::Screenplay;
  return s;
}

// The column itself when the file has it, else the constant that stands in
// for it. Each column is checked on its own: a file whose upgrade stopped
// halfway may have some of the later columns and not others.
Result<std::string_view> column_or(const Connection& db, std::string_view table,
                                   std::string_view column, std::string_view constant) {
  auto present = has_column(db, table, column);
  if (!present) return std::unexpected(present.error());
  // The view returned is one of the caller's own, not a copy, so its text must live until the SQL
  // is put together; the callers here pass literals.
  return *present ? column : constant;
}

// Reads the title fields in `pos` order, with constants in place of the columns this file doesn't
// have.
Result<script::TitlePage> read_title(const Connection& db) {
  auto size = column_or(db, "title", "size", "NULL");
  if (!size) return std::unexpected(size.error());
  auto align = column_or(db, "title", "align", "NULL");
  if (!align) return std::unexpected(align.error());
  auto hidden = column_or(db, "title", "hidden", "0");
  if (!hidden) return std::unexpected(hidden.error());
  // Each constant takes the place of its column, so the indexes used below hold for every file.
  // Without `size` the query begins "SELECT key, value, marks, NULL, " and column 3 simply reads
  // as NULL. Column names can't be bound as parameters, which is why the text is joined here, from
  // literals alone.
  const std::string sql = "SELECT key, value, marks, " + std::string(*size) + ", " +
                          std::string(*align) + ", " + std::string(*hidden) +
                          " FROM title ORDER BY pos";
  script::TitlePage page;
  auto ok = for_each_row(db, sql, [&](Statement& row) -> Result<void> {
    script::TitleField f;
    auto key = row.text(0);
    if (!key) return std::unexpected(key.error());
    auto value = row.text(1);
    if (!value) return std::unexpected(value.error());
    auto marks = row.text(2);
    if (!marks) return std::unexpected(marks.error());
    auto size_value = row.optional_integer(3);
    if (!size_value) return std::unexpected(size_value.error());
    auto align_value = row.optional_text(4);
    if (!align_value) return std::unexpected(align_value.error());
    auto hidden_value = row.flag(5);
    if (!hidden_value) return std::unexpected(hidden_value.error());
    f.key = std::move(*key);
    f.value = std::move(*value);
    f.marks = decode_marks(*marks);
    // The outer level is the Result, the inner one the NULL of the column. NULL, -1 or 300 leaves
    // the field's size as it was constructed; 0 to 255 fits the byte.
    if (*size_value && **size_value >= 0 && **size_value <= 255) {
      f.size = static_cast<std::uint8_t>(**size_value);
    }
    // An alignment code that isn't known assigns an empty value, the field itself is still kept.
    if (*align_value)
      f.align = detail::from_code<script::TitleAlign>(detail::kAlignCodes, **align_value);
    f.hidden = *hidden_value;
    page.fields.push_back(std::move(f));
    return {};
  });
  if (!ok) return std::unexpected(ok.error());
  return page;
}

// Appends the blocks in `pos` order without keeping `pos`, so from here on a block is known by its
// index. The side tables depend on that: their `pos` matches only when the stored positions run 0,
// 1, 2 and on without a gap.
Result<std::vector<Block>> read_blocks(const Connection& db) {
  std::vector<Block> blocks;
  auto ok = for_each_row(db, "SELECT kind, text, marks, dual, page_break FROM blocks ORDER BY pos",
                         [&](Statement& row) -> Result<void> {
                           auto kind = row.text(0);
                           if (!kind) return std::unexpected(kind.error());
                           auto text = row.text(1);
                           if (!text) return std::unexpected(text.error());
                           auto marks = row.text(2);
                           if (!marks) return std::unexpected(marks.error());
                           auto dual = row.flag(3);
                           if (!dual) return std::unexpected(dual.error());
                           auto page_break = row.flag(4);
                           if (!page_break) return std::unexpected(page_break.error());
                           Block b;
                           // A kind this reader doesn't know becomes Action, so the block's text,
                           // marks and place are kept; dropping the block would also shift the
                           // index of those after it.
                           b.kind = parse_kind(*kind).value_or(script::ElementKind::Action);
                           b.text = std::move(*text);
                           b.marks = decode_marks(*marks);
                           b.dual = *dual;
                           b.page_break_before = *page_break;
                           blocks.push_back(std::move(b));
                           return {};
                         });
  if (!ok) return std::unexpected(ok.error());
  return blocks;
}

// A side table's row: the block it names, or none when `pos` names no block.
Result<Block*> block_at(Statement& row, std::vector<Block>& blocks) {
  // With three blocks, 0 to 2 give a pointer, while -1 and 3 give a null one, which callers take
  // as a row to skip and not as a failure. The pointer holds as long as the vector doesn't grow,
  // and the side tables change blocks without adding any.
  auto pos = row.integer(0);
  if (!pos) return std::unexpected(pos.error());
  if (*pos < 0 || static_cast<std::uint64_t>(*pos) >= blocks.size()) return nullptr;
  return &blocks[static_cast<std::size_t>(*pos)];
}

// The per-block tables; each is read only when the file has it.
Result<void> read_side_tables(const Connection& db, std::vector<Block>& blocks) {
  // One entry per side table: its name to look for, its query, and what a row does to its block.
  // Every query selects `pos` first, for block_at, so `apply` starts at column 1. The functions
  // are plain pointers and can't capture anything; a null one sends the table to the separate
  // branch in the loop below.
  struct Side {
    std::string_view table;
    std::string_view sql;
    Result<void> (*apply)(Statement& row, Block& block);
  };
  static constexpr Side kSides[] = {
      {"tags", "SELECT pos, tag FROM tags",
       [](Statement& row, Block& b) -> Result<void> {
         auto tag = row.text(1);
         if (!tag) return std::unexpected(tag.error());
         b.tag = script::scene_tag_from_code(*tag);
         return {};
       }},
      {"story_days", "SELECT pos, day FROM story_days",
       [](Statement& row, Block& b) -> Result<void> {
         auto day = row.integer(1);
         if (!day) return std::unexpected(day.error());
         // Cleared first, so that a day that doesn't fit sixteen bits, such as 70000, leaves the
         // block without one instead of wrapping to 4464.
         b.story_day = std::nullopt;
         if (*day >= 0 && *day <= 65535) b.story_day = static_cast<std::uint16_t>(*day);
         return {};
       }},
      {"bookmarks", "SELECT pos FROM bookmarks",
       [](Statement&, Block& b) -> Result<void> {
         // The row's presence is the whole bookmark; it has no other column to read.
         b.bookmark = true;
         return {};
       }},
      {"revisions", "SELECT pos, level FROM revisions",
       [](Statement& row, Block& b) -> Result<void> {
         auto level = row.integer(1);
         if (!level) return std::unexpected(level.error());
         b.revision = std::nullopt;  // a stored 0 is no revision mark
         if (*level >= 1 && *level <= 255) b.revision = static_cast<std::uint8_t>(*level);
         return {};
       }},
      {"scene_numbers", "SELECT pos, label FROM scene_numbers",
       [](Statement& row, Block& b) -> Result<void> {
         auto label = row.text(1);
         if (!label) return std::unexpected(label.error());
         b.scene_number = std::move(*label);
         return {};
       }},
      {"page_locks", "SELECT pos, label, continued FROM page_locks",
       [](Statement& row, Block& b) -> Result<void> {
         auto label = row.text(1);
         if (!label) return std::unexpected(label.error());
         auto continued = row.flag(2);
         if (!continued) return std::unexpected(continued.error());
         b.page_lock = script::PageLock{std::move(*label), *continued};
         return {};
       }},
      {"comments", "SELECT pos, quote, body, author, day, resolved FROM comments ORDER BY pos, ord",
       [](Statement& row, Block& b) -> Result<void> {
         script::Comment c;
         // The targets stand in the order of the SELECT, with `body` going to `text`. Index i
         // takes column i + 1, since column 0 is `pos`; a change to one list needs the same change
         // to the other.
         std::string* fields[] = {&c.quote, &c.text, &c.author, &c.day};
         for (int i = 0; i < 4; ++i) {
           auto value = row.text(i + 1);
           if (!value) return std::unexpected(value.error());
           *fields[i] = std::move(*value);
         }
         auto resolved = row.flag(5);
         if (!resolved) return std::unexpected(resolved.error());
         c.resolved = *resolved;
         // The query sorts by `ord` within a block, so appending keeps the comments in their
         // stored order.
         b.comments.push_back(std::move(c));
         return {};
       }},
      {"alternates", "", nullptr},  // read below: it also finds the live version
      {"notes", "SELECT pos, note FROM notes",
       [](Statement& row, Block& b) -> Result<void> {
         auto note = row.text(1);
         if (!note) return std::unexpected(note.error());
         b.note = std::move(*note);
         return {};
       }},
  };

  for (const Side& side : kSides) {
    auto exists = table_exists(db, side.table);
    if (!exists) return std::unexpected(exists.error());
    // Without the table the blocks keep the defaults they were built with.
    if (!*exists) continue;
    if (side.apply != nullptr) {
      auto ok = for_each_row(db, side.sql, [&](Statement& row) -> Result<void> {
        auto block = block_at(row, blocks);
        if (!block) return std::unexpected(block.error());
        // A row left over for a block that doesn't exist is passed over, and the rest of the table
        // is still read.
        if (*block == nullptr) return {};
        return side.apply(row, **block);
      });
      if (!ok) return ok;
      continue;
    }

    // The live text has an `ord` of its own that no row uses: the first gap
    // in a block's sequence is its place; without a gap it comes last.
    std::vector<std::optional<std::size_t>> live(blocks.size());
    // The sort by `ord` is what makes a gap visible: each row's `ord` is compared with the number
    // of alternates its block already has.
    auto ok = for_each_row(
        db, "SELECT pos, ord, text, marks FROM alternates ORDER BY pos, ord",
        [&](Statement& row) -> Result<void> {
          auto block = block_at(row, blocks);
          if (!block) return std::unexpected(block.error());
          if (*block == nullptr) return {};
          auto ord = row.integer(1);
          if (!ord) return std::unexpected(ord.error());
          auto text = row.text(2);
          if (!text) return std::unexpected(text.error());
          auto marks = row.text(3);
          if (!marks) return std::unexpected(marks.error());
          Block& b = **block;
          // The distance from the start of the vector turns the pointer back into the block's
          // index, which `live` shares.
          auto& at = live[static_cast<std::size_t>(*block - blocks.data())];
          // With ords 0, 1, 3 the third row finds two alternates before it, and 3 > 2 puts the
          // live text at 2. Ords 1, 2 put it at 0 on the first row. Once set, the place stays, as
          // later rows are past the gap too. The test has to run before the row is appended, or
          // the count would be one too high.
          if (!at && *ord >= 0 && static_cast<std::uint64_t>(*ord) > b.alternates.size()) {
            at = b.alternates.size();
          }
          b.alternates.push_back({std::move(*text), decode_marks(*marks)});
          return {};
        });
    if (!ok) return ok;
    // Ords 0, 1, 2 have no gap, so the place is 3, after them all; a block without alternates gets
    // 0.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      blocks[i].alternate_at = live[i].value_or(blocks[i].alternates.size());
    }
  }
  return {};
}

// The other names, one a line; blank lines and line endings dropped, the
// spaces around a name kept.
std::vector<std::string> split_names(std::string_view text) {
  std::vector<std::string> names;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    // On the last line `lf` is npos, and substr then takes all that is left.
    std::string_view line = text.substr(0, lf);
    // A carriage return counts as part of the line ending only in front of a line feed.
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    // The trim only decides whether the line is blank; the name is stored untrimmed, so " Bo "
    // keeps both spaces.
    if (!vorlan_core::text::trim(line).empty()) names.emplace_back(line);
    // This break is needed: npos + 1 wraps to 0, so remove_prefix would take nothing off and the
    // loop would not end.
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return names;
}

// Reads the character profiles in `pos` order; a file without the table gives an empty list.
Result<std::vector<script::Profile>> read_profiles(const Connection& db) {
  std::vector<script::Profile> profiles;
  auto exists = table_exists(db, "profiles");
  if (!exists) return std::unexpected(exists.error());
  if (!*exists) return profiles;
  // The constants follow the schema: `also` is NOT NULL and is read as plain text, while `voice`
  // may be NULL and is read as optional text.
  auto also = column_or(db, "profiles", "also", "''");
  if (!also) return std::unexpected(also.error());
  auto voice = column_or(db, "profiles", "voice", "NULL");
  if (!voice) return std::unexpected(voice.error());
  const std::string sql = "SELECT name, note, " + std::string(*also) + ", " + std::string(*voice) +
                          " FROM profiles ORDER BY pos";
  auto ok = for_each_row(db, sql, [&](Statement& row) -> Result<void> {
    auto name = row.text(0);
    if (!name) return std::unexpected(name.error());
    auto note = row.text(1);
    if (!note) return std::unexpected(note.error());
    auto names = row.text(2);
    if (!names) return std::unexpected(names.error());
    auto voice_value = row.optional_text(3);
    if (!voice_value) return std::unexpected(voice_value.error());
    profiles.push_back(
        {std::move(*name), std::move(*note), split_names(*names), std::move(*voice_value)});
    return {};
  });
  if (!ok) return std::unexpected(ok.error());
  return profiles;
}

// Collects the words stored for keywords, each under its `rtl` flag. The table's key is that pair,
// so no two rows compete and the query needs no order.
Result<lang::Vocabulary> read_vocabulary(const Connection& db) {
  lang::Vocabulary vocabulary;
  auto exists = table_exists(db, "vocabulary");
  if (!exists) return std::unexpected(exists.error());
  if (!*exists) return vocabulary;
  auto ok = for_each_row(db, "SELECT rtl, keyword, word FROM vocabulary",
                         [&](Statement& row) -> Result<void> {
                           auto rtl = row.flag(0);
                           if (!rtl) return std::unexpected(rtl.error());
                           auto keyword = row.text(1);
                           if (!keyword) return std::unexpected(keyword.error());
                           auto word = row.text(2);
                           if (!word) return std::unexpected(word.error());
                           // A keyword code that isn't known is skipped, and the other words still
                           // load.
                           if (auto k = lang::keyword_from_code(*keyword)) {
                             vocabulary.set(*rtl, *k, *word);
                           }
                           return {};
                         });
  if (!ok) return std::unexpected(ok.error());
  return vocabulary;
}

// Keeps 0 to 4294967295 and turns the rest into 0. A bare cast would wrap instead: -1 would read
// as 4294967295 and 4294967301 as 5.
std::uint32_t count_or_zero(std::int64_t n) {
  return n >= 0 && n <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(n)
                                                                  : 0;
}

// Reads the days first and then fits the hourly counts into them, so the two queries can't change
// places.
Result<std::vector<script::WritingDay>> read_writing(const Connection& db) {
  std::vector<script::WritingDay> days;
  auto exists = table_exists(db, "writing");
  if (!exists) return std::unexpected(exists.error());
  if (*exists) {
    auto ok = for_each_row(db, "SELECT day, start, finish FROM writing ORDER BY day",
                           [&](Statement& row) -> Result<void> {
                             auto day = row.text(0);
                             if (!day) return std::unexpected(day.error());
                             auto start = row.integer(1);
                             if (!start) return std::unexpected(start.error());
                             auto finish = row.integer(2);
                             if (!finish) return std::unexpected(finish.error());
                             script::WritingDay w;
                             w.day = std::move(*day);
                             w.start = count_or_zero(*start);
                             w.finish = count_or_zero(*finish);
                             days.push_back(std::move(w));
                             return {};
                           });
    if (!ok) return std::unexpected(ok.error());
  }
  auto hours = table_exists(db, "writing_hours");
  if (!hours) return std::unexpected(hours.error());
  if (*hours) {
    auto ok = for_each_row(db, "SELECT day, hour, words FROM writing_hours",
                           [&](Statement& row) -> Result<void> {
                             auto day = row.text(0);
                             if (!day) return std::unexpected(day.error());
                             auto hour = row.integer(1);
                             if (!hour) return std::unexpected(hour.error());
                             auto words = row.integer(2);
                             if (!words) return std::unexpected(words.error());
                             // The hour becomes an index into `hours`, so anything outside 0 to 23
                             // is dropped before it gets there.
                             if (*hour < 0 || *hour > 23) return {};
                             // `day` is the primary key of `writing`, so the first match is the
                             // only one. Hours for a day with no row there find no match and are
                             // left out.
                             for (auto& w : days) {
                               if (w.day != *day) continue;
                               w.hours[static_cast<std::size_t>(*hour)] = count_or_zero(*words);
                               break;
                             }
                             return {};
                           });
    if (!ok) return std::unexpected(ok.error());
  }
  return days;
}

}  // namespace

// A code outside the table gives an empty result, leaving the fallback to the caller; read_blocks
// takes Action.
std::optional<script::ElementKind> parse_kind(std::string_view text) {
  return detail::from_code<script::ElementKind>(detail::kKindCodes, text);
}

namespace detail {

// Tells three cases apart: a missing or non-numeric `format` is NotAScript, a number above
// kNewestFormat is NewerFormat with the number found, and a failed query passes its own error on.
// With the newest at 2, a stored "2" passes and "3" gives NewerFormat{3}.
Result<void> check_format(const Connection& db) {
  auto meta = Meta::prepare(db);
  if (!meta) return std::unexpected(meta.error());
  auto format = meta->value("format");
  if (!format) return std::unexpected(format.error());
  if (!*format) return std::unexpected(StoreError::NotAScript{});
  const auto number = parse_signed(**format);
  if (!number) return std::unexpected(StoreError::NotAScript{});
  if (*number > kNewestFormat) return std::unexpected(StoreError::NewerFormat{*number});
  return {};
}

}  // namespace detail

// Puts the whole document together, or returns the first error and drops what was read so far.
Result<Script> read_script(const Connection& db) {
  // Checked before anything else, because a newer format may lay out its tables in a way the
  // queries below don't expect.
  if (auto format = detail::check_format(db); !format) return std::unexpected(format.error());
  auto meta = Meta::prepare(db);
  if (!meta) return std::unexpected(meta.error());

  Script script;
  auto settings = read_settings(*meta);
  if (!settings) return std::unexpected(settings.error());
  script.settings = *settings;

  auto title = read_title(db);
  if (!title) return std::unexpected(title.error());
  script.title_page = std::move(*title);

  auto blocks = read_blocks(db);
  if (!blocks) return std::unexpected(blocks.error());
  script.blocks = std::move(*blocks);
  // Works on the vector already inside the script, in place, so the blocks must have been moved
  // there first.
  if (auto ok = read_side_tables(db, script.blocks); !ok) return std::unexpected(ok.error());

  auto profiles = read_profiles(db);
  if (!profiles) return std::unexpected(profiles.error());
  script.profiles = std::move(*profiles);

  auto vocabulary = read_vocabulary(db);
  if (!vocabulary) return std::unexpected(vocabulary.error());
  script.vocabulary = std::move(*vocabulary);

  auto writing = read_writing(db);
  if (!writing) return std::unexpected(writing.error());
  script.writing = std::move(*writing);
  return script;
}

}  // namespace vorlan_store
