#pragma once
// The system keyring (the Secret Service over D-Bus, through libsecret, which the first call
// opens): one secret per (service, user) entry. Every call blocks on D-Bus; without a Secret
// Service, or without libsecret, the result says so plainly.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace vorlan::platform::keyring {

struct Entry {
  std::string service;
  std::string user;
};

enum class ErrorKind : unsigned char {
  NoKeyring,  // no session bus, no Secret Service on it, or no libsecret to reach it
  Failed,     // the keyring answered with an error (locked, refused, ...)
};

struct Error {
  ErrorKind kind = ErrorKind::Failed;
  std::string detail;  // the keyring's text
  friend bool operator==(const Error&, const Error&) = default;
};

// The text shown to the writer.
std::string message(const Error& error);

// The entry's secret; none when there is no such entry.
[[nodiscard]] std::expected<std::optional<std::string>, Error> read(const Entry& entry);
[[nodiscard]] std::expected<void, Error> write(const Entry& entry, std::string_view secret);
// Removing an entry that does not exist succeeds.
[[nodiscard]] std::expected<void, Error> remove(const Entry& entry);

}  // namespace vorlan::platform::keyring
