#pragma once
// Pango layouts released away from the thread that owns their font map wait
// here until that thread frees them: freeing a layout can free fonts, which
// edits the font map's tables.
#include <atomic>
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
  // the owner and frees what others left.
  void claim();
  void release(PangoLayout* layout);
  void close();
};

}  // namespace vorlan_layout::typeset::detail
