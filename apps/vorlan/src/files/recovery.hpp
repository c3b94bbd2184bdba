#pragma once
// Automatic copies and crash recovery: a .vorlan document is copied in place, any other into this
// run's recovery file (with an "origin" side file naming the document's own path); the next run
// offers the newest leftover back.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "files/on_disk.hpp"

namespace vorlan::files {

// The "recovery" folder of the per-user data folder, made when missing; none when it cannot be
// made or written.
std::optional<std::filesystem::path> recovery_dir();
// Where that folder belongs, made or not; none without a data folder.
std::optional<std::filesystem::path> wanted_recovery_dir();
// "session-{start in Unix seconds}-{process id}.vorlan" in the recovery folder.
std::optional<std::filesystem::path> session_recovery_path();
// A recovery file an earlier run left, with what its offer says of it.
struct Leftover {
  std::filesystem::path path;
  std::string name;                  // its document's name; empty when it has none
  std::uint64_t words = 0;           // of the document (a serial: of its open episode)
  std::optional<std::int64_t> made;  // when it was last copied, in Unix seconds
};
// The newest leftover: the newest .vorlan in the folder that opens, other than this run's own,
// those in `passed` (offered in this run already and let go) and those a running instance holds
// (a restored one included, until it goes). Newer ones that cannot be read are renamed aside
// (unreadable_file) on the way, so they never hide an older good copy.
std::optional<Leftover> next_leftover(const std::optional<std::filesystem::path>& own,
                                      const std::vector<std::filesystem::path>& passed);
// The path of next_leftover with nothing passed over.
std::optional<std::filesystem::path> leftover_recovery(
    const std::optional<std::filesystem::path>& own);
// "Vorlan found unsaved changes from your last session. “NAME”, N words, copied 3 min ago."
std::string offer_text(const App& app, const Leftover& leftover);
// Shows the offer of the next leftover, when one waits; whether it did.
bool offer_leftover(App& app);
// After a notice was dismissed: when it offered a leftover, that one is passed over for the rest
// of the run and the next one waiting is offered.
void offer_dismissed(App& app, const std::optional<Toast>& dismissed);
// Deletes a recovery file and its "origin" side file; errors are ignored.
void remove_recovery(const std::filesystem::path& path);
// The side file naming the recovered document's own path.
std::filesystem::path origin_file(const std::filesystem::path& recovery);

// Between an explicit save and a copy into the document's own file under way: the save writes
// holding the lock and counts itself; the copy writes holding it too, and only when no save came
// after what it copies. A copy begun before a save thus never sets the file back to older words.
// The gate also keeps the document's file as this window last saw it, so that neither writes over
// a file another program put there meanwhile.
struct SaveGate {
  std::mutex mutex;
  std::uint64_t saves = 0;
  SeenFile seen;
};
// The application's gate, made when first wanted.
std::shared_ptr<SaveGate> save_gate(App& app);
// Held by an explicit save while it writes: a copy in the middle of writing finishes first, and
// one that has not begun writing drops its words.
std::unique_lock<std::mutex> hold_for_save(App& app);

// Starts the background copy when the script moved on since the last one.
Task autosave(App& app);
// The copy's result: marks the document saved for an in-place copy of the same document.
void autosaved(App& app, const AutosaveResult& result);
// Called by an explicit save just before it writes the document: a recovery file that a crash
// could offer (this run's copy of the document, or a restored file) must never hold less than
// the saved document, so this run's file takes what is about to be saved first, and the restored
// file goes once it has.
struct AheadOfSave {
  bool written = false;  // this run's file holds what is about to be saved
  // The save is to leave this run's file in place afterwards: a copy into it is under way, which
  // would otherwise make it anew with fewer words than the saved document; that copy's result
  // removes the file.
  bool keep_file = false;
};
AheadOfSave copy_ahead_of_save(App& app);
// Writes the open document into this run's recovery file now, with its side files; whether it
// was written.
bool keep_in_recovery(App& app);
// Installs the recovered document as unsaved under its origin path. The file stays until that
// document has been copied or saved again (drop_rescued); this run's own recovery file, which
// held what the writer chose to drop for it, goes at once.
Task restore(App& app, const std::filesystem::path& recovery);
// Deletes the restored recovery file once the restored document is safe elsewhere: when the
// open document is still the restored one, or with `any` whatever is open (the writer closed
// without keeping it).
void drop_rescued(App& app, bool any = false);
// The file an unreadable recovery file is kept aside under: its name and ".unreadable".
std::filesystem::path unreadable_file(const std::filesystem::path& recovery);

}  // namespace vorlan::files
