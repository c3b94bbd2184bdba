#pragma once
// A web service's API key in the system keyring, one entry per (service, user). An automation
// run (VORLAN_QA set) never touches the keyring: nothing loads, saving fails, removing does
// nothing. Blocking; interface thread.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace vorlan::service_key {

// The stored key; none when there is none, it is blank or the keyring is unavailable.
std::optional<std::string> load(std::string_view service, std::string_view user);
// The error is `kNoKeyring` when the computer has no keyring at all, `kRefused` when the keyring
// would not keep it (locked, say), both worded by the caller in the interface's language; in an
// automation run it is the text to show.
inline constexpr std::string_view kNoKeyring = "no keyring";
inline constexpr std::string_view kRefused = "refused";
// Whether a save's error leaves the key to be kept in memory for the run: the keyring is missing
// or would not take it. An automation run keeps nothing.
bool kept_for_run(std::string_view error);
[[nodiscard]] std::expected<void, std::string> save(std::string_view service, std::string_view user,
                                                    std::string_view key);
// Failures are silent.
void remove(std::string_view service, std::string_view user);

}  // namespace vorlan::service_key
