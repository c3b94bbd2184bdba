#pragma once
// Before another document or a new script is put in place: what belongs to the one shown until
// now ends with it.
namespace vorlan {

struct App;

// A sprint counts that document's words; the panels that name one of its blocks close; the board
// of every episode showed that serial's episodes; a library voice being added for one of its
// characters is no longer that character's to take.
void leave_document(App& app);

}  // namespace vorlan
