#pragma once
// Pango layouts released away from the thread that owns their font map wait
// here until that thread frees them: freeing a layout can free fonts, which
// edits the font map's tables.
//
// A whole long script let go of on a worker leaves hundreds of thousands of
// layouts here, which would take a good part of a second to free at once: the
// owner frees them a share at a time, a small one as it begins any work and
// larger ones when it has nothing else to do (free_released, <vorlan_layout/released.hpp>).
#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
typedef struct _PangoLayout PangoLayout;
}

namespace vorlan_layout::typeset::detail {

struct ReleaseQueue {
  std::mutex mutex;
  std::vector<PangoLayout*> pending;
  std::atomic<std::thread::id> owner{std::this_thread::get_id()};
  bool closed = false;  // the typesetter is gone: free where released, one at a time

  // Called by the typesetter's thread whenever it starts to work: it becomes
  // the owner and frees at most `most` of what others left, the latest first.
  // Gives the number freed.
  std::size_t claim(std::size_t most);
  void release(PangoLayout* layout);
  // What others left that is not freed yet.
  std::size_t waiting();
  // Frees everything; what is released later is freed where it is released.
  void close();
};

}  // namespace vorlan_layout::typeset::detail
