#include "files/released_layouts.hpp"

#include <vorlan_layout/released.hpp>

#include <algorithm>

#include "app/app.hpp"

namespace vorlan::files {

namespace typeset = vorlan_layout::typeset;

bool frees_released(const App& app) {
  return app.typesetter && typeset::released_waiting(*app.typesetter) > 0;
}

std::size_t free_released_share(App& app) {
  if (!app.typesetter) return 0;
  // The clock is read between small shares: a layout that still holds Pango's lines takes longer.
  constexpr std::size_t kBetweenLooks = 128;
  const auto until = std::chrono::steady_clock::now() + kFreeingSlice;
  std::size_t freed = 0;
  while (freed < kFreedPerTick) {
    const std::size_t now =
        typeset::free_released(*app.typesetter, std::min(kBetweenLooks, kFreedPerTick - freed));
    freed += now;
    if (now == 0 || std::chrono::steady_clock::now() >= until) break;
  }
  return freed;
}

}  // namespace vorlan::files
