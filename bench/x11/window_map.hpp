#pragma once
// Another program's start as far as its first window: from its spawn to the first top-level
// window mapped on the display. Kept apart from the X11 headers, whose macros clash with the
// rest of the benchmarks.
#include <optional>
#include <string>
#include <vector>

namespace vorlan_bench {

// Milliseconds from the spawn of `argv` (found on the PATH) to the first window mapped on the
// root of $DISPLAY, the program then ended; nothing without a display or when it maps none
// within `timeout_ms`.
std::optional<double> ms_to_first_window(const std::vector<std::string>& argv, double timeout_ms);

}  // namespace vorlan_bench
