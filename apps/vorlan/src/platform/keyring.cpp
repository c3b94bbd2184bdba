#include "platform/keyring.hpp"

#include <libsecret/secret.h>

#include <memory>

namespace vorlan::platform::keyring {
namespace {

// Entries are found by their attributes alone, whichever program stored them.
const SecretSchema* schema() {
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

struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};

// A D-Bus or connection failure means there is no keyring to talk to, and so does a bus that
// could not be started (no dbus-launch to start one with).
Error error_of(GError* raw) {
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
  GError* error = nullptr;
  gchar* secret =
      secret_password_lookup_sync(schema(), nullptr, &error, "service", entry.service.c_str(),
                                  "username", entry.user.c_str(), nullptr);
  if (error) return std::unexpected(error_of(error));
  if (!secret) return std::optional<std::string>();
  std::string text(secret);
  secret_password_free(secret);
  return std::optional<std::string>(std::move(text));
}

std::expected<void, Error> write(const Entry& entry, std::string_view secret) {
  GError* error = nullptr;
  const std::string label = entry.service + " " + entry.user;
  const std::string text(secret);
  secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), text.c_str(),
                             nullptr, &error, "service", entry.service.c_str(), "username",
                             entry.user.c_str(), nullptr);
  if (error) return std::unexpected(error_of(error));
  return {};
}

std::expected<void, Error> remove(const Entry& entry) {
  GError* error = nullptr;
  secret_password_clear_sync(schema(), nullptr, &error, "service", entry.service.c_str(),
                             "username", entry.user.c_str(), nullptr);
  if (error) return std::unexpected(error_of(error));
  return {};
}

}  // namespace vorlan::platform::keyring
