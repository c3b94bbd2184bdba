// The assistant's key in the system keyring, and its copy in the application state.
#include <cstdlib>

#include <vorlan_core/text.hpp>

#include "ai/ai.hpp"
#include "platform/keyring.hpp"

namespace vorlan::ai {
namespace store {
namespace {

namespace keyring = platform::keyring;

bool is_automation_run() {
  return std::getenv("VORLAN_QA") != nullptr;
}

keyring::Entry key_entry() {
  return {std::string(kKeyService), std::string(kKeyUser)};
}

}  // namespace

std::optional<std::string> load_key() {
  if (is_automation_run()) return std::nullopt;
  const auto secret = keyring::read(key_entry());
  if (!secret || !*secret) return std::nullopt;
  if (vorlan_core::text::trim(**secret).empty()) return std::nullopt;
  return **secret;
}

std::expected<void, std::string> save_key(std::string_view key) {
  if (is_automation_run()) return std::unexpected(std::string("not kept in a QA run"));
  const auto stored = keyring::write(key_entry(), key);
  if (!stored) return std::unexpected(keyring::message(stored.error()));
  return {};
}

void remove_key() {
  if (is_automation_run()) return;
  (void)keyring::remove(key_entry());
}

}  // namespace store

std::optional<std::string> Ai::key() const {
  return stored ? *stored : std::nullopt;
}

std::optional<std::string> Ai::load_key() {
  if (!stored) stored = store::load_key();
  return *stored;
}

std::ostream& operator<<(std::ostream& out, const Models& models) {
  static constexpr const char* kNames[] = {"NotYet", "Loading", "Loaded", "Failed"};
  out << kNames[models.index()];
  if (const auto* loaded = std::get_if<Loaded>(&models)) {
    out << "(";
    for (std::size_t i = 0; i < loaded->models.size(); ++i)
      out << (i ? ", " : "") << loaded->models[i].name;
    out << ")";
  }
  if (const auto* failed = std::get_if<Failed>(&models)) out << "(" << failed->error << ")";
  return out;
}

std::ostream& operator<<(std::ostream& out, const Pending& pending) {
  return out << "task " << int(pending.task) << " on paragraph " << pending.block << " bytes "
             << pending.start << ".." << pending.end;
}

std::ostream& operator<<(std::ostream& out, const Ai& ai) {
  out << "key: " << (!ai.stored ? "not read" : *ai.stored ? "a key" : "none");
  out << ", typed: " << ai.key_draft.size() << " bytes, models: " << ai.models;
  if (ai.pending) out << ", pending: " << *ai.pending;
  return out;
}

}  // namespace vorlan::ai
