#pragma once
// What the read-through keeps beyond a run: speech audio cached on disk, one MP3 per distinct
// (model, voice, language, text), and the speech key in the system keyring and nowhere else.
// Blocking and stateless; the cache is used from the fetch threads, the key from the interface
// thread.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorlan::readthrough::store {

inline constexpr std::string_view kKeyService = "Vorlan";
inline constexpr std::string_view kKeyUser = "ElevenLabs API key";

// The SHA-256, in lower-case hex, of model, voice, "ur" or "en" and text, each followed by a
// zero byte; empty when no digest can be made (libcrypto missing), and then nothing is cached.
std::string cache_key(std::string_view model, std::string_view voice, bool urdu,
                      std::string_view text);

// One cache folder. Files are written under a name of their own and renamed into place, so a
// file ending ".mp3" is always whole, even with several writers of the same line at once.
struct Cache {
  std::filesystem::path folder;

  std::filesystem::path path(std::string_view model, std::string_view voice, bool urdu,
                             std::string_view text) const;
  // The cached bytes; none when missing or unreadable.
  std::optional<std::string> read(std::string_view model, std::string_view voice, bool urdu,
                                  std::string_view text) const;
  // Stores the bytes; a failure only leaves the line uncached.
  void keep(std::string_view model, std::string_view voice, bool urdu, std::string_view text,
            std::string_view bytes) const;
  // Lets the line's bytes go; a failure leaves them.
  void forget(std::string_view model, std::string_view voice, bool urdu,
              std::string_view text) const;
};

// "read-through" in the application's per-user cache folder; none without one.
std::optional<Cache> user_cache();

// The same operations on the user's cache; without a cache folder nothing is cached.
std::optional<std::filesystem::path> cache_path(std::string_view model, std::string_view voice,
                                                bool urdu, std::string_view text);
std::optional<std::string> cached(std::string_view model, std::string_view voice, bool urdu,
                                  std::string_view text);
void keep(std::string_view model, std::string_view voice, bool urdu, std::string_view text,
          std::string_view bytes);

// The stored key; none when there is none, it is blank, the keyring is unavailable or this is
// an automation run (VORLAN_QA set), which never touches the keyring.
std::optional<std::string> load_key();
// Stores the key; the error is the text to show.
[[nodiscard]] std::expected<void, std::string> save_key(std::string_view key);
// Forgets the key; failures are silent.
void remove_key();

}  // namespace vorlan::readthrough::store
