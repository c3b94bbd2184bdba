#include "files/document_lock.hpp"

#include <vorlan_core/utf8.hpp>

#include "files/recovery_lock.hpp"
#include "interface/strings/view_strings.hpp"

namespace vorlan::files {

Claim claim(const App& app, const std::filesystem::path& document) {
  Claim out;
  const auto file = document_lock_file(app.recovery_path, document);
  if (!file) return out;  // no folder for locks: nothing to hold
  if (app.document_lock.held() && app.document_lock.file() == *file) {
    out.ours = true;
    return out;
  }
  out.lock = FileLock::take(*file);
  if (!out.lock.held()) out.elsewhere = held_elsewhere(*file);
  return out;
}

bool open_in_another_window(const App& app, const std::filesystem::path& path) {
  const auto file = document_lock_file(app.recovery_path, path);
  if (!file) return false;
  if (app.document_lock.held() && app.document_lock.file() == *file) return false;
  return held_elsewhere(*file);
}

void keep_claim(App& app, Claim claim) {
  if (claim.ours) return;
  app.document_lock.release();
  app.document_lock = std::move(claim.lock);
}

bool hold_document(App& app, const std::optional<std::filesystem::path>& path) {
  if (!path) {
    app.document_lock.release();
    return true;
  }
  Claim c = claim(app, *path);
  if (c.elsewhere) return false;
  keep_claim(app, std::move(c));
  return true;
}

std::string opened_as_copy(const App& app, const std::filesystem::path& path) {
  const std::string name = vorlan_core::utf8::lossy(path.filename().string());
  return i18n::fill(i18n::view_strings_for(app.is_urdu()).files.open_as_copy, "{name}", name);
}

std::string open_elsewhere(const App& app) {
  return std::string(i18n::view_strings_for(app.is_urdu()).files.open_elsewhere);
}

}  // namespace vorlan::files
