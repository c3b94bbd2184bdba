#pragma once
// The Urdu face that cards and miniature pages are set in.
#include <vorlan_core/lang.hpp>

namespace vorlan {
struct App;
}

namespace vorlan::view {

// Whether the Nastaliq face is in effect for a script set in `face`: when it was chosen, and when
// Gulzar is not among the fonts, as the page view falls back to the bundled Nastaliq face then.
bool nastaliq_in_effect(const App& app, vorlan_core::lang::UrduFace face);

}  // namespace vorlan::view
