/*
 * Holds a pending action back until the unsaved changes of the open document are settled.
 * guard_unsaved compares the editor's revision with the saved one and either hands the action to
 * proceed or asks the question. The answer returns as a message bound to the document count, and
 * on_unsaved then drops the action, carries it out or saves first. While an automatic copy runs,
 * the action can wait in app.unsaved_after_copy until on_autosaved takes it up again.
 */
#include "editing/guard.hpp"

#include <type_traits>
#include <utility>

#include "app/document_bound.hpp"
#include "app/leave_document.hpp"
#include "files/document_lock.hpp"
#include "files/files.hpp"
#include "files/recovery.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "updates/updater.hpp"

namespace vorlan::editing {
namespace {

Task pages_to_top(App& app) {
  app.scroll_y = 0;
  app.render_visible();
  return Task::scroll_to("pages", std::nullopt, 0.0f);
}

// The run ends: its recovery file, side file and lock go, and so does a restored file whose
// document the writer chose not to keep.
void remove_recovery(App& app) {
  if (app.recovery_path) files::remove_recovery(*app.recovery_path);
  app.recovery_lock.release();
  files::drop_rescued(app, true);
  files::release_document(app);
}

// One overload for each alternative of Pending::action: std::visit in proceed does not compile if
// an alternative has none.
struct Proceed {
  App& app;
  Task operator()(const Pending::New&) const {
    app.title_edit.reset();
    app.title_options_open = false;
    // Built before replace_editor runs, because the settings that carry over are read from the
    // editor about to be replaced.
    vorlan_core::script::Script blank;
    blank.settings = app.editor.script.settings;
    replace_editor(app, vorlan_editor::Editor(std::move(blank)));
    app.fresh_script();
    return pages_to_top(app);
  }
  Task operator()(const Pending::OpenDialog&) const {
    toolkit::FileDialog dialog{
        toolkit::FileDialog::Kind::Open,
        std::string(i18n::view_strings_for(app.is_urdu()).files.open_a_script),
        {{"Vorlan / Final Draft / Fountain / InPage",
          {"vorlan", "fdx", "fountain", "spmd", "txt", "inp"}}},
        {},
        std::nullopt};
    // The count is captured as the dialog opens, so the chosen path is tied to the document open
    // then, not to the one open when the answer arrives.
    return Task::pick_file(std::move(dialog), [document = app.document_count](
                                                  std::optional<std::filesystem::path> chosen) {
      return bound_to(document, Message::opened(std::move(chosen)));
    });
  }
  Task operator()(const Pending::Open& open) const {
    if (open.as_own) files::let_go_of_other_machine(open.path);
    return files::open_path(app, open.path);
  }
  Task operator()(const Pending::NewFromTemplate& t) const {
    app.close_overlays();
    app.new_from(t.kind);
    return pages_to_top(app);
  }
  Task operator()(const Pending::Close&) const {
    remove_recovery(app);
    updater::drop_staged(app);
    return Task::window(toolkit::WindowOp::Close);
  }
  Task operator()(const Pending::ApplyUpdate&) const { return updater::restart_to_update(app); }
  Task operator()(const Pending::SaveVersion&) const { return app.update(Message::save_version()); }
  Task operator()(const Pending::Restore& r) const { return files::restore(app, r.recovery); }
};

}  // namespace

std::optional<std::filesystem::path> save_path(const App& app) {
  if (!app.path || app.read_only) return std::nullopt;
  const auto format = files::format_of(*app.path);
  if (!format) return std::nullopt;
  // With three episodes, a Fountain path gives nothing here, and on_unsaved falls back to the save
  // dialog.
  if (app.serial && app.serial->count() > 1)
    return *format == files::Format::Vorlan ? app.path : std::nullopt;
  switch (*format) {
    case files::Format::Vorlan:
    case files::Format::Fountain:
    case files::Format::FinalDraft:
      return app.path;
    default:
      return std::nullopt;
  }
}

toolkit::Question unsaved_question(const App& app) {
  const auto& s = i18n::strings_for(app.ui_language);
  // The table holds the warning without its full stop; the question ends it.
  // In Urdu the question reads from the right whatever script the name is in: the name is
  // isolated and the line marked right to left, so that a Latin name keeps its marks around it.
  const std::string name =
      app.is_urdu() ? "\u2068" + app.document_name() + "\u2069" : app.document_name();
  // The order of the buttons must match the values of Answer, since guard_unsaved casts the chosen
  // index straight to it: 0 is Save, 1 DontSave, 2 Cancel.
  return {std::string(app.is_urdu() ? "\u200F" : "") + std::string(s.save_changes_prefix) + name +
              std::string(s.save_changes_suffix),
          std::string(s.unsaved_warning) + (app.is_urdu() ? "\u06D4" : "."),
          {std::string(s.save), std::string(s.dont_save), std::string(s.cancel)}};
}

Task guard_unsaved(App& app, Pending pending) {
  if (app.editor.revision == app.editor.saved_revision) return proceed(app, std::move(pending));
  // Once only: asked again while it waits (the copy has not answered), the question comes now.
  if (app.auto_copy.running && !std::exchange(app.unsaved_after_copy, std::nullopt)) {
    // The document count is kept with the action so that on_autosaved can drop it if the count has
    // changed by then.
    app.unsaved_after_copy = {app.document_count, std::move(pending)};
    return Task::none();
  }
  // On a second request during a copy, the exchange above has already emptied the slot, so the
  // question is about the newer action alone.
  app.asking_unsaved = app.document_count;
  return Task::ask(unsaved_question(app),
                   [pending, document = app.document_count](std::optional<std::size_t> answer) {
                     // No answer, or an index above 2, counts as Cancel, so changes are not given
                     // up without a choice.
                     const auto a =
                         answer && *answer <= 2 ? static_cast<Answer>(*answer) : Answer::Cancel;
                     return bound_to(document, Message::unsaved_choice(UnsavedChoice{pending, a}));
                   });
}

Task proceed(App& app, Pending pending) {
  // Comes before the visit, which may put another document in app.
  if (!std::holds_alternative<Pending::SaveVersion>(pending.action)) files::note_place(app);
  return std::visit(Proceed{app}, pending.action);
}

Task on_autosaved(App& app, const AutosaveResult& result) {
  // Comes first because guard_unsaved reads app.auto_copy.running again and would park the action
  // once more if it were still set.
  files::autosaved(app, result);
  auto waiting = std::exchange(app.unsaved_after_copy, std::nullopt);
  if (!waiting || waiting->first != app.document_count) return Task::none();
  return guard_unsaved(app, std::move(waiting->second));
}

Task on_unsaved(App& app, UnsavedChoice choice) {
  app.asking_unsaved.reset();
  switch (choice.answer) {
    case Answer::Cancel:
      return Task::none();
    case Answer::DontSave:
      return proceed(app, std::move(choice.pending));
    case Answer::Save:
      if (const auto in_place = save_path(app)) {
        // The action follows only a successful write; after a failed one it is dropped.
        if (files::write_to(app, *in_place)) return proceed(app, std::move(choice.pending));
        return Task::none();
      }
      // The action travels with the dialog instead of running now, as nothing has been written
      // yet.
      return files::save_dialog(app, std::move(choice.pending));
  }
  return Task::none();
}

}  // namespace vorlan::editing
