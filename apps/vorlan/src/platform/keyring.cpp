/*
 * Stores, finds and removes secrets through libsecret, which is opened at run time rather than
 * linked. Each operation first takes the shared function table from secret(), then passes the
 * schema and the same "service" and "username" attributes, so what write() stores is what read()
 * and remove() find. Failure is judged by the GError the call fills in, which error_of() sorts
 * into a kind and frees.
 */
#include "platform/keyring.hpp"

#include <libsecret/secret.h>

#include <memory>

#include "platform/system_library.hpp"

namespace vorlan::platform::keyring {
namespace {

// Entries are found by their attributes alone, whichever program stored them.
const SecretSchema* schema() {
  // The attribute names here have to agree with the ones passed in the calls below, because
  // libsecret checks the arguments against the schema. The null name ends the list.
  static const SecretSchema kSchema = {"app.vorlan.Secret",
                                       SECRET_SCHEMA_DONT_MATCH_NAME,
                                       {
                                           {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       },
                                       0,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};
  return &kSchema;
}

// The libsecret functions this layer calls.
struct Secret {
  // decltype takes each signature from the header, so the variadic calls stay type-checked up to
  // the attribute list although the address is found at run time.
  decltype(&::secret_password_lookup_sync) lookup = nullptr;
  decltype(&::secret_password_store_sync) store = nullptr;
  decltype(&::secret_password_clear_sync) clear = nullptr;
  decltype(&::secret_password_free) free = nullptr;
};

// All four functions or an error: the chain stops at the first missing symbol, so a half-filled
// table never reaches a caller.
std::expected<Secret, std::string> load() {
  auto library = open_library("libsecret-1.so.0");
  if (!library) return std::unexpected(library.error());
  Secret f;
  if (!(take(*library, f.lookup, "secret_password_lookup_sync") &&
        take(*library, f.store, "secret_password_store_sync") &&
        take(*library, f.clear, "secret_password_clear_sync") &&
        take(*library, f.free, "secret_password_free")))
    return std::unexpected(std::string("libsecret-1.so.0 lacks the password functions"));
  return f;
}

// Opened once for the process, by the first call, and never changed after. Without it there is
// no keyring to reach.
std::expected<const Secret*, Error> secret() {
  // The failure is kept as well as the success, so a libsecret installed while the program runs is
  // noticed only after a restart.
  static const std::expected<Secret, std::string> loaded = load();
  if (!loaded) return std::unexpected(Error{ErrorKind::NoKeyring, loaded.error()});
  return &*loaded;
}

struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};

// A D-Bus or connection failure means there is no keyring to talk to, and so does a bus that
// could not be started (no dbus-launch to start one with).
Error error_of(GError* raw) {
  // Takes ownership of the GError; its text is copied into the result before the error is freed on
  // return.
  const std::unique_ptr<GError, ErrorFree> error(raw);
  const bool absent = error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR ||
                      error->domain == G_SPAWN_ERROR;
  return Error{absent ? ErrorKind::NoKeyring : ErrorKind::Failed, error->message};
}

}  // namespace

std::string message(const Error& error) {
  if (error.kind == ErrorKind::NoKeyring) {
    return "No system keyring is running, so the key can't be kept.";
  }
  return error.detail;
}

std::expected<std::optional<std::string>, Error> read(const Entry& entry) {
  const auto library = secret();
  if (!library) return std::unexpected(library.error());
  GError* error = nullptr;
  gchar* found = (*library)->lookup(schema(), nullptr, &error, "service", entry.service.c_str(),
                                    "username", entry.user.c_str(), nullptr);
  // A null result means either "no such entry" or "failed", so the error has to be looked at
  // first.
  if (error) return std::unexpected(error_of(error));
  if (!found) return std::optional<std::string>();
  // Copied before the buffer goes back to libsecret, whose own free function must release it.
  std::string text(found);
  (*library)->free(found);
  return std::optional<std::string>(std::move(text));
}

std::expected<void, Error> write(const Entry& entry, std::string_view secret_text) {
  const auto library = secret();
  if (!library) return std::unexpected(library.error());
  GError* error = nullptr;
  // The label is only for people browsing the keyring; lookups go by the attributes.
  const std::string label = entry.service + " " + entry.user;
  // A string_view need not end in a NUL, which the C call relies on.
  const std::string text(secret_text);
  (*library)->store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), text.c_str(), nullptr,
                    &error, "service", entry.service.c_str(), "username", entry.user.c_str(),
                    nullptr);
  if (error) return std::unexpected(error_of(error));
  return {};
}

std::expected<void, Error> remove(const Entry& entry) {
  const auto library = secret();
  if (!library) return std::unexpected(library.error());
  GError* error = nullptr;
  (*library)->clear(schema(), nullptr, &error, "service", entry.service.c_str(), "username",
                    entry.user.c_str(), nullptr);
  // The call's own result is ignored: false without an error just means that nothing matched.
  if (error) return std::unexpected(error_of(error));
  return {};
}

}  // namespace vorlan::platform::keyring
