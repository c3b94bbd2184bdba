/*
 * Turns the automation mode on from the environment, at step zero.
 */
#include "qa.hpp"

#include <cstdlib>

namespace vorlan::qa {

std::optional<Qa> Qa::from_env() {
  const char* folder = std::getenv("VORLAN_QA");
  if (!folder || !*folder) return std::nullopt;
  return Qa{folder, 0};
}

}  // namespace vorlan::qa
