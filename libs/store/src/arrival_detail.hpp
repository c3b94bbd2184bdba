#pragma once
// Blobs still to be read: a document's stored images are read after its open episode, in the
// same read of the file, on a thread of their own or by the first thread that looks at one.
#include <vorlan_store/database.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vorlan_store {

namespace detail {

// The read of a document's images, after its open episode: the connection and the read
// transaction it goes on in, and the blobs it fills, by row.
struct LaterImages {
  struct Wanted {
    std::int64_t rowid = 0;
    std::uint64_t hash = 0;  // the stored one, which the bytes read must give
    std::weak_ptr<Blob> blob;
  };
  std::optional<Connection> db;
  std::optional<Transaction> reading;
  std::vector<Wanted> wanted;

  std::mutex mutex;
  std::condition_variable arrived;
  bool begun = false;        // by a thread of its own or by the first that looked
  bool read_by_look = true;  // whether the first look reads them (no thread of its own)

  // Reads every image not yet in, on the calling thread, then ends the read; once only.
  void read_all();
  // On a thread of its own; false when no thread could start (the first look reads them then).
  static bool read_elsewhere(std::shared_ptr<LaterImages> images);
};

}  // namespace detail

struct Blob::Arrival {
  std::atomic<bool> in{false};
  std::shared_ptr<detail::LaterImages> images;
};

}  // namespace vorlan_store
