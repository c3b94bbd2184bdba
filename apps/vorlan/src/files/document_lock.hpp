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
// The document's own file: absolute, with every symbolic link on the way followed, so that
// every name that reaches one file through links names the same file here.
std::filesystem::path resolved_document(const std::filesystem::path& document);
// The lock file beside a document's own file (".NAME.lock" in its folder, where any account
// that sees the document sees it); none when that folder cannot be written. The lock by the
// file's device and inode in this account's locks folder (document_lock_file), which every hard
// link of the file shares, is held beside it always.
std::optional<std::filesystem::path> beside_lock_file(const std::filesystem::path& document);
// What a lock file beside a document says of its holder: its process, machine and account.
std::optional<Holder> lock_holder(const std::filesystem::path& lock);

// The locks a document would take here: beside it, and by its device and inode in this
// account's locks folder. A lock beside it that another machine's process wrote is respected;
// one that no live process holds (its process is gone) is taken over; one that can be neither
// taken nor removed (another account's, in a folder where only its owner may remove it) counts
// as held elsewhere.
struct Claim {
  bool elsewhere = false;  // another window holds the document: nothing may be written there
  bool ours = false;       // this application holds it already
  FileLock lock;           // beside it, taken when neither (empty where it cannot be made)
  FileLock inode;          // by its device and inode, likewise
};

Claim claim(const App& app, const std::filesystem::path& document);
// A claim not kept: its locks are released, their files removed.
void let_go(Claim& claim);
// Whether another window holds that file as its document (exports never write over it).
bool open_in_another_window(const App& app, const std::filesystem::path& path);
// Makes the claim the open document's locks (releasing the old ones unless the claim is ours).
void keep_claim(App& app, Claim claim);
// After a write that made the document's file anew (a new device and inode): its lock by the
// file is taken again for the new file, and the old one let go.
void hold_file_again(App& app);
// The document the application holds changes to `path` (none: no file); false, with nothing
// changed, when another window holds that file.
bool hold_document(App& app, const std::optional<std::filesystem::path>& path);
// Whether the lock beside the document is another machine's.
bool held_on_another_machine(const std::filesystem::path& document);
// Removes that lock, unless a process of this machine holds it meanwhile: the writer said that
// machine has the document open no more.
void let_go_of_other_machine(const std::filesystem::path& document);
// "“NAME” is open in another Vorlan window, …": the notice when the document opened as a copy.
std::string opened_as_copy(const App& app, const std::filesystem::path& path);
// The reason a save to a document another window holds is refused.
std::string open_elsewhere(const App& app);

}  // namespace vorlan::files
