#include <vorlan_store/versions.hpp>

#include "fixtures.hpp"

#include <vorlan_store/document.hpp>
#include <vorlan_store/image.hpp>
#include <vorlan_store/serial.hpp>

namespace vorlan_store {
namespace {

using testing::Raw;
using testing::TempDir;
using vorlan_core::script::Block;
using vorlan_core::script::ElementKind;
using vorlan_core::script::Script;

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kMonday = 1718582400;  // a midnight, Unix seconds

Script numbered(int n) {
  Script s = testing::rich_script();
  s.blocks.push_back(Block::make(ElementKind::Action, "Take " + std::to_string(n)));
  return s;
}

WriteOptions at(std::int64_t seconds) {
  return {.at = seconds};
}

std::vector<std::int64_t> ids(const std::filesystem::path& path, std::int64_t episode) {
  std::vector<std::int64_t> out;
  const auto list = snapshots_of(path, episode).value();
  for (const auto& info : list) out.push_back(info.id);
  return out;
}

TEST(Versions, AnUnchangedScriptIsStoredOnlyAsANamedVersion) {
  TempDir dir;
  const auto path = dir.file("v.vorlan");
  const Script s = testing::rich_script();
  auto named = snapshot_episode(path, s, "Draft 1", 0, at(kMonday));
  ASSERT_TRUE(named.has_value());
  for (auto kind : {SnapshotKind::Daily, SnapshotKind::Export, SnapshotKind::Restore}) {
    auto skipped = snapshot_as(path, s, "auto", 0, kind, at(kMonday + 1));
    ASSERT_TRUE(skipped.has_value());
    EXPECT_EQ(*skipped, std::nullopt);
  }
  auto again = snapshot_episode(path, s, "Draft 2", 0, at(kMonday + 2));
  ASSERT_TRUE(again.has_value());
  EXPECT_GT(*again, *named);

  // Only the writing log changed: the content is the same.
  Script logged = s;
  logged.writing.push_back({"2024-06-17", {}, 1, 99});
  EXPECT_EQ(content_hash(logged), content_hash(s));
  EXPECT_EQ(snapshot_as(path, logged, "auto", 0, SnapshotKind::Daily).value(), std::nullopt);

  // Every other part counts, the vocabulary included.
  Script worded = s;
  worded.vocabulary.set(false, vorlan_core::lang::Keyword::Day, "DAYTIME");
  EXPECT_NE(content_hash(worded), content_hash(s));
  Script titled = s;
  titled.title_page.fields[3].hidden = false;
  EXPECT_NE(content_hash(titled), content_hash(s));

  // The newest version of another episode is not compared.
  EXPECT_TRUE(snapshot_as(path, s, "auto", 7, SnapshotKind::Daily).value().has_value());

  // A row from before hashes were kept (hash 0) never matches.
  Raw(path).exec("UPDATE snapshots SET hash = 0");
  EXPECT_TRUE(snapshot_as(path, s, "auto", 0, SnapshotKind::Export).value().has_value());

  const auto list = snapshots_of(path, 0).value();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1], (SnapshotInfo{*again, kMonday + 2, "Draft 2", SnapshotKind::Named,
                                   static_cast<std::int64_t>(s.word_count())}));
  auto loaded = load_snapshot(path, *named);
  ASSERT_TRUE(loaded.has_value());
  testing::expect_same(*loaded, s);
}

TEST(Versions, RetentionKeepsTenAutomaticVersionsPerEpisode) {
  TempDir dir;
  const auto path = dir.file("v.vorlan");
  const auto first_named = snapshot_episode(path, numbered(100), "Named", 1).value();
  const auto other = snapshot_as(path, numbered(200), "Other", 2, SnapshotKind::Daily).value();
  // A kind this version does not know lists as named and is kept like one.
  Raw(path).exec(
      "INSERT INTO snapshots (created, label, script, kind, episode) "
      "VALUES (1, 'From later', X'00', 'checkpoint', 1)");
  std::vector<std::int64_t> exports;
  for (int i = 0; i < 12; ++i) {
    exports.push_back(*snapshot_as(path, numbered(i), "Exported", 1, SnapshotKind::Export).value());
    if (i == 5) snapshot_episode(path, numbered(50), "Named later", 1).value();
  }
  const auto list = snapshots_of(path, 1).value();
  std::vector<std::int64_t> automatic, named;
  for (const auto& info : list) {
    (info.kind == SnapshotKind::Named ? named : automatic).push_back(info.id);
  }
  EXPECT_EQ(automatic, std::vector<std::int64_t>(exports.rbegin(), exports.rend() - 2));
  EXPECT_EQ(named.size(), 3u);
  EXPECT_EQ(named.back(), first_named);
  EXPECT_EQ(ids(path, 2), std::vector<std::int64_t>{*other});
}

TEST(Versions, RenameMakesAVersionNamedAndKeepsIt) {
  TempDir dir;
  const auto path = dir.file("v.vorlan");
  const auto daily =
      *snapshot_as(path, numbered(0), "Start of day", 0, SnapshotKind::Daily).value();
  ASSERT_TRUE(rename_snapshot(path, daily, "Keep me").has_value());
  ASSERT_TRUE(rename_snapshot(path, 999, "Nobody").has_value());  // no row, no error
  for (int i = 1; i <= 12; ++i) {
    ASSERT_TRUE(snapshot_as(path, numbered(i), "auto", 0, SnapshotKind::Daily).has_value());
  }
  const auto list = snapshots_of(path, 0).value();
  EXPECT_EQ(list.size(), 11u);
  EXPECT_EQ(list.back(), (SnapshotInfo{daily, list.back().created, "Keep me", SnapshotKind::Named,
                                       list.back().words}));
}

TEST(Versions, TakeAndPutBackRestoreTheRowInItsPlace) {
  TempDir dir;
  const auto path = dir.file("v.vorlan");
  const auto first = snapshot_episode(path, numbered(1), "One", 4, at(kMonday)).value();
  const auto second = *snapshot_as(path, numbered(2), "Two", 4, SnapshotKind::Export).value();
  Raw(path).exec("UPDATE snapshots SET words = -1 WHERE id = " + std::to_string(first));

  auto taken = take_snapshot(path, first);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->words, std::nullopt);
  EXPECT_EQ(taken->label, "One");
  EXPECT_EQ(taken->episode, 4);
  EXPECT_EQ(taken->created, kMonday);
  EXPECT_EQ(taken->hash, static_cast<std::int64_t>(content_hash(numbered(1))));
  EXPECT_EQ(ids(path, 4), std::vector<std::int64_t>{second});
  EXPECT_TRUE(take_snapshot(path, first).error().is<StoreError::Sqlite>());  // gone
  EXPECT_TRUE(load_snapshot(path, first).error().is<StoreError::Sqlite>());

  const auto third = *snapshot_as(path, numbered(3), "Three", 4, SnapshotKind::Restore).value();
  ASSERT_TRUE(put_back_snapshot(path, *taken).has_value());
  EXPECT_EQ(ids(path, 4), (std::vector<std::int64_t>{third, second, first}));
  Raw raw(path);
  EXPECT_EQ(raw.rows("SELECT kind, words, hash = " + std::to_string(taken->hash) +
                     " FROM snapshots WHERE id = " + std::to_string(first)),
            "named|-1|1");
  auto retaken = take_snapshot(path, first);
  ASSERT_TRUE(retaken.has_value());
  EXPECT_EQ(*retaken, *taken);
  // The image's hash goes and comes back with the row: the version put back is checked as before.
  EXPECT_EQ(retaken->image_hash, static_cast<std::int64_t>(image_hash(retaken->script)));
}

// A file written over in place by another program that stopped part-way holds pages of two
// states: a version there is shown as one of them whole, or refused as damaged, never as a mix.
TEST(Versions, AVersionSplicedFromTwoFilesIsRefused) {
  TempDir dir;
  const Script a = testing::random_lines("Kept", 0), b = testing::random_lines("Kept", 77);
  const auto path_a = dir.file("a.vorlan"), path_b = dir.file("b.vorlan");
  ASSERT_EQ(snapshot_episode(path_a, a, "Draft", 0, at(kMonday)).value(), 1);
  ASSERT_EQ(snapshot_episode(path_b, b, "Draft", 0, at(kMonday)).value(), 1);
  const std::string bytes_a = testing::read_file(path_a), bytes_b = testing::read_file(path_b);
  ASSERT_EQ(bytes_a.size(), bytes_b.size());
  const std::size_t page =
      static_cast<std::size_t>(std::stoll(Raw(path_a).text("PRAGMA page_size").value_or("0")));
  ASSERT_GT(page, 0u);
  const std::size_t pages = bytes_a.size() / page;
  ASSERT_GT(pages, 8u);
  const auto spliced = dir.file("spliced.vorlan");
  int refused = 0;
  for (std::size_t cut = 2; cut < pages; ++cut) {
    SCOPED_TRACE(cut);
    testing::write_file(spliced, bytes_b.substr(0, cut * page) + bytes_a.substr(cut * page));
    auto loaded = load_snapshot(spliced, 1);
    if (!loaded) {
      ++refused;
      continue;
    }
    EXPECT_TRUE(loaded->blocks == a.blocks || loaded->blocks == b.blocks)
        << "the version is of neither save";
  }
  EXPECT_GT(refused, 0);

  // A hash that disagrees with the bytes is the same damage; a row kept before the hash was
  // (0) loads as it reads.
  Raw(path_a).exec("UPDATE snapshots SET image_hash = image_hash + 1");
  auto wrong = load_snapshot(path_a, 1);
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(cause(wrong.error()), Cause::Damaged);
  Raw(path_a).exec("UPDATE snapshots SET image_hash = 0");
  EXPECT_EQ(load_snapshot(path_a, 1).value().blocks, a.blocks);
}

TEST(Versions, ListingAnOlderFile) {
  TempDir dir;
  const auto path = dir.file("old.vorlan");
  Raw(path).exec(
      "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
      "CREATE TABLE blocks (pos INTEGER PRIMARY KEY, kind TEXT NOT NULL, text TEXT NOT NULL,"
      " marks TEXT NOT NULL, dual INTEGER NOT NULL, page_break INTEGER NOT NULL);");
  EXPECT_EQ(snapshots_of(path, 0).value(), std::vector<SnapshotInfo>{});
  EXPECT_EQ(snapshots_of(dir.file("missing.vorlan"), 0).error(),
            StoreError(StoreError::NotAScript{}));

  // The kind came before the episode: every version is episode 0's.
  Raw(path).exec(
      "CREATE TABLE snapshots (id INTEGER PRIMARY KEY AUTOINCREMENT, created INTEGER NOT NULL,"
      " label TEXT NOT NULL, script BLOB NOT NULL, kind TEXT NOT NULL DEFAULT 'named',"
      " words INTEGER NOT NULL DEFAULT -1);"
      "INSERT INTO snapshots (created, label, script, kind, words) VALUES"
      " (5, 'a', X'00', 'daily', 10), (6, 'b', X'00', 'Daily', 3);");
  const auto list = snapshots_of(path, 0).value();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (SnapshotInfo{2, 6, "b", SnapshotKind::Named, 3}));
  EXPECT_EQ(list[1], (SnapshotInfo{1, 5, "a", SnapshotKind::Daily, 10}));
  EXPECT_TRUE(snapshots_of(path, 3).value().empty());
  EXPECT_EQ(keep_saved_as_daily(path, 0, "Start", 0).value(), std::nullopt);  // a daily since 0

  Raw(path).exec("UPDATE snapshots SET words = 'many' WHERE id = 1");
  EXPECT_TRUE(snapshots_of(path, 0).error().is<StoreError::Sqlite>());
}

TEST(Versions, TheDailyVersionKeepsTheFileAsItWasBeforeTheDaysFirstSave) {
  TempDir dir;
  const auto path = dir.file("season.vorlan");
  Serial serial;
  serial.after = {StoredEpisode::make(8, *episode_bytes(numbered(8)))};
  serial.open_id = 7;
  serial.next_id = 9;
  ASSERT_TRUE(save_serial(path, numbered(7), &serial).has_value());

  // Monday: the open episode as saved, with the serial's shared data.
  auto monday = keep_saved_as_daily(path, 7, "Start of Monday", kMonday, at(kMonday + 3600));
  ASSERT_TRUE(monday.has_value());
  ASSERT_TRUE(monday->has_value());
  testing::expect_same(load_snapshot(path, **monday).value(), numbered(7));
  // Again on Monday: already kept; a changed file makes no difference.
  ASSERT_TRUE(save_serial(path, numbered(70), &serial).has_value());
  EXPECT_EQ(keep_saved_as_daily(path, 7, "again", kMonday, at(kMonday + 7200)).value(),
            std::nullopt);
  // Tuesday, and a daily version from the second before midnight does not count.
  Raw(path).exec("UPDATE snapshots SET created = " + std::to_string(kMonday + kDay - 1));
  auto tuesday =
      keep_saved_as_daily(path, 7, "Start of Tuesday", kMonday + kDay, at(kMonday + kDay));
  ASSERT_TRUE(tuesday.has_value() && tuesday->has_value());
  EXPECT_EQ(load_snapshot(path, **tuesday).value().blocks.back().text, "Take 70");

  // A stored episode comes from its image, without the shared data.
  auto other = keep_saved_as_daily(path, 8, "Episode 8", kMonday, at(kMonday));
  ASSERT_TRUE(other.has_value() && other->has_value());
  const Script eight = load_snapshot(path, **other).value();
  EXPECT_EQ(eight.blocks, numbered(8).blocks);
  EXPECT_TRUE(eight.profiles.empty());
  EXPECT_EQ(snapshots_of(path, 8).value().front().kind, SnapshotKind::Daily);
  // No such episode: nothing, and no error.
  EXPECT_EQ(keep_saved_as_daily(path, 42, "none", kMonday).value(), std::nullopt);

  // A single script without the key is episode 0.
  const auto single = dir.file("single.vorlan");
  ASSERT_TRUE(save_serial(single, numbered(1), nullptr).has_value());
  EXPECT_TRUE(keep_saved_as_daily(single, 0, "Start", kMonday).value().has_value());
  EXPECT_EQ(keep_saved_as_daily(dir.file("missing.vorlan"), 0, "Start", kMonday).error(),
            StoreError(StoreError::NotAScript{}));

  // An episode whose image disagrees with its stored hash (torn in the file) is never kept as a
  // version.
  Raw(path).exec("UPDATE episodes SET hash = hash + 1 WHERE id = 8");
  auto torn = keep_saved_as_daily(path, 8, "Episode 8", kMonday + 9 * kDay);
  ASSERT_FALSE(torn.has_value());
  EXPECT_EQ(cause(torn.error()), Cause::Damaged);
  EXPECT_EQ(snapshots_of(path, 8).value().size(), 1u);
}

TEST(Versions, AFailedVersionStoreChangesNothing) {
  TempDir dir;
  const auto path = dir.file("v.vorlan");
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(snapshot_as(path, numbered(i), "auto", 0, SnapshotKind::Export).has_value());
  }
  const std::string before = testing::read_file(path);
  // Fails at the schema, the newest version's query, the insert, the
  // retention delete and the commit.
  for (std::size_t n : {0u, 1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(n);
    auto stored =
        snapshot_as(path, numbered(99), "auto", 0, SnapshotKind::Export, {.fail_after = n});
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(testing::read_file(path), before);
  }
}

}  // namespace
}  // namespace vorlan_store
