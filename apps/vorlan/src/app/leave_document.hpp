#pragma once
// Before another document or a new script is put in place: what belongs to the one shown until
// now ends with it.
#include <vorlan_editor/editor.hpp>

namespace vorlan {

struct App;

// A sprint counts that document's words; the panels that name one of its blocks close; the board
// of every episode showed that serial's episodes; a library voice being added for one of its
// characters is no longer that character's to take.
void leave_document(App& app);

// The editor (the script and its undo history) of that document replaced by `next`, and its
// layout emptied for the next one: a long script's are freed on a worker once the message that
// replaced them is handled (app/left_behind.hpp), a short one's here.
void replace_editor(App& app, vorlan_editor::Editor next);

}  // namespace vorlan
