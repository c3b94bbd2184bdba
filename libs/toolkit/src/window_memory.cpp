#include "window_memory.hpp"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace toolkit::detail {

namespace {
// Linux 5.14's MADV_POPULATE_WRITE, for headers older than it: faults a range in, writable.
constexpr int kPopulateWrite = 23;
}  // namespace

std::future<void> prepare_window_memory(QWidget& window) {
  (void)window.winId();  // makes the native window, not shown
  QBackingStore* store = window.backingStore();
  if (!store) return {};
  store->resize(window.size());
  QPaintDevice* device = store->paintDevice();
  if (!device || device->devType() != QInternal::Image) return {};
  auto* image = static_cast<QImage*>(device);
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto from = reinterpret_cast<std::uintptr_t>(image->constBits()) & ~(page - 1);
  const auto to = reinterpret_cast<std::uintptr_t>(image->constBits()) +
                  static_cast<std::uintptr_t>(image->sizeInBytes());
  if (to <= from) return {};
  // A kernel without the advice refuses it, and the pages are faulted in as painted.
  return std::async(std::launch::async, [from, length = std::size_t(to - from)] {
    (void)::madvise(reinterpret_cast<void*>(from), length, kPopulateWrite);
  });
}

}  // namespace toolkit::detail
