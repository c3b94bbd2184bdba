#pragma once
// One writer per document: the open document's file is locked while it is open here, and an
// instance that finds it locked by another window, of any account, data folder or machine that
// shares the file, works on a copy instead of writing over it.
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
// The note beside a document's own file (".NAME.lock" in its folder, where any account that sees
// the document sees it) of who holds it: only beside a .vorlan document, and none when that
// folder cannot be written. The lock on the file itself (FileHold), which every name of the file
// shares, is what holds it on this machine.
std::optional<std::filesystem::path> beside_lock_file(const std::filesystem::path& document);
// What a lock file beside a document says of its holder: its process, machine and account.
std::optional<Holder> lock_holder(const std::filesystem::path& lock);

// The locks a document would take here: on the file itself, and the note beside it. A note
// that another machine's window wrote is respected; on this machine only a live window's lock on
// the file holds it (a note left by a window gone is taken over, or, where it can be neither
// taken nor removed, left as it is).
struct Claim {
  bool elsewhere = false;  // another window holds the document: nothing may be written there
  bool ours = false;       // this application holds it already
  FileLock lock;           // the note beside it, taken when neither (where it can be made)
  FileHold inode;          // on the file itself, likewise (once there is a file)
};

Claim claim(const App& app, const std::filesystem::path& document);
// A claim not kept: its locks are released, their files removed.
void let_go(Claim& claim);
// Whether another window holds that file as its document (exports never write over it).
bool open_in_another_window(const App& app, const std::filesystem::path& path);
// Makes the claim the open document's locks (releasing the old ones unless the claim is ours).
void keep_claim(App& app, Claim claim);
// Lets go of the open document's locks.
void release_document(App& app);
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
