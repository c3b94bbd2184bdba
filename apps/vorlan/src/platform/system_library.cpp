#include "platform/system_library.hpp"

#include <dlfcn.h>

namespace vorlan::platform {

std::expected<SystemLibrary, std::string> open_library(const char* soname) {
  // Bound in full now, so that a missing symbol shows here and not at a later call; its own
  // symbols kept out of the global scope, where nothing else looks for them.
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    return std::unexpected(std::string(soname) + " could not be loaded" +
                           (why ? std::string(": ") + why : std::string()));
  }
  return SystemLibrary{handle};
}

void* find_symbol(const SystemLibrary& library, const char* name) {
  return library.handle ? ::dlsym(library.handle, name) : nullptr;
}

}  // namespace vorlan::platform
