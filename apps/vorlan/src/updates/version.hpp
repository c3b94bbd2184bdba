#pragma once
// The application's version, as shown to the writer and compared by the updater.
#include <string_view>

namespace vorlan {
std::string_view version();
}  // namespace vorlan
