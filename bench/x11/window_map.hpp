#pragma once
// Another program's start as far as its first frame: from its spawn to the first top-level window
// mapped on the display, and on to the first drawing into that window once mapped (what the
// program shows first). Kept apart from the X11 headers, whose macros clash with the rest of the
// benchmarks.
#include <optional>
#include <string>
#include <vector>

namespace vorlan_bench {

struct FirstShown {
  double window_ms = 0;  // from the spawn to the first top-level window mapped
  double frame_ms = 0;   // from the spawn to the first drawing into a mapped top-level window
  double cpu_ms = 0;     // the program's user and system time, to its end just after
  double peak_mb = 0;    // its peak resident memory
};

// The times from the spawn of `argv` (found on the PATH) to its first window on the root of
// $DISPLAY and to its first frame in one, the program then ended; nothing without a display or
// the damage extension, or when no frame is drawn within `timeout_ms`.
std::optional<FirstShown> first_shown(const std::vector<std::string>& argv, double timeout_ms);

}  // namespace vorlan_bench
