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
// The error is the text to show, or `kNoKeyring` when the computer has no keyring at all, which
// the caller words in the interface's language.
inline constexpr std::string_view kNoKeyring = "no keyring";
[[nodiscard]] std::expected<void, std::string> save(std::string_view service, std::string_view user,
                                                    std::string_view key);
// Failures are silent.
void remove(std::string_view service, std::string_view user);

}  // namespace vorlan::service_key
