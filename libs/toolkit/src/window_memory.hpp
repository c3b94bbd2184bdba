#pragma once
// The memory a window is painted into, made before its first frame.
#include <future>

class QWidget;

namespace toolkit::detail {

// Makes the native window of `window` (not shown) and its backing store at the window's size,
// and maps the store's memory on a thread of its own: the first frame then paints into pages
// already there instead of faulting each in, one by one, on the interface thread. The future ends
// once mapped (at once when the store's memory is not an image in this process): until then the
// window must not be shown, resized or destroyed.
std::future<void> prepare_window_memory(QWidget& window);

}  // namespace toolkit::detail
