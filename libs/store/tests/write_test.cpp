/*
 * Saves scripts into a SQLite file in a temporary directory and reads the tables back with plain
 * SQL, so the expectations pin the stored layout itself and not just a round trip. Most cases go
 * through save_serial, where a null Serial means a single script; one calls write_script on a
 * database it opened itself. Raw joins columns with "|" and rows with ";", and shows an SQL null
 * as NULL, which keeps it apart from empty text.
 */
#include <vorlan_store/write.hpp>

#include "fixtures.hpp"

#include <vorlan_store/document.hpp>
#include <vorlan_store/serial.hpp>

namespace vorlan_store {
namespace {

using testing::Raw;
using testing::TempDir;
using vorlan_core::script::Block;
using vorlan_core::script::ElementKind;
using vorlan_core::script::Script;

TEST(Write, AlternatesLeaveThePlaceOfTheLiveText) {
  struct Case {
    std::size_t alternates;
    std::uint64_t at;
    std::string ords;
  };
  // The ords number the alternates and leave a gap where the live text sits: with 3 alternates and
  // the live text at 1, they take 0, 2 and 3. When alternate_at is at or past the count, as in 5
  // with 2 alternates, the live text comes last and no gap shows.
  const Case cases[] = {{2, 0, "1;2"}, {3, 1, "0;2;3"}, {2, 5, "0;1"}, {1, 1, "0"}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ords);
    Script s;
    Block b = Block::make(ElementKind::Dialogue, "live");
    for (std::size_t i = 0; i < c.alternates; ++i) b.alternates.push_back({"alt", {}});
    b.alternate_at = c.at;
    s.blocks = {b};
    // Every case saves to the same file, so each save must also clear the rows of the one before:
    // "0;2;3" has to become "0;1".
    const auto path = dir.file("alternates.vorlan");
    ASSERT_TRUE(save_serial(path, s, nullptr).has_value());
    Raw raw(path);
    EXPECT_EQ(raw.rows("SELECT ord FROM alternates ORDER BY ord"), c.ords);
    EXPECT_EQ(raw.text("SELECT value FROM meta WHERE key = 'format'"), "2");
  }
}

TEST(Write, RowsOfTheRichScript) {
  TempDir dir;
  const auto path = dir.file("rich.vorlan");
  Script s = testing::rich_script();
  s.blocks[2].revision = 0;  // set, though level 0
  // A day without hours gets a row in writing but none in writing_hours.
  s.writing.push_back({"2024-03-03", {}, 1, 2});
  ASSERT_TRUE(save_serial(path, s, nullptr, {.at = 1700000000}).has_value());
  Raw raw(path);
  // There is no ORDER BY, so the expected text also pins the order in which the rows come back.
  EXPECT_EQ(raw.rows("SELECT key, value FROM meta WHERE key NOT LIKE 'script_rows%'"),
            "language|bilingual;numerals|urdu;paper|a4;scene_numbers|1;"
            "auto_continued|0;revision|4;mark_revisions|1;episode_header|1;scene_per_page|1;"
            "urdu_face|noto_nastaliq;urdu_spacing|looser;urdu_format|drama;saved_at|1700000000;"
            "format|2");  // "1" first, replaced because a block has alternates
  EXPECT_EQ(raw.rows("SELECT pos, key, marks, size, align, hidden FROM title"),
            "0|Title|0-3:bu|24|center|0;1|Credit||NULL|end|0;2|Author||0|NULL|0;"
            "3|Contact||NULL|start|1");
  EXPECT_EQ(raw.rows("SELECT pos, kind, dual, page_break FROM blocks WHERE pos < 3"),
            "0|scene_heading|0|1;1|action|0|0;2|character|1|0");
  EXPECT_EQ(raw.rows("SELECT pos, note FROM notes"), "0|Move this later");
  EXPECT_EQ(raw.rows("SELECT pos, tag FROM tags"), "0|violet;5|rose");
  EXPECT_EQ(raw.rows("SELECT pos, day FROM story_days"), "0|0;4|65535");
  EXPECT_EQ(raw.rows("SELECT pos FROM bookmarks"), "0");
  EXPECT_EQ(raw.rows("SELECT pos, level FROM revisions"), "1|3;2|0;4|255");
  // The empty label at block 9 still gets a row, so a number set to nothing differs from no
  // number.
  EXPECT_EQ(raw.rows("SELECT pos, label FROM scene_numbers"), "0|12A;9|");
  EXPECT_EQ(raw.rows("SELECT pos, label, continued FROM page_locks"), "0|7A|1");
  EXPECT_EQ(raw.rows("SELECT pos, ord, quote, body, author, day, resolved FROM comments"),
            "1|0|Rain|More rain?|Ali|2024-03-01|0;1|1|glass|||2024-03-02|1");
  // Newlines and outer spaces in the other names survive as typed. An unset voice is NULL, while
  // OMAR's is empty text.
  EXPECT_EQ(raw.rows("SELECT pos, name, also, voice FROM profiles"),
            "0|ZARA|Z\n ZEE |voice-1;1|علی||NULL;2|OMAR||");
  EXPECT_EQ(raw.rows("SELECT rtl, keyword, word FROM vocabulary"),
            "0|interior|INSIDE;0|cut_to|SMASH CUT:;1|night|شب");
  EXPECT_EQ(raw.rows("SELECT day, start, finish FROM writing"),
            "2024-03-01|100|850;2024-03-02|850|850;2024-03-03|1|2");
  // Hours with no words are left out. The last count is the largest 32-bit unsigned value, which
  // must not come back negative.
  EXPECT_EQ(raw.rows("SELECT day, hour, words FROM writing_hours"),
            "2024-03-01|0|5;2024-03-01|9|300;2024-03-01|23|4294967295");
}

TEST(Write, AScriptWithNothingWritesOnlyMeta) {
  TempDir dir;
  const auto path = dir.file("empty.vorlan");
  auto db = open(path);
  ASSERT_TRUE(db.has_value());
  {
    // Raw reads through its own connection, so the rows must be committed before it looks.
    auto transaction = Transaction::begin(*db);
    ASSERT_TRUE(transaction.has_value());
    ASSERT_TRUE(write_script(*db, Script{}).has_value());
    ASSERT_TRUE(transaction->commit().has_value());
  }
  Raw raw(path);
  EXPECT_EQ(raw.count("meta"), 14);
  // With no alternates the format stays at 1; the scripts above that have them are marked 2.
  EXPECT_EQ(raw.text("SELECT value FROM meta WHERE key = 'format'"), "1");
  for (const char* table : {"title", "blocks", "notes", "profiles", "vocabulary", "writing",
                            "alternates", "comments"}) {
    EXPECT_EQ(raw.count(table), 0) << table;
  }
}

// The later entry replaces the day's start and finish, but hours merge one by one: hour 3 keeps
// the first entry's 30, which the second leaves at zero, and hour 4 goes from 40 to 44.
TEST(Write, DuplicateWritingDaysKeepTheLaterEntry) {
  TempDir dir;
  const auto path = dir.file("log.vorlan");
  Script s;
  vorlan_core::script::WritingDay first{"2024-01-01", {}, 1, 2};
  first.hours[3] = 30;
  first.hours[4] = 40;
  vorlan_core::script::WritingDay second{"2024-01-01", {}, 5, 6};
  second.hours[4] = 44;
  s.writing = {first, second};
  ASSERT_TRUE(save_serial(path, s, nullptr).has_value());
  Raw raw(path);
  EXPECT_EQ(raw.rows("SELECT day, start, finish FROM writing"), "2024-01-01|5|6");
  EXPECT_EQ(raw.rows("SELECT hour, words FROM writing_hours ORDER BY hour"), "3|30;4|44");
}

TEST(Write, ASingleScriptOverASerialKeepsVersionsAndDropsSerialKeys) {
  TempDir dir;
  const auto path = dir.file("serial.vorlan");
  Serial serial;
  serial.after.push_back(StoredEpisode::make(2, *episode_bytes(testing::rich_script("Two"))));
  serial.open_id = 1;
  serial.next_id = 3;
  ASSERT_TRUE(save_serial(path, testing::rich_script(), &serial).has_value());
  // The temporary Raw closes at the end of this statement, so its connection is gone before the
  // next save.
  Raw(path).exec("INSERT INTO snapshots (created, label, script) VALUES (1, 'kept', X'00')");

  ASSERT_TRUE(save_serial(path, testing::rich_script(), nullptr, {.at = 1}).has_value());
  Raw raw(path);
  EXPECT_FALSE(
      raw.text("SELECT key FROM meta WHERE key IN ('serial', 'episode_id', 'episode_open', "
               "'next_episode_id')"));
  EXPECT_EQ(raw.count("snapshots"), 1);
  EXPECT_EQ(raw.count("episodes"), 0);  // a single script keeps no stored episodes

  // Two saves of one script differ only in the save time (and the header's counter noted).
  const auto dump = [&] {
    return raw.rows(
               "SELECT key, value FROM meta WHERE key NOT IN ('saved_at', 'script_rows_commit')") +
           raw.rows("SELECT * FROM blocks") + raw.rows("SELECT * FROM title");
  };
  const std::string before = dump();
  ASSERT_TRUE(save_serial(path, testing::rich_script(), nullptr, {.at = 2}).has_value());
  EXPECT_EQ(dump(), before);
  // This Raw was opened before the save, so seeing 2 through it shows that the dump above compared
  // the new rows and not stale ones.
  EXPECT_EQ(raw.text("SELECT value FROM meta WHERE key = 'saved_at'"), "2");
}

}  // namespace
}  // namespace vorlan_store
