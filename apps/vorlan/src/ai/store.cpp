// The assistant's key in the system keyring, and its copy in the application state.
#include "ai/ai.hpp"
#include "platform/service_key.hpp"

namespace vorlan::ai {
namespace store {

std::optional<std::string> load_key() {
  return service_key::load(kKeyService, kKeyUser);
}

std::expected<void, std::string> save_key(std::string_view key) {
  return service_key::save(kKeyService, kKeyUser, key);
}

void remove_key() {
  service_key::remove(kKeyService, kKeyUser);
}

}  // namespace store

// The value is nested: the outer optional of `stored` is empty until the keyring has been read,
// the inner one when that read gave no key. Both cases come back as nullopt, and no read is
// started here.
std::optional<std::string> Ai::key() const {
  return stored ? *stored : std::nullopt;
}

std::optional<std::string> Ai::load_key() {
  // A read that gave no key is kept too, as a filled outer optional around an empty one, so later
  // calls don't go back to the keyring.
  if (!stored) stored = store::load_key();
  return *stored;
}

std::ostream& operator<<(std::ostream& out, const Models& models) {
  // Looked up by the variant's index, so the names must stay in the order of its alternatives.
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
  // Only the key's presence and the draft's length are written, so neither text reaches the
  // output.
  out << "key: " << (!ai.stored ? "not read" : *ai.stored ? "a key" : "none");
  out << ", typed: " << ai.key_draft.size() << " bytes, models: " << ai.models;
  if (ai.pending) out << ", pending: " << *ai.pending;
  return out;
}

}  // namespace vorlan::ai
