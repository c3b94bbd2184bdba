/*
 * Keeps, finds and forgets a service's key through the keyring layer, with one entry built from
 * the service and user names. Loading, saving and removing each check for an automation run first
 * and return before the keyring is reached. A failed write is folded into one of two fixed texts,
 * which kept_for_run later recognises by comparing them.
 */
#include "platform/service_key.hpp"

#include <cstdlib>

#include <vorlan_core/text.hpp>

#include "platform/keyring.hpp"

namespace vorlan::service_key {
namespace {

namespace keyring = platform::keyring;

bool is_automation_run() {
  return std::getenv("VORLAN_QA") != nullptr;
}

keyring::Entry entry(std::string_view service, std::string_view user) {
  return {std::string(service), std::string(user)};
}

}  // namespace

std::optional<std::string> load(std::string_view service, std::string_view user) {
  if (is_automation_run()) return std::nullopt;
  const auto secret = keyring::read(entry(service, user));
  if (!secret || !*secret) return std::nullopt;
  // A secret of spaces alone counts as none, but any other is returned as stored, its surrounding
  // spaces included.
  if (vorlan_core::text::trim(**secret).empty()) return std::nullopt;
  return **secret;
}

std::expected<void, std::string> save(std::string_view service, std::string_view user,
                                      std::string_view key) {
  if (is_automation_run()) return std::unexpected(std::string("not kept in a QA run"));
  const auto stored = keyring::write(entry(service, user), key);
  if (!stored && stored.error().kind == keyring::ErrorKind::NoKeyring)
    return std::unexpected(std::string(kNoKeyring));
  if (!stored) return std::unexpected(std::string(kRefused));
  return {};
}

bool kept_for_run(std::string_view error) {
  return error == kNoKeyring || error == kRefused;
}

void remove(std::string_view service, std::string_view user) {
  if (is_automation_run()) return;
  (void)keyring::remove(entry(service, user));
}

}  // namespace vorlan::service_key
