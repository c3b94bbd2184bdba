#include <vorlan_store/image.hpp>

#include "complete.hpp"
#include "schema.hpp"
#include "write_detail.hpp"

#include <vorlan_store/document.hpp>
#include <vorlan_store/read.hpp>

#include <sqlite3.h>

#include <bit>
#include <cstring>

namespace vorlan_store {

using vorlan_core::script::Script;

namespace {

Result<Connection> memory() {
  return Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                          SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_MEMORY);
}

// SipHash-1-3: one compression round per word, three finalisation rounds.
class SipHash13 {
 public:
  void write(std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    while (at < bytes.size() && length_ % 8 != 0) take(bytes[at++]);
    // Whole words at once while no partial word is pending.
    for (; bytes.size() - at >= 8; at += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes.data() + at, 8);
      if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
      compress(word);
      length_ += 8;
    }
    while (at < bytes.size()) take(bytes[at++]);
  }
  std::uint64_t finish() {
    compress(tail_ | (length_ << 56));
    v2_ ^= 0xff;
    round();
    round();
    round();
    return v0_ ^ v1_ ^ v2_ ^ v3_;
  }

 private:
  void take(std::uint8_t byte) {
    tail_ |= std::uint64_t{byte} << (8 * (length_ % 8));
    ++length_;
    if (length_ % 8 == 0) {
      compress(tail_);
      tail_ = 0;
    }
  }
  void compress(std::uint64_t m) {
    v3_ ^= m;
    round();
    v0_ ^= m;
  }
  void round() {
    v0_ += v1_;
    v1_ = std::rotl(v1_, 13);
    v1_ ^= v0_;
    v0_ = std::rotl(v0_, 32);
    v2_ += v3_;
    v3_ = std::rotl(v3_, 16);
    v3_ ^= v2_;
    v0_ += v3_;
    v3_ = std::rotl(v3_, 21);
    v3_ ^= v0_;
    v2_ += v1_;
    v1_ = std::rotl(v1_, 17);
    v1_ ^= v2_;
    v2_ = std::rotl(v2_, 32);
  }
  // The initial state for keys k0 = k1 = 0.
  std::uint64_t v0_ = 0x736f6d6570736575;
  std::uint64_t v1_ = 0x646f72616e646f6d;
  std::uint64_t v2_ = 0x6c7967656e657261;
  std::uint64_t v3_ = 0x7465646279746573;
  std::uint64_t tail_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace

std::uint64_t image_hash(std::span<const std::uint8_t> image) {
  SipHash13 hasher;
  std::uint8_t length[8];
  const std::uint64_t n = image.size();
  for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(n >> (8 * i));
  hasher.write(length);
  hasher.write(image);
  return hasher.finish();
}

Result<Bytes> to_bytes(const Script& script, const WriteOptions& options) {
  auto db = memory();
  if (!db) return std::unexpected(db.error());
  // An empty image turns the database into one whose bytes SQLite keeps in
  // one buffer, which it can then hand out without a copy of its own.
  if (sqlite3_deserialize(db->handle(), "main", nullptr, 0, 0,
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) !=
      SQLITE_OK) {
    return std::unexpected(db->error());
  }
  // An image has small pages whatever its size: every one of its 22 tables and indexes takes a
  // page even when empty, most of them are, and the rows of a long script fill small pages as
  // well as large ones. A feature's image is some 13% smaller than with SQLite's 4 KiB, and a
  // serial's new file and its sync smaller by as much. The image is read in memory, where the
  // page size costs next to nothing.
  {
    const std::string pages = "PRAGMA page_size = " + std::to_string(detail::kSmallPage);
    if (auto ok = db->exec(pages); !ok) return std::unexpected(ok.error());
  }
  if (auto ok = db->exec(detail::image_schema()); !ok) return std::unexpected(ok.error());
  {
    detail::Budget budget(options.fail_after);
    auto transaction = Transaction::begin(*db);
    if (!transaction) return std::unexpected(transaction.error());
    if (auto ok = detail::write_script(*db, script, options.at.value_or(now()), budget); !ok) {
      return std::unexpected(ok.error());
    }
    if (auto ok = budget.commit(*transaction); !ok) return std::unexpected(ok.error());
  }
  sqlite3_int64 size = 0;
  if (const unsigned char* data =
          sqlite3_serialize(db->handle(), "main", &size, SQLITE_SERIALIZE_NOCOPY)) {
    return Bytes(data, data + size);
  }
  unsigned char* copy = sqlite3_serialize(db->handle(), "main", &size, 0);
  if (copy == nullptr) {
    return std::unexpected(StoreError::Sqlite{SQLITE_NOMEM, "could not serialise the database"});
  }
  Bytes bytes(copy, copy + size);
  sqlite3_free(copy);
  return bytes;
}

Result<Script> from_bytes(std::span<const std::uint8_t> image) {
  auto db = memory();
  if (!db) return std::unexpected(db.error());
  // Read-only, so SQLite reads the caller's bytes in place and never writes
  // them; the connection is closed before they can go away.
  auto* data = const_cast<unsigned char*>(image.data());
  const auto size = static_cast<sqlite3_int64>(image.size());
  const int rc =
      sqlite3_deserialize(db->handle(), "main", data, size, size, SQLITE_DESERIALIZE_READONLY);
  if (rc != SQLITE_OK) return std::unexpected(db->error());
  if (auto whole = detail::check_length(*db, image.size()); !whole) {
    return std::unexpected(whole.error());
  }
  return read_script(*db);
}

StoredEpisode StoredEpisode::make(std::int64_t id, Bytes image) {
  StoredEpisode episode;
  episode.hash = image_hash(image);
  episode.id = id;
  episode.image = std::make_shared<const Blob>(std::move(image));
  return episode;
}

Result<Bytes> episode_bytes(const Script& script, const WriteOptions& options) {
  Script episode;
  episode.title_page = script.title_page;
  episode.blocks = script.blocks;
  episode.settings = script.settings;
  // No time of its own unless given one: an episode encoded again unchanged gives the same bytes
  // and hash, so a resave leaves its row as it was.
  WriteOptions stamped = options;
  stamped.at = options.at.value_or(0);
  return to_bytes(episode, stamped);
}

Result<Script> episode_script(std::span<const std::uint8_t> image) {
  return from_bytes(image);
}

}  // namespace vorlan_store
