#pragma once
// The top bar's memo key (the bar itself is declared with the canvas).
#include <cstdint>

namespace vorlan {
struct App;
}

namespace vorlan::view {

// A key that changes with everything the bar's shape follows, its width aside.
std::uint64_t top_bar_key(const App& app);

}  // namespace vorlan::view
