// What a save of a serial asks of the disk, counted where the C library is called: this
// program's own pread64, fsync and fdatasync stand in front of the C library's for every caller,
// SQLite's included. A resave in place reads no episode's image and syncs only what its rollback
// journal needs; a new file is synced once and its folder once.
#include <vorlan_store/serial.hpp>

#include "fixtures.hpp"

#include <vorlan_store/image.hpp>

#include <dlfcn.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace {

std::atomic<std::uint64_t> bytes_read{0};
std::atomic<std::uint64_t> bytes_written{0};
std::atomic<int> syncs{0};

// SQLite reads with one or the other, as it was built.
template <class Offset>
ssize_t counted_read(const char* name, int fd, void* buffer, size_t count, Offset offset) {
  using Real = ssize_t (*)(int, void*, size_t, Offset);
  const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, name));
  const ssize_t got = real(fd, buffer, count, offset);
  if (got > 0) bytes_read.fetch_add(static_cast<std::uint64_t>(got));
  return got;
}

}  // namespace

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
  return counted_read("pread64", fd, buffer, count, offset);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  return counted_read("pread", fd, buffer, count, offset);
}

template <class Offset>
ssize_t counted_write(const char* name, int fd, const void* buffer, size_t count, Offset offset) {
  using Real = ssize_t (*)(int, const void*, size_t, Offset);
  const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, name));
  const ssize_t put = real(fd, buffer, count, offset);
  if (put > 0) bytes_written.fetch_add(static_cast<std::uint64_t>(put));
  return put;
}

extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
  return counted_write("pwrite64", fd, buffer, count, offset);
}

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  return counted_write("pwrite", fd, buffer, count, offset);
}

extern "C" int fsync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  syncs.fetch_add(1);
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
  syncs.fetch_add(1);
  return real(fd);
}

namespace vorlan_store {
namespace {

using testing::Raw;
using testing::TempDir;
using vorlan_core::script::Block;
using vorlan_core::script::ElementKind;
using vorlan_core::script::Script;

// An episode whose image runs to some hundreds of kilobytes, over many pages of the file,
// encoded as the application encodes an episode it leaves: with no time of its own.
StoredEpisode big_episode(std::int64_t id) {
  Script script = testing::rich_script("Episode " + std::to_string(id));
  for (int i = 0; i < 3000; ++i)
    script.blocks.push_back(Block::make(
        ElementKind::Action, "Episode " + std::to_string(id) + ", line " + std::to_string(i) +
                                 ": the rain keeps on at the window while they wait."));
  auto image = episode_bytes(script);
  EXPECT_TRUE(image.has_value());
  return StoredEpisode::make(id, std::move(*image));
}

struct Io {
  std::uint64_t read = 0;
  std::uint64_t written = 0;  // to the file and its journal
  int synced = 0;
};

template <class F>
Io counted(F&& save) {
  const std::uint64_t read_before = bytes_read.load();
  const std::uint64_t written_before = bytes_written.load();
  const int synced_before = syncs.load();
  save();
  return {bytes_read.load() - read_before, bytes_written.load() - written_before,
          syncs.load() - synced_before};
}

TEST(SaveIo, AResaveReadsNoImageAndSyncsOnlyWhatItsJournalNeeds) {
  TempDir dir;
  const auto path = dir.file("season.vorlan");
  Script script = testing::rich_script("Open");
  Serial serial;
  serial.before = {big_episode(1)};
  serial.after = {big_episode(3), big_episode(4), big_episode(5)};
  serial.open_id = 2;
  serial.next_id = 6;
  std::uint64_t images = 0;
  for (const auto* side : {&serial.before, &serial.after})
    for (const auto& e : *side) images += e.image->size();
  ASSERT_GT(images, std::uint64_t(1) << 20);

  // A new file: written beside its name without a journal, synced once, then its folder.
  const Io first = counted([&] { ASSERT_TRUE(save_serial(path, script, &serial)); });
  EXPECT_EQ(first.synced, 2);

  // In place: the journal's content, its header, its folder entry, the file, and the folder once
  // the journal is gone (kFilePragmas says why each). The images are neither read again nor
  // written: what is read and written is a page or so of a few tables, whatever the serial holds.
  const auto resave = [&](const char* what) {
    SCOPED_TRACE(what);
    const Io again = counted([&] { ASSERT_TRUE(save_serial(path, script, &serial)); });
    EXPECT_GT(again.read, 0u) << "the reads are counted";
    EXPECT_LT(again.read, images / 3);
    EXPECT_GT(again.written, 0u) << "the writes are counted";
    EXPECT_LT(again.written, images / 8);
    EXPECT_LE(again.synced, 5);
  };
  resave("unchanged");
  script.blocks[1].text += " Thunder.";
  resave("a line typed into the open episode");
  // Every episode encoded again, at another moment, from the same script: the same images.
  for (auto* side : {&serial.before, &serial.after})
    for (auto& e : *side) e = big_episode(e.id);
  resave("every episode encoded again unchanged");

  // A file saved before the index of the rows gets it from its next save, then reads no image.
  {
    Raw raw(path);
    raw.exec("DROP INDEX episode_rows");
  }
  ASSERT_TRUE(save_serial(path, script, &serial));
  resave("after the index was made again");

  auto back = load_serial(path, {Images::Now});
  ASSERT_TRUE(back.has_value());
  ASSERT_TRUE(back->serial.has_value());
  EXPECT_EQ(*back->serial, serial);
  testing::expect_same(back->script, script);
}

// A file without the index (saved by an earlier version) opens with the same serial, and a
// value in place of an image that is not a blob is refused, with the index or without it.
TEST(SaveIo, TheRowsReadTheSameWithTheIndexOrWithout) {
  TempDir dir;
  const auto path = dir.file("season.vorlan");
  const Script script = testing::rich_script("Open");
  Serial serial;
  serial.after = {big_episode(2)};
  serial.open_id = 1;
  serial.next_id = 3;
  ASSERT_TRUE(save_serial(path, script, &serial));
  for (const bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "with the index" : "without it");
    const auto copy = dir.file(indexed ? "with.vorlan" : "without.vorlan");
    std::filesystem::copy_file(path, copy);
    if (!indexed) {
      Raw raw(copy);
      raw.exec("DROP INDEX episode_rows");
    }
    auto back = load_serial(copy, {Images::Now});
    ASSERT_TRUE(back.has_value());
    ASSERT_TRUE(back->serial.has_value());
    EXPECT_EQ(*back->serial, serial);
    {
      Raw raw(copy);
      raw.exec("UPDATE episodes SET script = 'text' WHERE id = 2");
    }
    EXPECT_FALSE(load_serial(copy, {Images::Now}).has_value());
  }
}

}  // namespace
}  // namespace vorlan_store
