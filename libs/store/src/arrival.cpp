// Blobs still to be read, and the read that fills them.
#include "arrival_detail.hpp"

#include <vorlan_store/image.hpp>

#include <system_error>
#include <thread>

namespace vorlan_store {

std::shared_ptr<Blob> Blob::arriving(std::shared_ptr<Arrival> arrival) {
  auto blob = std::make_shared<Blob>();
  blob->arrival_ = std::move(arrival);
  return blob;
}

bool Blob::arrived() const {
  return !arrival_ || arrival_->in.load(std::memory_order_acquire);
}

void Blob::arrive(Blob bytes, bool intact) {
  if (!arrival_ || arrival_->in.load(std::memory_order_acquire)) return;
  bytes_ = std::move(bytes.bytes_);
  raw_ = std::move(bytes.raw_);
  raw_size_ = bytes.raw_size_;
  intact_ = intact;
  auto& images = *arrival_->images;
  {
    const std::lock_guard lock(images.mutex);
    arrival_->in.store(true, std::memory_order_release);
  }
  images.arrived.notify_all();
}

void Blob::wait_for_arrival() const {
  if (arrival_->in.load(std::memory_order_acquire)) return;
  auto& images = *arrival_->images;
  std::unique_lock lock(images.mutex);
  if (!images.begun && images.read_by_look) {
    images.begun = true;
    lock.unlock();
    images.read_all();
    lock.lock();
  }
  images.arrived.wait(lock, [&] { return arrival_->in.load(std::memory_order_acquire); });
}

namespace detail {

void LaterImages::read_all() {
  for (auto& want : wanted) {
    auto blob = want.blob.lock();
    if (!blob) continue;  // no one holds the episode any longer
    auto bytes = db ? db->read_blob("episodes", "script", want.rowid)
                    : Result<Blob>(std::unexpected(StoreError::Sqlite{}));
    if (!bytes) {
      // Not read at all: a save never writes it in place of what the file holds.
      blob->arrive(Blob(), false);
      continue;
    }
    // The bytes must be those saved: a page of a file cut or written over meanwhile reads as
    // something else, which is kept as it is but never read as a script.
    const bool intact =
        image_hash(std::span<const std::uint8_t>(bytes->data(), bytes->size())) == want.hash;
    blob->arrive(std::move(*bytes), intact);
  }
  wanted.clear();
  reading.reset();  // the read of the file ends here
  db.reset();
  // Blobs no one held are not waited on; those dropped meanwhile need no answer.
}

bool LaterImages::read_elsewhere(std::shared_ptr<LaterImages> images) {
  {
    const std::lock_guard lock(images->mutex);
    if (images->begun) return true;
    images->begun = true;
    images->read_by_look = false;
  }
  try {
    std::thread([images] { images->read_all(); }).detach();
    return true;
  } catch (const std::system_error&) {
    const std::lock_guard lock(images->mutex);
    images->begun = false;
    images->read_by_look = true;
    return false;
  }
}

}  // namespace detail

}  // namespace vorlan_store
