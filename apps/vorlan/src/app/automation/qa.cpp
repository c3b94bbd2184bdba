/*
 * Turns the automation mode on from the environment, making the screenshot folder if needed.
 */
#include "app/automation/qa.hpp"

#include <cstdlib>
#include <system_error>

namespace vorlan::qa {

std::optional<Qa> Qa::from_env() {
  const char* folder = std::getenv("VORLAN_QA");
  // An empty value counts as unset.
  if (!folder || !*folder) return std::nullopt;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder, error)) return std::nullopt;
  Qa qa;
  qa.dir = folder;
  return qa;
}

}  // namespace vorlan::qa
