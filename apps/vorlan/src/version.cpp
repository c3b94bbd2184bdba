// The application's version text.
#include "version.hpp"

namespace vorlan {
std::string_view version() { return "0.1.0"; }
}  // namespace vorlan
