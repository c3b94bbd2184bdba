#include "release_queue.hpp"

#include <pango/pango.h>

namespace vorlan_layout::typeset::detail {

void ReleaseQueue::claim() {
  owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
  std::vector<PangoLayout*> drained;
  {
    std::lock_guard lock(mutex);
    drained.swap(pending);
  }
  for (PangoLayout* layout : drained) g_object_unref(layout);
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

void ReleaseQueue::close() {
  claim();
  std::lock_guard lock(mutex);
  closed = true;
  for (PangoLayout* layout : pending) g_object_unref(layout);
  pending.clear();
}

}  // namespace vorlan_layout::typeset::detail
