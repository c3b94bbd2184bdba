#pragma once
// A system library opened the first time a feature needs it, not as the program starts: a start
// that plays no sound, decodes no MP3, reaches no keyring and checks no digest has the loader bind
// none of their symbols. Each platform layer that uses one is the only place that opens it.
#include <expected>
#include <string>

namespace vorlan::platform {

struct SystemLibrary {
  void* handle = nullptr;  // never closed: what was taken from it stays valid for the process
};

// The library of this file name (its soname, as "libasound.so.2"), or the loader's text saying
// why it could not be opened.
[[nodiscard]] std::expected<SystemLibrary, std::string> open_library(const char* soname);

// The address the library gives a name; null when it has none.
void* find_symbol(const SystemLibrary& library, const char* name);

// `function` set to the library's function of that name; false when it has none.
template <class Function>
bool take(const SystemLibrary& library, Function*& function, const char* name) {
  function = reinterpret_cast<Function*>(find_symbol(library, name));
  return function != nullptr;
}

}  // namespace vorlan::platform
