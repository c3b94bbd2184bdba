#pragma once
// The open document's file as this window last read or wrote it: before anything is written over
// that file in place, the file there must still be that one. Another program that copied or
// renamed another file over it (a sync client, a copy from a backup) is never written over
// unasked: the window's words go to this run's recovery file and the writer chooses.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "app/app.hpp"

namespace vorlan::files {

// What tells one state of a file from another: its device and inode (a file renamed over it is
// another), its size and modification time (one copied over it), and for a document the store's
// own count of the changes it committed.
struct DiskMark {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::optional<std::uint32_t> changes;  // of a .vorlan file: its header's change counter
  friend bool operator==(const DiskMark&, const DiskMark&) = default;
};

// The file as it is now (links followed); none when there is no plain file there.
std::optional<DiskMark> mark_of(const std::filesystem::path& file);
// Whether writing over `file` may go ahead for a window that last saw it as `seen`: the file is
// that one still, or there is no file there at all (nothing of anyone's to lose). A window that
// never saw the file (none) may write it.
bool still_as_seen(const std::optional<DiskMark>& seen, const std::filesystem::path& file);

// The open document's file as this window last saw it; shared, under its lock, with a copy into
// that file under way on a worker.
struct SeenFile {
  std::filesystem::path file;
  std::optional<DiskMark> mark;
};

// The file of the open document is seen anew (after it was read, or written by this window):
// what is there now is this window's.
void see_own_file(App& app);
// The same, for a file this window just wrote (from the worker that wrote it, under the lock).
void see_written(SeenFile& seen, const std::filesystem::path& file);
// Whether, under the held lock, `target` may be written over by a window that saw `seen`: it is
// not the file seen, or that file is still as seen.
bool as_seen(const SeenFile& seen, const std::filesystem::path& target);
// Whether `target` may be written over as the open document's own file now; takes the lock.
bool own_file_as_seen(App& app, const std::filesystem::path& target);
// Around another write into the open document's own file (a version kept in it): whether it may
// go ahead, the writer told when not; and, once written, the file seen as it is now.
bool before_own_write(App& app, const std::filesystem::path& target);
void after_own_write(App& app, const std::filesystem::path& target);

// Another program changed the document's file: nothing more is written over it, the copies go
// to this run's recovery file, and the writer is told, with the three ways on; after
// `said_first` (what was done meanwhile, an export), when given.
void tell_changed_on_disk(App& app, std::string_view said_first = {});
// The writer's choices: write this window's words over the file all the same; or open the file
// as it is now, this window's words kept aside and offered back.
bool replace_on_disk(App& app);
Task open_on_disk(App& app);

}  // namespace vorlan::files
