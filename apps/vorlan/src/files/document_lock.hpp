#pragma once
// One writer per document: the open document's file is locked while it is open here, and an
// instance that finds it locked by another window, of any account or machine that shares the
// folder, works on a copy instead of writing over it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/app.hpp"

namespace vorlan::files {

// Who holds a document, as its lock beside it says.
struct Holder {
  std::int64_t pid = 0;
  std::string host;
  std::string user;
};
// The lock file beside a document (".NAME.lock" in its folder, where any account that sees the
// document sees it); none when that folder cannot be written, and the lock then lives in this
// account's locks folder instead (document_lock_file).
std::optional<std::filesystem::path> beside_lock_file(const std::filesystem::path& document);
// What a lock file beside a document says of its holder: its process, machine and account.
std::optional<Holder> lock_holder(const std::filesystem::path& lock);

// The lock a document would take here: beside it, or in this account's locks folder. A lock
// beside it that another machine's process wrote is respected; one that no live process holds
// (its process is gone) is taken over.
struct Claim {
  bool elsewhere = false;  // another window holds the document: nothing may be written there
  bool ours = false;       // this application holds it already
  FileLock lock;           // taken when neither (empty where locks cannot be made)
};

Claim claim(const App& app, const std::filesystem::path& document);
// Whether another window holds that file as its document (exports never write over it).
bool open_in_another_window(const App& app, const std::filesystem::path& path);
// Makes the claim the open document's lock (releasing the old one unless the claim is ours).
void keep_claim(App& app, Claim claim);
// The document the application holds changes to `path` (none: no file); false, with nothing
// changed, when another window holds that file.
bool hold_document(App& app, const std::optional<std::filesystem::path>& path);
// "“NAME” is open in another Vorlan window, …": the notice when the document opened as a copy.
std::string opened_as_copy(const App& app, const std::filesystem::path& path);
// The reason a save to a document another window holds is refused.
std::string open_elsewhere(const App& app);

}  // namespace vorlan::files
