/*
 * Decides whether the running image could be replaced, with the cheap checks first and a real file
 * creation last, since permission bits alone do not prove that a folder accepts writes.
 */
#include "updates.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace vorlan::updates {

std::optional<Target> Target::here() {
  const char* image = std::getenv("APPIMAGE");
  if (!image || !*image) return std::nullopt;
  const std::filesystem::path path(image);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  const auto probe = path.parent_path() / (".vorlan-update-" + std::to_string(::getpid()));
  // O_EXCL makes the call fail if the name already exists, so the removal below deletes only a
  // file created here.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  std::filesystem::remove(probe, error);
  return Target{path};
}

}  // namespace vorlan::updates
