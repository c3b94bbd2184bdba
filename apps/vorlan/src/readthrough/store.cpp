/*
 * Keeps spoken lines as MP3 files in the user's cache folder and passes the speech key to the
 * keyring helpers. A line's file name is a hash of its model, voice, language and text, so a
 * change to any of them leads to a different file and no entry needs to be marked stale. The cache
 * is best effort: with no folder, no hash or a failed read or write, callers get nothing back and
 * no error. New files are written under a temporary name and then renamed into place.
 */
#include "readthrough/store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/folders.hpp"
#include "platform/keyring.hpp"
#include "platform/service_key.hpp"
#include "platform/sha256.hpp"
#include "updates/updates.hpp"

namespace vorlan::readthrough::store {
namespace {

namespace fs = std::filesystem;

// `write` may take only part of the bytes or be interrupted by a signal, so the loop goes on with
// what is left.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string cache_key(std::string_view model, std::string_view voice, bool urdu,
                      std::string_view text) {
  std::string message;
  // The zero byte after each part keeps the borders apart: without it model "ab" with voice "c"
  // and model "a" with voice "bc" would hash alike. Changing the parts or their order makes every
  // file already cached unreachable.
  for (const std::string_view part : {model, voice, std::string_view(urdu ? "ur" : "en"), text}) {
    message += part;
    message += '\0';
  }
  // Without libcrypto there is no key, and nothing is cached.
  const auto digest = platform::sha256::of(message);
  if (!digest) return {};
  return updates::lower_hex({reinterpret_cast<const char*>(digest->data()), digest->size()});
}

fs::path Cache::path(std::string_view model, std::string_view voice, bool urdu,
                     std::string_view text) const {
  return folder / (cache_key(model, voice, urdu, text) + ".mp3");
}

namespace {

// The line's file in the folder; none when the line has no key.
std::optional<fs::path> keyed_path(const fs::path& folder, std::string_view model,
                                   std::string_view voice, bool urdu, std::string_view text) {
  std::string key = cache_key(model, voice, urdu, text);
  if (key.empty()) return std::nullopt;
  return folder / (std::move(key) + ".mp3");
}

}  // namespace

std::optional<std::string> Cache::read(std::string_view model, std::string_view voice, bool urdu,
                                       std::string_view text) const {
  const auto file = keyed_path(folder, model, voice, urdu, text);
  if (!file) return std::nullopt;
  // Opened at the end, so that `tellg` gives the size; the read then starts over from 0.
  std::ifstream in(*file, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size)) return std::nullopt;
  return bytes;
}

void Cache::forget(std::string_view model, std::string_view voice, bool urdu,
                   std::string_view text) const {
  const auto file = keyed_path(folder, model, voice, urdu, text);
  if (!file) return;
  std::error_code error;
  // The error code keeps a failed removal from throwing; the result is ignored.
  fs::remove(*file, error);
}

void Cache::keep(std::string_view model, std::string_view voice, bool urdu, std::string_view text,
                 std::string_view bytes) const {
  const auto file = keyed_path(folder, model, voice, urdu, text);
  if (!file) return;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return;
  const fs::path& target = *file;
  // A name of this writer's own ("<key>.XXXXXX.part"): two fetch threads writing the same line
  // at once never share a file.
  std::string temp = target.string();
  // Swaps the 4 characters of ".mp3" for the pattern. `mkstemps` fills in the X's and needs the
  // suffix length, 5 for ".part".
  temp.replace(temp.size() - 4, 4, ".XXXXXX.part");
  const int fd = ::mkstemps(temp.data(), 5);
  if (fd < 0) return;
  const bool written = write_all(fd, bytes);
  // Closed even after a failed write, so the descriptor does not leak. A failed close also counts,
  // since it can report a late write error.
  const bool closed = ::close(fd) == 0;
  // The temporary file is in the target's own folder, so the rename replaces the target in one
  // step and a reader finds either the old file or the complete new one. On failure the temporary
  // file is removed.
  if (!written || !closed || std::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
  }
}

std::optional<Cache> user_cache() {
  const auto base = platform::folders::cache();
  if (!base) return std::nullopt;
  return Cache{*base / "read-through"};
}

// Gives the place where the line's file would be, whether or not it exists.
std::optional<fs::path> cache_path(std::string_view model, std::string_view voice, bool urdu,
                                   std::string_view text) {
  const auto cache = user_cache();
  if (!cache) return std::nullopt;
  return keyed_path(cache->folder, model, voice, urdu, text);
}

std::optional<std::string> cached(std::string_view model, std::string_view voice, bool urdu,
                                  std::string_view text) {
  const auto cache = user_cache();
  if (!cache) return std::nullopt;
  return cache->read(model, voice, urdu, text);
}

void keep(std::string_view model, std::string_view voice, bool urdu, std::string_view text,
          std::string_view bytes) {
  if (const auto cache = user_cache()) cache->keep(model, voice, urdu, text, bytes);
}

std::optional<std::string> load_key() {
  return service_key::load(kKeyService, kKeyUser);
}

// Uses the same service and user names as `load_key` and `remove_key`; all three must agree or
// they would reach different entries.
std::expected<void, std::string> save_key(std::string_view key) {
  return service_key::save(kKeyService, kKeyUser, key);
}

void remove_key() {
  service_key::remove(kKeyService, kKeyUser);
}

}  // namespace vorlan::readthrough::store
