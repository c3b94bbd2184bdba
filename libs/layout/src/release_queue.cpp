/*
 * Frees Pango layouts on the thread that last called claim, whichever thread lets go of them.
 * release frees at once on that thread and queues on others; claim later takes a share of the
 * queue. After close nothing is queued, and release frees under the lock.
 */
#include "release_queue.hpp"

#include <vorlan_layout/released.hpp>
#include <vorlan_layout/typeset.hpp>

#include <pango/pango.h>

#include <algorithm>

namespace vorlan_layout::typeset::detail {

std::size_t ReleaseQueue::claim(std::size_t most) {
  owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
  std::vector<PangoLayout*> drained;
  {
    std::lock_guard lock(mutex);
    const std::size_t count = std::min(most, pending.size());
    if (count == 0) return 0;
    if (count == pending.size()) {
      drained.swap(pending);
    } else {
      // Taking from the end leaves the rest unmoved: of 10 waiting with most 3, the last three go
      // and seven stay.
      drained.assign(pending.end() - std::ptrdiff_t(count), pending.end());
      pending.resize(pending.size() - count);
    }
  }
  // Freed outside the lock, so threads calling release need not wait for it.
  for (PangoLayout* layout : drained) g_object_unref(layout);
  return drained.size();
}

void ReleaseQueue::release(PangoLayout* layout) {
  std::unique_lock lock(mutex);
  if (closed) {
    g_object_unref(layout);  // under the lock: no two frees at once
    return;
  }
  if (owner.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
    lock.unlock();
    g_object_unref(layout);
    return;
  }
  pending.push_back(layout);
}

std::size_t ReleaseQueue::waiting() {
  std::lock_guard lock(mutex);
  return pending.size();
}

void ReleaseQueue::close() {
  (void)claim(static_cast<std::size_t>(-1));
  // Layouts queued between claim and this lock are freed below.
  std::lock_guard lock(mutex);
  closed = true;
  for (PangoLayout* layout : pending) g_object_unref(layout);
  pending.clear();
  pending.shrink_to_fit();
}

}  // namespace vorlan_layout::typeset::detail

namespace vorlan_layout::typeset {

std::size_t released_waiting(const Typesetter& typesetter) {
  return typesetter.releases.queue ? typesetter.releases.queue->waiting() : 0;
}

std::size_t free_released(Typesetter& typesetter, std::size_t most) {
  return typesetter.releases.queue ? typesetter.releases.queue->claim(most) : 0;
}

}  // namespace vorlan_layout::typeset
