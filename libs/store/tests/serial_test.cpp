#include <vorlan_store/serial.hpp>

#include "fixtures.hpp"

#include <vorlan_store/document.hpp>
#include <vorlan_store/image.hpp>
#include <vorlan_store/versions.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <tuple>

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
  // An episode's image records no time unless given one: encoded at any moment, one episode
  // gives the same bytes, as a resave that finds it unchanged needs.
  auto timeless = episode_bytes(rich, {.at = 0});
  auto stamped = episode_bytes(rich, {.at = now()});
  ASSERT_TRUE(timeless && stamped);
  EXPECT_EQ(*stripped, *timeless);
  EXPECT_NE(*stamped, *timeless);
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

// Opening takes each episode's hash as stored beside its image; only a row
// without one (0 from before the column, or not an integer) is hashed again.
TEST(Serial, OpeningTakesTheStoredHashOfAnImage) {
  TempDir dir;
  const auto path = dir.file("serial.vorlan");
  const Serial serial = five_episodes();
  ASSERT_TRUE(save_serial(path, testing::rich_script("Three"), &serial).has_value());
  // A stored hash that disagrees with the bytes: they are not what was saved. The serial opens
  // with that episode marked damaged, its bytes and stored hash kept, and a save writes them back
  // as they were; the others open as saved.
  Raw(path).exec("UPDATE episodes SET hash = 12345 WHERE pos = 0;");
  auto damaged = load_serial(path);
  ASSERT_TRUE(damaged.has_value()) << message(damaged.error());
  ASSERT_TRUE(damaged->serial);
  const auto& marked = damaged->serial->before[0];
  EXPECT_TRUE(marked.damaged);
  EXPECT_EQ(marked.hash, 12345u);
  EXPECT_EQ(*marked.image, *serial.before[0].image);
  for (const auto* e :
       {&damaged->serial->before[1], &damaged->serial->after[0], &damaged->serial->after[1]})
    EXPECT_FALSE(e->damaged) << e->id;
  ASSERT_TRUE(save_serial(path, testing::rich_script("Three"), &*damaged->serial).has_value());
  EXPECT_EQ(Raw(path).text("SELECT hash FROM episodes WHERE pos = 0"), "12345");
  auto again = load_serial(path);
  ASSERT_TRUE(again.has_value()) << message(again.error());
  EXPECT_TRUE(again->serial->before[0].damaged) << "still damaged after the save";
  // Hashes of 0 and of other types say nothing: those images are hashed as read. (The record of
  // the rows goes too, as in a file from before it.)
  Raw(path).exec("DELETE FROM meta WHERE key = 'episode_rows';");
  Raw(path).exec(
      "UPDATE episodes SET hash = 0 WHERE pos = 1; UPDATE episodes SET hash = 'x' WHERE pos = 3;"
      "UPDATE episodes SET hash = 2.5 WHERE pos = 4;");
  Raw(path).exec("UPDATE episodes SET hash = 0 WHERE pos = 0;");
  auto loaded = load_serial(path);
  ASSERT_TRUE(loaded.has_value()) << message(loaded.error());
  const auto& s = *loaded->serial;
  ASSERT_EQ(s.before.size() + s.after.size(), 4u);
  EXPECT_EQ(s.before[0].hash, image_hash(*s.before[0].image));
  for (const auto* e : {&s.before[1], &s.after[0], &s.after[1]}) {
    EXPECT_EQ(e->hash, image_hash(*e->image)) << e->id;
  }
  EXPECT_EQ(*s.before[0].image, *serial.before[0].image);
  EXPECT_EQ(*s.after[1].image, *serial.after[1].image);

  // A file from before the column: every image is hashed.
  Raw(path).exec(
      "CREATE TABLE old (pos INTEGER PRIMARY KEY, id INTEGER NOT NULL, script BLOB NOT NULL);"
      "INSERT INTO old SELECT pos, id, script FROM episodes; DROP TABLE episodes;"
      "ALTER TABLE old RENAME TO episodes;");
  auto older = load_serial(path);
  ASSERT_TRUE(older.has_value()) << message(older.error());
  EXPECT_EQ(*older->serial, serial);

  // An image that is not a blob fails the open, as any other wrong value does.
  Raw(path).exec("UPDATE episodes SET script = 'text' WHERE pos = 0");
  EXPECT_TRUE(load_serial(path).error().is<StoreError::Sqlite>());
}

// The open episode and the episodes' rows are read at open, the images after them in the same
// read of the file: none is in before the first look at one, and every one once it is.
TEST(Serial, ImagesAreReadAfterTheOpenEpisode) {
  TempDir dir;
  const auto path = dir.file("serial.vorlan");
  const Serial serial = five_episodes();
  ASSERT_TRUE(save_serial(path, testing::rich_script("Three"), &serial).has_value());
  auto later = load_serial(path, {Images::WhenLooked});
  ASSERT_TRUE(later.has_value()) << message(later.error());
  ASSERT_TRUE(later->serial);
  testing::expect_same(later->script, testing::rich_script("Three"));
  const auto& read = *later->serial;
  ASSERT_EQ(read.before.size(), 2u);
  ASSERT_EQ(read.after.size(), 2u);
  EXPECT_EQ(images_in(read), 0u);
  // What a save and the switcher need of them, without their bytes.
  EXPECT_EQ(read.before[1].id, 2);
  EXPECT_EQ(read.after[0].hash, serial.after[0].hash);
  EXPECT_FALSE(read.after[0].damaged);
  EXPECT_EQ(images_in(read), 0u);
  EXPECT_EQ(*read.after[1].image, *serial.after[1].image);
  EXPECT_EQ(images_in(read), 4u);
  EXPECT_EQ(read, serial);

  // On a thread of their own, and all of them at once, the same serial.
  for (const Images images : {Images::Meanwhile, Images::Now}) {
    auto loaded = load_serial(path, {images});
    ASSERT_TRUE(loaded.has_value()) << message(loaded.error());
    EXPECT_EQ(*loaded->serial, serial);
  }
  // A serial dropped before any look leaves the file to be written at once.
  (void)load_serial(path, {Images::WhenLooked});
  ASSERT_TRUE(save_serial(path, testing::rich_script("Three"), &serial).has_value());
  // A save of a serial whose images are not in yet keeps every row as it was.
  Raw(path).exec("CREATE TABLE seen AS SELECT pos, rowid AS r FROM episodes;");
  auto unread = load_serial(path, {Images::WhenLooked});
  ASSERT_TRUE(unread.has_value());
  ASSERT_TRUE(save_serial(path, testing::rich_script("Three"), &*unread->serial).has_value());
  EXPECT_EQ(Raw(path).text("SELECT count(*) FROM episodes JOIN seen ON seen.r = episodes.rowid"),
            "4");
}

// An image whose bytes no longer give the stored hash, found only when it is read after the
// open: kept as it is and written back so, never read as a script. Every read finds it again.
TEST(Serial, AnImageReadAfterTheOpenThatFailsItsHashIsDamaged) {
  TempDir dir;
  const auto path = dir.file("serial.vorlan");
  const Serial serial = five_episodes();
  ASSERT_TRUE(save_serial(path, testing::rich_script("Three"), &serial).has_value());
  // Bytes of a whole image, another episode's: only the hash tells.
  Raw(path).exec(
      "UPDATE episodes SET script = (SELECT script FROM episodes WHERE pos = 1) WHERE pos = 0;");
  auto loaded = load_serial(path, {Images::WhenLooked});
  ASSERT_TRUE(loaded.has_value()) << message(loaded.error());
  const auto& first = loaded->serial->before[0];
  EXPECT_FALSE(first.image->intact());
  EXPECT_EQ(*first.image, *serial.before[1].image);
  EXPECT_EQ(first.hash, serial.before[0].hash) << "the stored hash is kept";
  for (const auto* e : {&loaded->serial->before[1], &loaded->serial->after[0]})
    EXPECT_TRUE(e->image->intact()) << e->id;
  // Moved to another place, it is written back as it was read.
  std::swap(loaded->serial->before[0], loaded->serial->before[1]);
  ASSERT_TRUE(save_serial(path, testing::rich_script("Three"), &*loaded->serial).has_value());
  for (const Images images : {Images::Meanwhile, Images::Now}) {
    auto again = load_serial(path, {images});
    ASSERT_TRUE(again.has_value()) << message(again.error());
    const auto& moved = again->serial->before[1];
    EXPECT_EQ(moved.id, 1);
    EXPECT_TRUE(moved.damaged || !moved.image->intact());
    EXPECT_EQ(*moved.image, *serial.before[1].image);
    EXPECT_TRUE(again->serial->before[0].image->intact());
    EXPECT_EQ(*again->serial->before[0].image, *serial.before[1].image);
  }
}

// An episode whose image spans many pages of the file: text that does not repeat.
StoredEpisode long_episode(std::int64_t id, std::uint32_t salt = 0) {
  Script script = testing::rich_script("Long");
  std::uint32_t state = static_cast<std::uint32_t>(id) * 2654435761u + salt;
  for (int b = 0; b < 600; ++b) {
    std::string text;
    for (int c = 0; c < 120; ++c) {
      state = state * 1664525u + 1013904223u;
      text += static_cast<char>('a' + (state >> 24) % 26);
    }
    script.blocks.push_back(
        testing::block(vorlan_core::script::ElementKind::Action, std::move(text)));
  }
  auto image = episode_bytes(script, {.at = 1700000000});
  EXPECT_TRUE(image.has_value());
  return StoredEpisode::make(id, std::move(*image));
}

// Images that span pages come back whole, and a file cut short or with broken pages among them
// fails the open with an error, never a crash or a serial with a damaged image.
TEST(Serial, LargeImagesReadWholeAndDamageAmongThemIsAnError) {
  TempDir dir;
  const auto path = dir.file("serial.vorlan");
  Serial serial;
  serial.before = {long_episode(1)};
  serial.after = {long_episode(3), long_episode(4)};
  serial.open_id = 2;
  serial.next_id = 5;
  ASSERT_GT(serial.after[0].image->size(), 40000u);
  ASSERT_TRUE(save_serial(path, testing::rich_script("Two"), &serial).has_value());
  auto loaded = load_serial(path);
  ASSERT_TRUE(loaded.has_value()) << message(loaded.error());
  EXPECT_EQ(*loaded->serial, serial);

  const std::string bytes = testing::read_file(path);
  const std::size_t page =
      static_cast<std::size_t>(std::stoll(Raw(path).text("PRAGMA page_size").value_or("0")));
  ASSERT_EQ(bytes.size() % page, 0u);
  const std::size_t pages = bytes.size() / page;
  const auto damaged = dir.file("damaged.vorlan");
  const auto expect_error = [&](std::string_view what, std::string file) {
    SCOPED_TRACE(what);
    testing::write_file(damaged, file);
    auto result = load_serial(damaged, {Images::Now});
    ASSERT_FALSE(result.has_value());
    EXPECT_FALSE(message(result.error()).empty());
    // Images read after the open: an error, or every image not as saved says so.
    auto later = load_serial(damaged);
    if (!later) {
      EXPECT_FALSE(message(later.error()).empty());
      return;
    }
    ASSERT_TRUE(later->serial);
    const auto& read = *later->serial;
    ASSERT_EQ(read.before.size() + read.after.size(), 3u);
    for (std::size_t i = 0; i < read.after.size(); ++i) {
      if (!(*read.after[i].image == *serial.after[i].image)) {
        EXPECT_TRUE(read.after[i].damaged || !read.after[i].image->intact()) << i;
      }
    }
    if (!(*read.before[0].image == *serial.before[0].image)) {
      EXPECT_TRUE(read.before[0].damaged || !read.before[0].image->intact());
    }
  };
  // The header's page count, as a file whose length was made to agree with it would hold.
  const auto with_pages = [&](std::string file, std::size_t count) {
    for (int i = 0; i < 4; ++i)
      file[28 + std::size_t(i)] = static_cast<char>((count >> (8 * (3 - i))) & 0xff);
    return file;
  };
  for (const std::size_t keep : {pages / 2, pages - 1}) {
    expect_error("cut", bytes.substr(0, keep * page));
    expect_error("cut, its header agreeing", with_pages(bytes.substr(0, keep * page), keep));
  }
  std::string zeroed = bytes;
  std::fill(zeroed.begin() + std::ptrdiff_t(pages / 2 * page),
            zeroed.begin() + std::ptrdiff_t((pages / 2 + 8) * page), '\0');
  expect_error("pages zeroed", zeroed);
  std::string wild = bytes;
  for (std::size_t p = pages / 3; p < pages; p += 5) wild[p * page] = '\x7f';
  expect_error("links to pages past the end", wild);
}

// A file rewritten in place while it is read, as a copy over it or a sync client does: cut to
// nothing, then written again piece by piece, over and over. Every open gives the whole serial or
// an error; the reads run in a process of their own, so that a signal fails the test rather than
// ending the suite.
TEST(Serial, AFileRewrittenInPlaceWhileReadGivesAnErrorNeverASignal) {
  TempDir dir;
  const auto path = dir.file("serial.vorlan");
  Serial serial;
  serial.before = {long_episode(1), long_episode(2)};
  serial.after = {long_episode(4), long_episode(5), long_episode(6), long_episode(7)};
  serial.open_id = 3;
  serial.next_id = 8;
  ASSERT_TRUE(save_serial(path, testing::rich_script("Three"), &serial).has_value());
  const std::string bytes = testing::read_file(path);

  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    while (true) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
      if (fd < 0) ::_exit(1);
      for (std::size_t at = 0; at < bytes.size(); at += 16384) {
        const std::size_t n = std::min<std::size_t>(16384, bytes.size() - at);
        if (::write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) ::_exit(1);
      }
      ::close(fd);
      ::usleep(2000);  // whole for a moment, so that some reads begin on the whole file
    }
  }
  const pid_t reader = ::fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    for (int i = 0; i < 200; ++i) {
      auto loaded = load_serial(path);
      // The images are read after the open, each checked against its stored hash: one read
      // from a file being rewritten says it is not what was saved.
      const auto as_saved = [&](const Serial& read) {
        if (read.before.size() != serial.before.size() || read.after.size() != serial.after.size())
          return false;
        for (const auto* side : {&read.before, &read.after})
          for (std::size_t k = 0; k < side->size(); ++k) {
            const auto& e = (*side)[k];
            const auto& saved = side == &read.before ? serial.before[k] : serial.after[k];
            if (e.id != saved.id) return false;
            if (!(*e.image == *saved.image) && !e.damaged && e.image->intact()) return false;
          }
        return true;
      };
      if (loaded && !(loaded->serial && as_saved(*loaded->serial))) ::_exit(3);
      if (!loaded && message(loaded.error()).empty()) ::_exit(4);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(reader, &status, 0), reader);
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  ASSERT_FALSE(WIFSIGNALED(status)) << "the reader ended by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: a damaged serial read as whole; 4: an empty error";
}

// A serial of 20 episodes of long text, the eighth open; `salt` makes another text of each.
Serial twenty_episodes(std::uint32_t salt) {
  Serial serial;
  for (std::int64_t id = 1; id <= 20; ++id) {
    if (id == 8) continue;
    (id < 8 ? serial.before : serial.after).push_back(long_episode(id, salt));
  }
  serial.open_id = 8;
  serial.next_id = 21;
  return serial;
}

// A file written over in place by another program that stopped part-way (a sync client, a copy
// without truncation): the start of one save and the rest of another. Each episode row is whole,
// so the file reads; the record of the rows its last save wrote tells the mix: the rows of the
// other save are marked damaged, or the file is refused, never opened as a good serial.
TEST(Serial, ASerialSplicedFromTwoSavesIsNeverOpenedAsGood) {
  TempDir dir;
  const Serial a = twenty_episodes(0), b = twenty_episodes(77);
  const auto path_a = dir.file("a.vorlan"), path_b = dir.file("b.vorlan");
  ASSERT_TRUE(save_serial(path_a, testing::rich_script("Eight"), &a).has_value());
  ASSERT_TRUE(save_serial(path_b, testing::rich_script("Eight"), &b).has_value());
  const std::string bytes_a = testing::read_file(path_a), bytes_b = testing::read_file(path_b);
  const std::size_t page =
      static_cast<std::size_t>(std::stoll(Raw(path_a).text("PRAGMA page_size").value_or("0")));
  const std::size_t pages = std::min(bytes_a.size(), bytes_b.size()) / page;
  const auto spliced = dir.file("spliced.vorlan");
  int marked = 0;
  for (std::size_t eighth = 1; eighth < 8; ++eighth) {
    const std::size_t at = pages * eighth / 8 * page;
    SCOPED_TRACE(at);
    testing::write_file(spliced, bytes_b.substr(0, at) + bytes_a.substr(at));
    auto loaded = load_serial(spliced);
    if (!loaded) {
      EXPECT_FALSE(message(loaded.error()).empty());
      continue;
    }
    ASSERT_TRUE(loaded->serial);
    std::size_t from_a = 0, from_b = 0, damaged = 0;
    for (const auto* side : {&loaded->serial->before, &loaded->serial->after})
      for (std::size_t i = 0; i < side->size(); ++i) {
        const auto& e = (*side)[i];
        // Damaged as the record tells at once, or as its hash tells once read.
        if (e.damaged || !e.image->intact()) {
          ++damaged;
          continue;
        }
        const auto& in_a = side == &loaded->serial->before ? a.before[i] : a.after[i];
        const auto& in_b = side == &loaded->serial->before ? b.before[i] : b.after[i];
        from_a += *e.image == *in_a.image;
        from_b += *e.image == *in_b.image;
      }
    EXPECT_TRUE(from_a == 0 || from_b == 0)
        << from_a << " of one save, " << from_b << " of the other shown as good";
    EXPECT_EQ(from_a + from_b + damaged, 19u);
    marked += damaged > 0;
  }
  EXPECT_GT(marked, 0) << "some splice falls among the episodes";
}

// The same with the open episodes of the two saves different, and a version kept after each
// save (the file's last write then is not the save): a splice among the open episode's pages
// leaves tables that each read, with rows of both. It is refused, never opened as a script of
// neither; one that falls elsewhere opens the open episode of one of them.
TEST(Serial, AnOpenEpisodeSplicedFromTwoSavesIsRefused) {
  TempDir dir;
  const Script open_a = testing::random_lines("Eight", 0),
               open_b = testing::random_lines("Eight", 77);
  Serial a = twenty_episodes(0), b = twenty_episodes(77);
  const auto path_a = dir.file("a.vorlan"), path_b = dir.file("b.vorlan");
  for (const auto& [path, open, serial] :
       {std::tuple{path_a, &open_a, &a}, std::tuple{path_b, &open_b, &b}}) {
    ASSERT_TRUE(save_serial(path, *open, serial).has_value());
    ASSERT_TRUE(
        snapshot_as(path, testing::rich_script("Kept"), "", 8, SnapshotKind::Export).has_value());
  }
  const std::string bytes_a = testing::read_file(path_a), bytes_b = testing::read_file(path_b);
  ASSERT_EQ(bytes_a.size(), bytes_b.size());
  // The record holds the header's change counter as the last write (the version) left it.
  std::uint32_t counter = 0;
  for (std::size_t i = 24; i < 28; ++i) counter = counter << 8 | std::uint8_t(bytes_a[i]);
  EXPECT_EQ(Raw(path_a).text("SELECT value FROM meta WHERE key = 'script_rows_commit'"),
            std::to_string(counter));
  const std::size_t page =
      static_cast<std::size_t>(std::stoll(Raw(path_a).text("PRAGMA page_size").value_or("0")));
  // The pages that hold the open episode's blocks in a: from its first block to its last.
  const std::size_t first = bytes_a.find(open_a.blocks[10].text) / page;
  const std::size_t last = bytes_a.rfind(open_a.blocks.back().text) / page;
  ASSERT_LT(first, last);
  const auto spliced = dir.file("spliced.vorlan");
  int refused = 0;
  for (std::size_t step = 1; step < 6; ++step) {
    const std::size_t at = (first + (last - first) * step / 6) * page;
    SCOPED_TRACE(at);
    testing::write_file(spliced, bytes_b.substr(0, at) + bytes_a.substr(at));
    auto loaded = load_serial(spliced, {Images::Now});
    if (!loaded) {
      EXPECT_FALSE(message(loaded.error()).empty());
      ++refused;
      continue;
    }
    EXPECT_TRUE(loaded->script.blocks == open_a.blocks || loaded->script.blocks == open_b.blocks)
        << "the open episode is of neither save";
  }
  EXPECT_GT(refused, 0);
}

// A file another program left in WAL mode, its log beside it: the read's own close writes the
// log back into the file, which is no writer of another program. It opens the first time.
TEST(Serial, AFileLeftInWalModeOpensTheFirstTime) {
  TempDir dir;
  const auto path = dir.file("serial.vorlan");
  const auto left = dir.file("left.vorlan");
  const Serial serial = five_episodes();
  ASSERT_TRUE(save_serial(path, testing::rich_script("Three"), &serial).has_value());
  {
    Raw raw(path);
    raw.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
    raw.exec("UPDATE blocks SET text = text || ' (logged)' WHERE pos = 0;");
    // What a program that ended without closing leaves: the file and its log.
    std::filesystem::copy_file(path, left);
    std::filesystem::copy_file(path.string() + "-wal", left.string() + "-wal");
  }
  auto loaded = load_serial(left);
  ASSERT_TRUE(loaded.has_value()) << message(loaded.error());
  ASSERT_TRUE(loaded->serial);
  EXPECT_EQ(*loaded->serial, serial);
  EXPECT_TRUE(loaded->script.blocks.front().text.ends_with(" (logged)"));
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

// What a folder holds, so that a failed save is seen to leave nothing beside.
std::string listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& name : names) out += name + ";";
  return out;
}

// Whatever stands at the path survives a save that fails at any statement:
// the first, one of the schema, the blocks, the episodes, the serial keys,
// the commit or the rename of a replacement; a file the save was to make is
// not left behind.
TEST(Serial, AFailedSaveLeavesThePathAsItWas) {
  enum class Before { Document, Missing, Foreign };
  struct Case {
    const char* name;
    Before before;
    bool save_as;
    std::int64_t versions_after;  // a replacement keeps none of the old file's
  };
  const Case cases[] = {
      {"a document, saved in place", Before::Document, false, 1},
      {"a document, replaced by Save as", Before::Document, true, 0},
      {"a new file", Before::Missing, false, 0},
      {"a new file chosen in a dialog", Before::Missing, true, 0},
      {"another program's database, replaced by Save as", Before::Foreign, true, 0},
  };
  const Serial serial = five_episodes();
  Serial changed = serial;
  changed.after.pop_back();
  changed.before[0] = episode(1, "One, rewritten");
  changed.next_id = 9;
  Script replacement = testing::rich_script("After");
  replacement.blocks.resize(3);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto path = dir.file("season.vorlan");
    if (c.before == Before::Document) {
      ASSERT_TRUE(save_serial(path, testing::rich_script("Before"), &serial).has_value());
      ASSERT_TRUE(snapshot_episode(path, testing::rich_script("Kept"), "kept", 3).has_value());
    } else if (c.before == Before::Foreign) {
      Raw(path).exec("CREATE TABLE people (name TEXT); INSERT INTO people VALUES ('Ann');");
    }
    const bool existed = std::filesystem::exists(path);
    const std::string before = testing::read_file(path);
    const std::string folder = listing(dir.path());

    std::size_t statements = 0;
    for (;; ++statements) {
      SCOPED_TRACE(statements);
      auto saved = save_serial(path, replacement, &changed,
                               {.fail_after = statements, .save_as = c.save_as});
      if (saved.has_value()) break;
      EXPECT_EQ(message(saved.error()), "database or disk is full");
      EXPECT_EQ(std::filesystem::exists(path), existed);
      EXPECT_EQ(testing::read_file(path), before);
      EXPECT_EQ(listing(dir.path()), folder);
      ASSERT_LT(statements, 500u);
    }
    EXPECT_GT(statements, 40u);  // every step of the save was tried
    auto after = load_serial(path);
    ASSERT_TRUE(after.has_value()) << message(after.error());
    EXPECT_EQ(after->script.title(), "After");
    EXPECT_EQ(*after->serial, changed);
    Raw raw(path);
    EXPECT_EQ(raw.count("snapshots"), c.versions_after);
    EXPECT_FALSE(raw.text("SELECT name FROM sqlite_master WHERE name = 'people'"));
    EXPECT_EQ(listing(dir.path()), "season.vorlan;");
  }
}

// A save in place writes only over a document this version reads, and never
// makes a file where something else stands; Save as replaces any file.
TEST(Serial, OnlySaveAsReplacesWhatIsNotADocument) {
  TempDir dir;
  const auto good = dir.file("good.vorlan");
  ASSERT_TRUE(save_serial(good, testing::rich_script(), nullptr).has_value());
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    std::string error;  // of a save in place
  };
  const Case cases[] = {
      {"another program's database",
       [](const auto& p) { Raw(p).exec("CREATE TABLE meta (k); CREATE TABLE people (name)"); },
       "this is not a Vorlan script"},
      {"a database with the tables but another meta",
       [](const auto& p) {
         Raw(p).exec(
             "CREATE TABLE meta (key, value); CREATE TABLE blocks (pos);"
             "INSERT INTO meta VALUES ('owner', 'someone else')");
       },
       "this is not a Vorlan script"},
      {"an empty file", [](const auto& p) { testing::write_file(p, ""); },
       "this is not a Vorlan script"},
      {"a text file", [](const auto& p) { testing::write_file(p, "INT. HOUSE - DAY\n"); },
       "file is not a database"},
      {"a newer document",
       [&](const auto& p) {
         std::filesystem::copy_file(good, p);
         Raw(p).exec("UPDATE meta SET value = '3' WHERE key = 'format'");
       },
       "this file was made by a newer version of Vorlan (format 3)"},
  };
  const Script script = testing::rich_script("Mine");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir.file("target");
    std::filesystem::remove(path);
    c.make(path);
    const std::string before = testing::read_file(path);

    auto saved = save_serial(path, script, nullptr);
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(message(saved.error()), c.error);
    auto version = snapshot_as(path, script, "auto", 0, SnapshotKind::Daily);
    ASSERT_FALSE(version.has_value());
    EXPECT_EQ(message(version.error()), c.error);
    EXPECT_EQ(testing::read_file(path), before);

    ASSERT_TRUE(save_serial(path, script, nullptr, {.save_as = true}).has_value());
    auto loaded = load(path);
    ASSERT_TRUE(loaded.has_value()) << message(loaded.error());
    EXPECT_EQ(loaded->title(), "Mine");
  }

  // A folder is named as one, by every way in.
  const auto folder = dir.file("folder.vorlan");
  std::filesystem::create_directory(folder);
  for (bool save_as : {false, true}) {
    auto saved = save_serial(folder, script, nullptr, {.save_as = save_as});
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(message(saved.error()), "this is a folder, not a file");
  }
  EXPECT_EQ(message(load(folder).error()), "this is a folder, not a file");
  EXPECT_EQ(message(snapshots_of(folder, 0).error()), "this is a folder, not a file");
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// Save as through a symbolic link replaces the file it points at, which keeps
// its permissions.
TEST(Serial, SaveAsKeepsALinkAndThePermissions) {
  TempDir dir;
  const auto file = dir.file("real.vorlan");
  const auto link = dir.file("link.vorlan");
  ASSERT_TRUE(save_serial(file, testing::rich_script("Old"), nullptr).has_value());
  std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  std::filesystem::create_symlink(file, link);
  ASSERT_TRUE(save_serial(link, testing::rich_script("New"), nullptr, {.save_as = true}));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(load(file).value().title(), "New");
  EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write |
                                                             std::filesystem::perms::group_read);
}

std::uint64_t page_size(const std::filesystem::path& path) {
  return std::stoull(Raw(path).text("PRAGMA page_size").value_or("0"));
}

Script with_lines(std::string_view title, int lines) {
  Script script = testing::rich_script(title);
  for (int i = 0; i < lines; ++i) {
    script.blocks.push_back(testing::block(vorlan_core::script::ElementKind::Action,
                                           "A line of action, long enough to fill pages."));
  }
  return script;
}

// A new one-line document is small. A document that grows in place takes the pages of a large
// file, in the same file (its inode, so its links and locks, and its versions stay); a serial
// written to a new file has them from the start. A rebuild that fails leaves the save as made.
TEST(Serial, ANewDocumentIsSmallAndGrowsIntoLargePages) {
  TempDir dir;
  Script one_line;
  one_line.blocks = {testing::block(vorlan_core::script::ElementKind::Action, "Rain.")};
  const auto doc = dir.file("doc.vorlan");
  ASSERT_TRUE(save_serial(doc, one_line, nullptr).has_value());
  EXPECT_LT(std::filesystem::file_size(doc), 64u << 10);
  ASSERT_TRUE(snapshot_as(doc, one_line, "first", 0, SnapshotKind::Named).has_value());

  const Serial serial = five_episodes();
  const auto season = dir.file("season.vorlan");
  ASSERT_TRUE(save_serial(season, with_lines("Open", 6000), &serial).has_value());
  EXPECT_EQ(page_size(season), 16384u);

  const auto inode = [](const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const auto before = inode(doc);
  const Script grown = with_lines("Grown", 6000);
  ASSERT_TRUE(save_serial(doc, grown, nullptr).has_value());
  EXPECT_EQ(page_size(doc), 16384u);
  EXPECT_EQ(inode(doc), before);
  EXPECT_EQ(load(doc).value().blocks, grown.blocks);
  EXPECT_EQ(snapshots_of(doc, 0).value().size(), 1u);
  EXPECT_EQ(listing(dir.path()), "doc.vorlan;season.vorlan;");

  // Under a file-size limit that lets the save through but not the rebuild.
  const auto rebuilt = std::filesystem::file_size(doc);
  const auto limited = dir.file("limited.vorlan");
  ASSERT_TRUE(save_serial(limited, one_line, nullptr).has_value());
  ASSERT_TRUE(snapshot_as(limited, one_line, "first", 0, SnapshotKind::Named).has_value());
  rlimit saved_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
  rlimit low = saved_limit;
  low.rlim_cur = rebuilt - (16u << 10);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
  auto saved = save_serial(limited, grown, nullptr);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved_limit), 0);
  ASSERT_TRUE(saved.has_value()) << message(saved.error());
  EXPECT_EQ(page_size(limited), 1024u);
  EXPECT_EQ(load(limited).value().blocks, grown.blocks);
  EXPECT_EQ(listing(dir.path()), "doc.vorlan;limited.vorlan;season.vorlan;");
}

// Past a file-size limit a write fails with EFBIG (the test programs ignore
// SIGXFSZ, which would otherwise end them): the save fails as on a full disk.
TEST(Serial, AFileSizeLimitFailsTheSaveCleanly) {
  TempDir dir;
  const auto existing = dir.file("existing.vorlan");
  ASSERT_TRUE(save_serial(existing, testing::rich_script(), nullptr).has_value());
  const std::string before = testing::read_file(existing);
  // Well past twice the small document, whose pages are mostly empty.
  Script large = testing::rich_script("Large");
  for (int i = 0; i < 30000; ++i) {
    large.blocks.push_back(testing::block(vorlan_core::script::ElementKind::Action,
                                          "A line of action, long enough to fill pages."));
  }

  rlimit saved_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
  rlimit low = saved_limit;
  low.rlim_cur = 2 * before.size();
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
  auto in_place = save_serial(existing, large, nullptr);
  auto made = save_serial(dir.file("new.vorlan"), large, nullptr);
  auto replaced = save_serial(existing, large, nullptr, {.save_as = true});
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved_limit), 0);

  for (const auto* result : {&in_place, &made, &replaced}) {
    ASSERT_FALSE(result->has_value());
    EXPECT_FALSE(message(result->error()).empty());
  }
  EXPECT_EQ(testing::read_file(existing), before);
  EXPECT_EQ(listing(dir.path()), "existing.vorlan;");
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
