#include "editing/guard.hpp"

#include <type_traits>

#include "files.hpp"
#include "updater.hpp"

namespace vorlan::editing {
namespace {

struct Proceed {
  App& app;
  Task operator()(const Pending::New&) const {
    app.editor = vorlan_editor::Editor(vorlan_core::script::Script{});
    app.title_edit.reset();
    app.fresh_script();
    return Task::none();
  }
  Task operator()(const Pending::OpenDialog&) const {
    toolkit::FileDialog dialog{toolkit::FileDialog::Kind::Open,
                               app.is_urdu() ? "اسکرپٹ کھولیں" : "Open a script",
                               {{"Scripts", {"vorlan", "fountain", "fdx", "inp", "txt", "spmd"}}},
                               {},
                               std::nullopt};
    return Task::pick_file(std::move(dialog), [](std::optional<std::filesystem::path> chosen) {
      return Message::opened(std::move(chosen));
    });
  }
  Task operator()(const Pending::Open& open) const { return files::open_path(app, open.path); }
  Task operator()(const Pending::NewFromTemplate& t) const {
    app.close_overlays();
    app.new_from(t.kind);
    return Task::none();
  }
  Task operator()(const Pending::Close&) const {
    updater::drop_staged(app);
    return Task::window(toolkit::WindowOp::Close);
  }
  Task operator()(const Pending::ApplyUpdate&) const { return updater::restart_to_update(app); }
  Task operator()(const Pending::SaveVersion&) const { return Task::none(); }
};

}  // namespace

Task guard_unsaved(App& app, Pending pending) {
  if (app.editor.revision == app.editor.saved_revision) return proceed(app, std::move(pending));
  const bool urdu = app.is_urdu();
  toolkit::Question question{"Vorlan",
                             urdu ? "“" + app.document_name() + "” میں تبدیلیاں محفوظ کریں؟"
                                  : "Save changes to “" + app.document_name() + "”?",
                             {urdu ? "محفوظ کریں" : "Save", urdu ? "محفوظ نہ کریں" : "Don’t Save",
                              urdu ? "منسوخ" : "Cancel"}};
  return Task::ask(std::move(question), [pending](std::optional<std::size_t> answer) {
    const auto a = answer && *answer <= 2 ? static_cast<Answer>(*answer) : Answer::Cancel;
    return Message::unsaved_choice(UnsavedChoice{pending, a});
  });
}

Task proceed(App& app, Pending pending) {
  if (!std::holds_alternative<Pending::SaveVersion>(pending.action)) files::note_place(app);
  return std::visit(Proceed{app}, pending.action);
}

Task on_unsaved(App& app, UnsavedChoice choice) {
  switch (choice.answer) {
    case Answer::Cancel:
      return Task::none();
    case Answer::DontSave:
      return proceed(app, std::move(choice.pending));
    case Answer::Save:
      if (app.path && files::format_of(*app.path) && files::write_to(app, *app.path))
        return proceed(app, std::move(choice.pending));
      return Task::pick_file(
          {toolkit::FileDialog::Kind::Save,
           app.is_urdu() ? "محفوظ کریں" : "Save",
           {{"Vorlan", {"vorlan"}}, {"Final Draft", {"fdx"}}, {"Fountain", {"fountain"}}},
           app.document_name(),
           std::nullopt},
          [pending = std::move(choice.pending)](std::optional<std::filesystem::path> chosen) {
            return Message::save_for_pending(SaveForPending{pending, std::move(chosen)});
          });
  }
  return Task::none();
}

}  // namespace vorlan::editing
