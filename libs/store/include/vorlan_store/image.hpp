#pragma once
// Database images: a whole in-memory database holding one script, kept as
// bytes in a saved version or as a stored episode of a serial.
#include <vorlan_store/database.hpp>
#include <vorlan_store/write.hpp>

#include <vorlan_core/script.hpp>

#include <cstdint>
#include <memory>
#include <span>

namespace vorlan_store {

// The image of the script: the 16 script tables, `format` "1", no serial keys.
[[nodiscard]] Result<Bytes> to_bytes(const vorlan_core::script::Script& script,
                                     const WriteOptions& options = {});
// The script an image holds; the reader's format check applies.
[[nodiscard]] Result<vorlan_core::script::Script> from_bytes(std::span<const std::uint8_t> image);

// SipHash-1-3 with both keys 0 over the length (64-bit little-endian) and
// then the bytes of the image.
std::uint64_t image_hash(std::span<const std::uint8_t> image);

// One episode of a serial other than the open one. Copies share the image.
struct StoredEpisode {
  std::shared_ptr<const Blob> image;
  std::int64_t id = 0;
  std::uint64_t hash = 0;  // of `image`, computed once when made
  // Its bytes do not read as they were saved (`hash` is the stored one, which they fail): they
  // are kept as they are and written back so, but never read as a script.
  bool damaged = false;

  static StoredEpisode make(std::int64_t id, Bytes image);
  friend bool operator==(const StoredEpisode& a, const StoredEpisode& b) {
    return a.id == b.id && a.hash == b.hash && *a.image == *b.image;
  }
};

// The image of an episode: the serial's profiles, writing log and vocabulary
// stay with the open episode, so they are left out. It records the time
// `options.at` gives, else none (0): the same episode gives the same bytes
// whenever it is encoded.
[[nodiscard]] Result<Bytes> episode_bytes(const vorlan_core::script::Script& script,
                                          const WriteOptions& options = {});
[[nodiscard]] Result<vorlan_core::script::Script> episode_script(
    std::span<const std::uint8_t> image);

}  // namespace vorlan_store
