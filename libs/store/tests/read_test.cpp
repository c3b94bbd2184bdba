/*
 * Checks what load makes of files whose rows a normal save would not have left. The fixture saves
 * the rich script, a test edits that file through read_after, and the script loaded afterwards is
 * compared field by field. Unknown texts and numbers out of range fall back to a default or to
 * unset, and missing optional tables or columns do the same, but a value of the wrong storage
 * class fails the whole read. Edits add up within a test, because read_after works on the same
 * file each time.
 */
#include <vorlan_store/read.hpp>

#include "fixtures.hpp"

#include <vorlan_store/document.hpp>
#include <vorlan_store/serial.hpp>

namespace vorlan_store {
namespace {

using testing::Raw;
using testing::TempDir;
using vorlan_core::script::ElementKind;
using vorlan_core::script::Script;

// A saved rich script, edited with raw SQL before it is read back.
class Read : public ::testing::Test {
 protected:
  // A failed ASSERT here makes the test framework skip the test body, so no test runs on a file
  // that was not saved.
  void SetUp() override { ASSERT_TRUE(save_serial(path_, testing::rich_script(), nullptr)); }
  Result<Script> read_after(const std::string& sql) {
    // The temporary Raw closes its connection at the end of this statement, before load opens the
    // file. Its ASSERT leaves only exec, so after bad SQL the test is marked failed but the load
    // still runs.
    Raw(path_).exec(sql);
    return load(path_);
  }
  // Must stay above path_, because members are initialized in order and path_ is built from dir_.
  TempDir dir_;
  std::filesystem::path path_ = dir_.file("read.vorlan");
};

TEST_F(Read, GivesBackTheScriptThatWasWritten) {
  auto read = load(path_);
  ASSERT_TRUE(read.has_value()) << message(read.error());
  testing::expect_same(*read, testing::rich_script());
}

TEST_F(Read, FormatNumbers) {
  struct Case {
    std::string_view stored;
    std::optional<StoreError> error;
  };
  // The whole text has to be one signed 64-bit number, so a sign is accepted but a space or ".0"
  // is not. Numbers up to 2 load, negative ones included. The largest 64-bit value is still a
  // newer format, while one more overflows and makes the file no script at all.
  const Case cases[] = {
      {"1", std::nullopt},
      {"2", std::nullopt},
      {"0", std::nullopt},
      {"-3", std::nullopt},
      {"+2", std::nullopt},
      {"3", StoreError::NewerFormat{3}},
      {"9223372036854775807", StoreError::NewerFormat{9223372036854775807}},
      {"9223372036854775808", StoreError::NotAScript{}},
      {" 1", StoreError::NotAScript{}},
      {"1.0", StoreError::NotAScript{}},
      {"", StoreError::NotAScript{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    auto read =
        read_after("UPDATE meta SET value = '" + std::string(c.stored) + "' WHERE key = 'format'");
    if (c.error) {
      ASSERT_FALSE(read.has_value());
      EXPECT_EQ(read.error(), *c.error);
    } else {
      EXPECT_TRUE(read.has_value());
    }
  }
}

TEST_F(Read, SettingsFallBackToTheirDefaults) {
  using namespace vorlan_core::lang;
  // The rich script holds other values than the defaults for all the keys touched here, so a
  // default read back shows that the stored text was rejected. The texts are near misses, wrong in
  // letter case or, like 256, one past the range.
  auto read = read_after(
      "UPDATE meta SET value = 'A4' WHERE key = 'paper';"
      "UPDATE meta SET value = 'Loose' WHERE key = 'urdu_spacing';"
      "UPDATE meta SET value = 'true' WHERE key = 'scene_numbers';"
      "UPDATE meta SET value = '256' WHERE key = 'revision';"
      "UPDATE meta SET value = 'EN' WHERE key = 'language';"
      "DELETE FROM meta WHERE key IN ('numerals', 'urdu_face', 'urdu_format', 'mark_revisions');");
  ASSERT_TRUE(read.has_value());
  const auto& s = read->settings;
  EXPECT_EQ(s.paper, vorlan_core::script::Paper::UsLetter);
  EXPECT_EQ(s.urdu_spacing, UrduSpacing::Normal);
  EXPECT_FALSE(s.scene_numbers);
  EXPECT_EQ(s.revision, 0);
  EXPECT_EQ(s.language, ScriptLanguage::English);
  EXPECT_EQ(s.numerals, NumeralStyle::Western);
  EXPECT_EQ(s.urdu_face, UrduFace::Gulzar);
  EXPECT_EQ(s.urdu_format, UrduFormat::Screenplay);
  EXPECT_FALSE(s.mark_revisions);
  EXPECT_FALSE(s.auto_continued);  // stored 0
  EXPECT_TRUE(s.episode_header);

  // This flag defaults to on, so a missing key and a stored 0 mean different things.
  auto no_key = read_after("DELETE FROM meta WHERE key = 'auto_continued'");
  ASSERT_TRUE(no_key.has_value());
  EXPECT_TRUE(no_key->settings.auto_continued);
}

TEST_F(Read, UnknownTextsAndOutOfRangeNumbersFallBack) {
  auto read = read_after(
      "UPDATE blocks SET kind = 'Action ' WHERE pos = 0;"
      "UPDATE blocks SET kind = '' WHERE pos = 2;"
      "UPDATE tags SET tag = 'pink' WHERE pos = 0;"
      "INSERT INTO tags VALUES (2, 'Rose');"
      "INSERT INTO tags VALUES (10, 'rose');"  // pos = number of blocks
      "INSERT INTO notes VALUES (-1, 'lost');"
      "UPDATE revisions SET level = 0 WHERE pos = 1;"
      "UPDATE revisions SET level = 256 WHERE pos = 4;"
      "UPDATE story_days SET day = 65536 WHERE pos = 4;"
      "UPDATE title SET size = 300, align = 'CENTER' WHERE pos = 0;"
      "UPDATE title SET size = -1 WHERE pos = 2;"
      "INSERT INTO vocabulary VALUES (0, 'day', '  DAY  '), (0, 'dusk', 'DUSK'), (1, 'more', ' ');"
      "INSERT INTO writing_hours VALUES ('2024-03-09', 1, 5), ('2024-03-02', 24, 5);"
      "UPDATE writing_hours SET words = -5 WHERE hour = 9;"
      "UPDATE writing SET start = 4294967296 WHERE day = '2024-03-02';");
  ASSERT_TRUE(read.has_value()) << message(read.error());
  const Script& s = *read;
  // The trailing space makes the kind unknown. The block becomes an action but keeps its text, so
  // no words are lost.
  EXPECT_EQ(s.blocks[0].kind, ElementKind::Action);
  EXPECT_EQ(s.blocks[0].text, "INT. HOUSE - NIGHT");
  EXPECT_EQ(s.blocks[2].kind, ElementKind::Action);
  // The stored "pink" reads as Rose, while "Rose" with a capital on block 2 gives no tag.
  EXPECT_EQ(s.blocks[0].tag, vorlan_core::script::SceneTag::Rose);
  EXPECT_EQ(s.blocks[2].tag, std::nullopt);
  EXPECT_EQ(s.blocks[1].revision, std::nullopt);
  // 255 is the highest level the rich script stores and reads back. 256 is dropped, not cut down
  // to 0.
  EXPECT_EQ(s.blocks[4].revision, std::nullopt);
  // 65535 was saved here and is accepted, and one more leaves the day unset.
  EXPECT_EQ(s.blocks[4].story_day, std::nullopt);
  EXPECT_EQ(s.title_page.fields[0].size, std::nullopt);
  EXPECT_EQ(s.title_page.fields[0].align, std::nullopt);
  EXPECT_EQ(s.title_page.fields[2].size, std::nullopt);
  // None of the three added words survives: "DAY" between spaces, "DUSK" and a lone space leave
  // the vocabulary as it was saved.
  EXPECT_EQ(s.vocabulary, testing::rich_script().vocabulary);
  EXPECT_EQ(s.writing[0].hours[9], 0u);
  // Hours run from 0 to 23, so the row for hour 24 has no slot and is skipped.
  EXPECT_EQ(s.writing[1].hours, (std::array<std::uint32_t, 24>{}));
  // 4294967296 is one more than 32 bits can hold and reads as 0.
  EXPECT_EQ(s.writing[1].start, 0u);
  // Hours stored for a day that has no row in `writing` do not create that day.
  EXPECT_EQ(s.writing.size(), 2u);
}

TEST_F(Read, TheLiveVersionIsTheGapInTheOrder) {
  struct Case {
    std::string ords;
    std::uint64_t at;
  };
  // Each result is the first place in the sorted list whose ord is greater than the place itself,
  // or the length of the list if there is none. For "0, 2" place 1 holds 2, so 1 is live. For "-4,
  // 7" the -4 at place 0 is not greater but the 7 at place 1 is, which gives 1 again.
  const Case cases[] = {{"0, 1, 2", 3}, {"0, 2", 1}, {"1, 2", 0}, {"0, 1, 3", 2}, {"-4, 7", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ords);
    // Clears the rows of the saved script and of the case before, so that block 3 alone has
    // alternates.
    std::string sql = "DELETE FROM alternates;";
    std::string list = c.ords;
    // Adds one INSERT per number between commas. After the last number find gives npos, substr
    // then runs to the end of the list, and npos ends the loop.
    for (std::size_t at = 0; at != std::string::npos;) {
      const std::size_t comma = list.find(',', at);
      sql += "INSERT INTO alternates VALUES (3, " + list.substr(at, comma - at) + ", 'v', '');";
      at = comma == std::string::npos ? comma : comma + 1;
    }
    auto read = read_after(sql);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->blocks[3].alternate_at, c.at);
    EXPECT_EQ(read->blocks[0].alternate_at, 0u);
  }
  auto none = read_after("DROP TABLE alternates");
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none->blocks[4].alternate_at, 0u);
  EXPECT_TRUE(none->blocks[4].alternates.empty());
}

TEST_F(Read, OtherNamesAreLinesWithoutTheirEndings) {
  // The text holds a name with spaces around it, blank lines ending in LF and CRLF, a second name,
  // and a last line of a space and a tab. Both kinds of ending are removed and lines without
  // visible text are dropped, but the spaces around "Zee" stay.
  auto read = read_after(
      "UPDATE profiles SET also = '  Zee  ' || char(10) || char(10) || char(13) || char(10) ||"
      " 'Zed' || char(13) || char(10) || ' ' || char(9) WHERE pos = 0");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->profiles[0].also, (std::vector<std::string>{"  Zee  ", "Zed"}));
}

TEST_F(Read, OlderTablesAndColumnsAreOptional) {
  auto read = read_after(
      "DROP TABLE profiles; DROP TABLE vocabulary; DROP TABLE writing; DROP TABLE comments;"
      "DROP TABLE page_locks; ALTER TABLE title DROP COLUMN hidden;");
  ASSERT_TRUE(read.has_value()) << message(read.error());
  EXPECT_TRUE(read->profiles.empty());
  EXPECT_TRUE(read->vocabulary.words.empty());
  EXPECT_TRUE(read->writing.empty());  // hours without their days are dropped
  EXPECT_TRUE(read->blocks[1].comments.empty());
  EXPECT_FALSE(read->blocks[0].page_lock.has_value());
  // Field 3 was saved as hidden, so false here comes from the missing column.
  EXPECT_FALSE(read->title_page.fields[3].hidden);
  EXPECT_EQ(read->title_page.fields[0].size, 24);  // the columns before it still read

  // The table was dropped above and returns with its first three columns only, so other names and
  // voice must read as unset.
  auto profiles = read_after(
      "CREATE TABLE profiles (pos INTEGER PRIMARY KEY, name TEXT NOT NULL, note TEXT NOT NULL);"
      "INSERT INTO profiles VALUES (0, 'A', 'n');");
  ASSERT_TRUE(profiles.has_value());
  EXPECT_EQ(profiles->profiles, (std::vector<vorlan_core::script::Profile>{{"A", "n", {}, {}}}));

  // A `blocks` table without rows is a valid empty script, unlike a file without the table.
  auto empty = read_after("DELETE FROM blocks");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->blocks.empty());
}

TEST_F(Read, AValueOfAnotherStorageClassFailsTheRead) {
  // SQLite keeps a value it cannot convert to the column's type, so 'yes' stays text and 1.5 stays
  // a real number even in an integer column. The format is held to the same rule: the text '1' is
  // accepted, the integer 1 is not.
  const std::string cases[] = {
      "UPDATE blocks SET text = X'41' WHERE pos = 0",
      "UPDATE blocks SET text = CAST(X'C328' AS TEXT) WHERE pos = 0",  // invalid UTF-8
      "UPDATE blocks SET dual = 'yes' WHERE pos = 0", "UPDATE blocks SET dual = 1.5 WHERE pos = 0",
      "UPDATE title SET size = 'big' WHERE pos = 0",
      // Columns without a type keep what they are given, as a hand-made file's may.
      "DROP TABLE notes; CREATE TABLE notes (pos, note); INSERT INTO notes VALUES (0, 7)",
      "DROP TABLE story_days; CREATE TABLE story_days (pos, day);"
      "INSERT INTO story_days VALUES ('zero', 1)",
      "DROP TABLE meta; CREATE TABLE meta (key, value);"
      "INSERT INTO meta VALUES ('format', '1'), ('language', 3)",
      "DROP TABLE meta; CREATE TABLE meta (key, value); INSERT INTO meta VALUES ('format', 1)",
      "UPDATE writing SET start = '12' || 'x'", "UPDATE profiles SET voice = X'00' WHERE pos = 0",
      "UPDATE comments SET author = CAST(X'EDA080' AS TEXT)",  // a surrogate
  };
  for (const std::string& sql : cases) {
    SCOPED_TRACE(sql);
    std::filesystem::remove(path_);  // a save would refuse the file the case before broke
    ASSERT_TRUE(save_serial(path_, testing::rich_script(), nullptr));
    auto read = read_after(sql);
    ASSERT_FALSE(read.has_value());
    // The file is still recognized as a script, so the error has to be SQLite's kind and not
    // NotAScript.
    ASSERT_TRUE(read.error().is<StoreError::Sqlite>());
    EXPECT_FALSE(message(read.error()).empty());
  }
}

// parse_kind gives none for an unknown text. Turning that into an action, as load does, is left to
// its caller.
TEST(ParseKind, OnlyTheExactTexts) {
  EXPECT_EQ(parse_kind("scene_heading"), ElementKind::SceneHeading);
  EXPECT_EQ(parse_kind("lyric"), ElementKind::Lyric);
  EXPECT_EQ(parse_kind("Lyric"), std::nullopt);
  EXPECT_EQ(parse_kind("lyric "), std::nullopt);
  EXPECT_EQ(parse_kind(""), std::nullopt);
}

}  // namespace
}  // namespace vorlan_store
