#pragma once
// A long script read and laid out on a thread of its own: a Fountain or Final Draft file of some
// megabytes takes seconds to parse and typeset, so the window keeps answering meanwhile, with a
// progress bar over the pages, and the script comes in whole once its layout is made. The
// document open until then stays open; should the writer change it meanwhile, the change wins
// and the import is dropped with a notice, so no word typed is lost.
//
// The thread first lays out the script's opening stretch alone and hands over its settled pages
// (ImportPreview). The first tick that finds them shows them in the page view in place of the
// open script's, read-only: what would edit the open script or move its caret does nothing,
// while the pages can be scrolled, until the script comes in whole (or the import is dropped,
// when the open script's pages come back as they were). The whole layout then hands over the
// pages it settles as they grow, and a tick that finds more pages shows them where the view
// stands.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include <vorlan_core/script.hpp>

#include "app/app.hpp"
#include "files/import_job.hpp"

namespace vorlan::files {

// Settings a script read from a file of another format takes from the script open before it:
// the file says nothing of them, though a script of the drama form keeps its form; the language
// is guessed from the text.
void take_open_settings(vorlan_core::script::Script& script,
                        const vorlan_core::script::ScriptSettings& open,
                        const std::optional<std::filesystem::path>& from);

// Whether opening the path goes through an import of its own.
bool imports_elsewhere(const std::filesystem::path& path, std::uintmax_t from_bytes);
// Begins the import of `path` (absolute; `given` as asked for), dropping one under way.
Task begin_import(App& app, const std::filesystem::path& path, const std::filesystem::path& given);
// The thread's work: reads, parses and lays out the script with a typesetter of its own.
void run_import(ImportJob& job);
// A tick while an import is under way: its progress is shown.
Task import_progress(App& app);
// The thread's answer: the script is installed with its layout when the job is the one under way
// for the document still open and that document is unchanged; else it is dropped.
Task import_done(App& app, std::shared_ptr<ImportJob> job);
// The layout made elsewhere taken in by the script just installed (its editor holding the blocks
// the layout was made of): the pages, their band lists and scene tops, laid out again only where
// the settings changed meanwhile.
void take_laid_out(App& app, Imported& made);
// Whether an import is under way for the open document.
bool importing(const App& app);
// The preview shown in the page view, when the import under way has one in view.
const ImportPreview* preview_of(const App& app);
// While a preview is shown: the task for a message that must not reach the open script (nothing,
// or a scroll of the pages for the page keys); none for a message that goes on as usual.
std::optional<Task> while_previewing(App& app, const Message& message);
// Drops any import under way, bringing the open script's pages back should its preview show.
Task drop_import(App& app);

}  // namespace vorlan::files
