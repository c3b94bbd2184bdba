#include <vorlan_store/serial.hpp>

#include "fixtures.hpp"

#include <vorlan_store/document.hpp>
#include <vorlan_store/image.hpp>

namespace vorlan_store {
namespace {

using testing::Raw;
using testing::TempDir;
using vorlan_core::script::Script;

StoredEpisode episode(std::int64_t id, std::string_view title) {
  auto image = episode_bytes(testing::rich_script(title), {.at = 1700000000});
  EXPECT_TRUE(image.has_value());
  return StoredEpisode::make(id, std::move(*image));
}

// A serial of five episodes with the third one open.
Serial five_episodes() {
  Serial serial;
  serial.before = {episode(1, "One"), episode(2, "Two")};
  serial.after = {episode(4, "Four"), episode(5, "Five")};
  serial.open_id = 3;
  serial.next_id = 6;
  return serial;
}

TEST(Image, RoundTripAndWhatAnImageHolds) {
  const Script rich = testing::rich_script();
  auto image = to_bytes(rich);
  ASSERT_TRUE(image.has_value());
  auto back = from_bytes(*image);
  ASSERT_TRUE(back.has_value()) << message(back.error());
  testing::expect_same(*back, rich);

  auto stripped = episode_bytes(rich);
  ASSERT_TRUE(stripped.has_value());
  auto episode = episode_script(*stripped);
  ASSERT_TRUE(episode.has_value());
  EXPECT_TRUE(episode->profiles.empty());
  EXPECT_TRUE(episode->writing.empty());
  EXPECT_TRUE(episode->vocabulary.words.empty());
  EXPECT_EQ(episode->blocks, rich.blocks);
  EXPECT_EQ(episode->title_page, rich.title_page);
  EXPECT_EQ(episode->settings, rich.settings);

  // Made in different seconds, two images of one script differ.
  auto a = to_bytes(rich, {.at = 100});
  auto b = to_bytes(rich, {.at = 101});
  ASSERT_TRUE(a && b);
  EXPECT_NE(StoredEpisode::make(1, *a).hash, StoredEpisode::make(1, *b).hash);
  EXPECT_EQ(StoredEpisode::make(1, *a).hash, image_hash(*a));
}

TEST(Image, BadImagesGiveErrors) {
  const std::string text = "not a database, just some text that is long enough";
  const Bytes junk(text.begin(), text.end());
  auto result = from_bytes(junk);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(message(result.error()), "file is not a database");
  EXPECT_FALSE(from_bytes(Bytes{}).has_value());

  auto image = to_bytes(testing::rich_script());
  ASSERT_TRUE(image.has_value());
  for (std::size_t size : {std::size_t{100}, image->size() / 2, image->size() - 1}) {
    SCOPED_TRACE(size);
    auto cut = from_bytes(std::span(*image).first(size));
    ASSERT_FALSE(cut.has_value());
    EXPECT_TRUE(cut.error().is<StoreError::Sqlite>());
  }

  // An image whose meta lacks the format: made through a file and read back.
  TempDir dir;
  const auto path = dir.file("image.db");
  testing::write_file(path, std::string(image->begin(), image->end()));
  Raw(path).exec("DELETE FROM meta WHERE key = 'format'");
  const std::string edited = testing::read_file(path);
  auto no_format = from_bytes(Bytes(edited.begin(), edited.end()));
  ASSERT_FALSE(no_format.has_value());
  EXPECT_EQ(message(no_format.error()), "this is not a Vorlan script");
}

TEST(Image, HashIsSipHash13OfLengthAndBytes) {
  // Reference values from an independent SipHash-1-3 with zero keys.
  EXPECT_EQ(image_hash({}), 0xbd60acb658c79e45u);
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(image_hash(abc), 0x4aa3e4b34416e6c9u);
  std::uint8_t twenty[20];
  for (std::uint8_t i = 0; i < 20; ++i) twenty[i] = i;
  EXPECT_EQ(image_hash(twenty), 0xb8892d44e23ef4c1u);
}

TEST(Serial, SaveAndLoadASerialOfSeveralEpisodes) {
  TempDir dir;
  const auto path = dir.file("serial.vorlan");
  const Serial serial = five_episodes();
  const Script open = testing::rich_script("Three");
  ASSERT_TRUE(save_serial(path, open, &serial).has_value());
  {
    Raw raw(path);
    EXPECT_EQ(raw.rows("SELECT pos, id FROM episodes ORDER BY pos"), "0|1;1|2;3|4;4|5");
    EXPECT_EQ(raw.rows("SELECT key, value FROM meta WHERE key IN ('serial', 'episode_id', "
                       "'episode_open', 'next_episode_id', 'format') ORDER BY key"),
              "episode_id|3;episode_open|2;format|2;next_episode_id|6;serial|1");
  }
  auto loaded = load_serial(path);
  ASSERT_TRUE(loaded.has_value()) << message(loaded.error());
  testing::expect_same(loaded->script, open);
  ASSERT_TRUE(loaded->serial.has_value());
  EXPECT_EQ(*loaded->serial, serial);
  for (const auto& e : loaded->serial->after) {
    auto script = episode_script(*e.image);
    ASSERT_TRUE(script.has_value());
    EXPECT_EQ(script->title(), e.id == 4 ? "Four" : "Five");
  }
  auto single = load(path);
  ASSERT_TRUE(single.has_value());
  testing::expect_same(*single, open);
}

TEST(Serial, SavesRewriteOnlyTheEpisodesThatChanged) {
  TempDir dir;
  const auto path = dir.file("serial.vorlan");
  Serial serial = five_episodes();
  ASSERT_TRUE(save_serial(path, testing::rich_script("Three"), &serial).has_value());
  // Mark every stored image: a row that is rewritten loses its mark.
  Raw raw(path);
  raw.exec("UPDATE episodes SET script = X'01'");

  ASSERT_TRUE(save_serial(path, testing::rich_script("Three, edited"), &serial).has_value());
  EXPECT_EQ(raw.rows("SELECT pos, hex(script) FROM episodes ORDER BY pos"), "0|01;1|01;3|01;4|01");

  // Episode 5 moves before the open one: positions 0..4 become 1, 2, 5 | 4.
  serial.before = {serial.before[0], serial.before[1], serial.after[1]};
  serial.after = {serial.after[0]};
  ASSERT_TRUE(save_serial(path, testing::rich_script("Three"), &serial).has_value());
  EXPECT_EQ(raw.rows("SELECT pos, id, length(script) > 1 FROM episodes ORDER BY pos"),
            "0|1|0;1|2|0;2|5|1;4|4|1");
  EXPECT_EQ(raw.text("SELECT value FROM meta WHERE key = 'episode_open'"), "3");

  // A serial of one episode: no stored rows, format "1" without alternates.
  Script plain;
  plain.blocks = {vorlan_core::script::Block::make(vorlan_core::script::ElementKind::Action, "A")};
  Serial alone;
  alone.open_id = 3;
  alone.next_id = 6;
  ASSERT_TRUE(save_serial(path, plain, &alone).has_value());
  EXPECT_EQ(raw.count("episodes"), 0);
  EXPECT_EQ(raw.rows("SELECT key, value FROM meta WHERE key IN ('serial', 'episode_open', "
                     "'format') ORDER BY key"),
            "episode_open|0;format|1;serial|1");
}

TEST(Serial, MetaKeysOfASerial) {
  TempDir dir;
  const auto path = dir.file("serial.vorlan");
  const Serial serial = five_episodes();
  struct Case {
    std::string sql;
    bool is_serial;
    std::size_t before;
    std::int64_t open_id;
    std::int64_t next_id;
  };
  const Case cases[] = {
      {"", true, 2, 3, 6},
      {"DELETE FROM meta WHERE key = 'serial'", false, 0, 0, 0},
      {"UPDATE meta SET value = 'true' WHERE key = 'serial'", false, 0, 0, 0},
      {"UPDATE meta SET value = '01' WHERE key = 'serial'", false, 0, 0, 0},
      {"UPDATE meta SET value = '0' WHERE key = 'serial'", false, 0, 0, 0},
      {"DELETE FROM meta WHERE key = 'episode_open'", true, 0, 3, 6},
      {"DELETE FROM meta WHERE key = 'episode_id'", true, 2, 0, 6},
      {"UPDATE meta SET value = '3' WHERE key = 'next_episode_id'", true, 2, 3, 6},
      {"UPDATE meta SET value = '12' WHERE key = 'next_episode_id'", true, 2, 3, 12},
      {"UPDATE meta SET value = 'x' WHERE key = 'next_episode_id'", true, 2, 3, 6},
      {"DROP TABLE episodes", true, 0, 3, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    ASSERT_TRUE(save_serial(path, testing::rich_script(), &serial).has_value());
    if (!c.sql.empty()) Raw(path).exec(c.sql);
    auto loaded = load_serial(path);
    ASSERT_TRUE(loaded.has_value()) << message(loaded.error());
    ASSERT_EQ(loaded->serial.has_value(), c.is_serial);
    if (!c.is_serial) continue;
    EXPECT_EQ(loaded->serial->before.size(), c.before);
    EXPECT_EQ(loaded->serial->open_id, c.open_id);
    EXPECT_EQ(loaded->serial->next_id, c.next_id);
  }
}

// The previous document survives a save that fails at any statement: the
// first, one among the blocks, the episodes, the serial keys or the commit.
TEST(Serial, AFailedSaveLeavesThePreviousDocumentIntact) {
  TempDir dir;
  const auto path = dir.file("season.vorlan");
  const Serial serial = five_episodes();
  ASSERT_TRUE(save_serial(path, testing::rich_script("Before"), &serial).has_value());
  const std::string before = testing::read_file(path);

  Serial changed = serial;
  changed.after.pop_back();
  changed.before[0] = episode(1, "One, rewritten");
  changed.next_id = 9;
  Script replacement = testing::rich_script("After");
  replacement.blocks.resize(3);

  std::size_t statements = 0;
  for (;; ++statements) {
    SCOPED_TRACE(statements);
    auto saved = save_serial(path, replacement, &changed, {.fail_after = statements});
    if (saved.has_value()) break;
    EXPECT_EQ(message(saved.error()), "database or disk is full");
    EXPECT_EQ(testing::read_file(path), before);
    ASSERT_LT(statements, 500u);
  }
  EXPECT_GT(statements, 40u);  // every step of the save was tried
  auto after = load_serial(path);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->script.title(), "After");
  EXPECT_EQ(*after->serial, changed);
}

TEST(Serial, AFileThatCannotBeWrittenKeepsItsContent) {
  TempDir dir;
  const auto path = dir.file("text.vorlan");
  testing::write_file(path, "FADE IN: a plain text file, not a document at all.");
  auto saved = save_serial(path, testing::rich_script(), nullptr);
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(message(saved.error()), "file is not a database");
  EXPECT_EQ(testing::read_file(path), "FADE IN: a plain text file, not a document at all.");
  EXPECT_FALSE(save_serial(dir.file("no/such/folder.vorlan"), Script{}, nullptr).has_value());
}

}  // namespace
}  // namespace vorlan_store
