// The application's version text.
#include "updates/version.hpp"

namespace vorlan {
std::string_view version() {
  return "0.14.1";
}
}  // namespace vorlan
