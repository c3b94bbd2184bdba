// The unsaved-changes question: every answer for a saved, an unsaved and a never-saved document
// and every action it guards, answered through the message the dialog sends.
#include <gtest/gtest.h>

#include <vorlan_store/serial.hpp>

#include "../page/page_input_support.hpp"
#include "editing/guard.hpp"
#include "files/files.hpp"

namespace vorlan {
namespace {

using editing::Answer;
using editing::Pending;
using K = vorlan_core::element::ElementKind;

// Each case first writes the fixture to a file. Saved stops there, Unsaved then types a character,
// and NeverSaved also drops the path before typing. The numeric value appears in failure messages.
enum class State { Saved, Unsaved, NeverSaved };

// The two blocks matter to the checks: template_done takes any count other than two as a replaced
// script, and the test types into block 1.
vorlan_core::script::Script fixture_script() {
  vorlan_core::script::Script s;
  s.settings.paper = vorlan_core::script::Paper::A4;
  s.blocks.push_back(vorlan_core::script::Block::make(K::SceneHeading, "INT. ROOM - DAY"));
  s.blocks.push_back(vorlan_core::script::Block::make(K::Action, "The kettle sings."));
  return s;
}

// One row of the table: what the guard is asked to hold back, and how to tell that it went ahead.
struct Action {
  const char* name;
  Pending pending;
  // Whether the action was carried out, judged from the state and the last task.
  bool (*done)(const App& app, const Task& task, const std::filesystem::path& other);
  // When false, done is not consulted: the case checks the question and the file's bytes, then
  // stops.
  bool observable = true;
};

// A never-saved document has no path to begin with, so there the single empty block is what proves
// the change.
bool new_done(const App& app, const Task&, const std::filesystem::path&) {
  return app.editor.script.blocks.size() == 1 && app.editor.script.blocks[0].text.empty() &&
         app.editor.script.settings.paper == vorlan_core::script::Paper::A4 && !app.path;
}
// The save dialog is a PickFile task too, so the kind has to be checked as well.
bool dialog_done(const App&, const Task& task, const std::filesystem::path&) {
  const auto* pick = test::find_task<Task::PickFile>(task);
  return pick && pick->dialog.kind == toolkit::FileDialog::Kind::Open;
}
// The other file is a byte copy of the first, so the path tells them apart where the text cannot.
bool open_done(const App& app, const Task&, const std::filesystem::path& other) {
  return app.path == other;
}
// Holds only while template 1 does not itself have exactly two blocks.
bool template_done(const App& app, const Task&, const std::filesystem::path&) {
  return !app.path && app.editor.script.blocks.size() != 2;
}
// Needs recovery_path to be set. The test puts a file there beforehand, so its absence shows that
// closing removed it.
bool close_done(const App& app, const Task& task, const std::filesystem::path&) {
  const auto* window = test::find_task<Task::Window>(task);
  return window && window->op == toolkit::WindowOp::Close &&
         !std::filesystem::exists(*app.recovery_path);
}
// The recovered text is in place; the file stays until the restored document is copied.
bool restore_done(const App& app, const Task&, const std::filesystem::path&) {
  return app.editor.script.blocks.back().text == "Rescued words.";
}
bool unobserved(const App&, const Task&, const std::filesystem::path&) {
  return true;
}

TEST(UnsavedGuard, EveryAnswerForEveryStateAndAction) {
  // Eight actions, three states and three answers make 72 cases, each with a freshly booted app.
  const Action actions[] = {
      {"New", {Pending::New{}}, new_done},
      {"OpenDialog", {Pending::OpenDialog{}}, dialog_done},
      {"Open", {Pending::Open{}}, open_done},
      {"NewFrom", {Pending::NewFromTemplate{1}}, template_done},
      {"Close", {Pending::Close{}}, close_done},
      {"SaveVersion", {Pending::SaveVersion{}}, unobserved, false},
      {"Restore", {Pending::Restore{}}, restore_done},
      {"ApplyUpdate", {Pending::ApplyUpdate{}}, unobserved, false},
  };
  for (const State state : {State::Saved, State::Unsaved, State::NeverSaved}) {
    for (const Answer answer : {Answer::Save, Answer::DontSave, Answer::Cancel}) {
      // Taken by value because the paths filled in below belong to this case's own directory; the
      // table's rows stay unchanged.
      for (Action action : actions) {
        const std::string where = std::string(action.name) + " state " +
                                  std::to_string(int(state)) + " answer " +
                                  std::to_string(int(answer));
        auto booted = test::boot_app();
        App& app = booted->app;
        test::install(app, fixture_script());
        const auto file = booted->dir.path / "kettle.vorlan";
        const auto other = booted->dir.path / "other.vorlan";
        ASSERT_TRUE(files::write_to(app, file, true));
        std::filesystem::copy_file(file, other);
        if (auto* open = std::get_if<Pending::Open>(&action.pending.action)) open->path = other;
        // Another run's recovery file, offered back.
        const auto rescued = app.recovery_path->parent_path() / "session-7-7.vorlan";
        // The recovered script differs from the fixture only in its last block, which is the one
        // restore_done reads.
        if (auto* restore = std::get_if<Pending::Restore>(&action.pending.action)) {
          auto words = fixture_script();
          words.blocks.back().text = "Rescued words.";
          std::filesystem::create_directories(rescued.parent_path());
          ASSERT_TRUE(vorlan_store::save_serial(rescued, words, nullptr));
          restore->recovery = rescued;
        }
        test::write_file(*app.recovery_path, "recovery");
        // Cleared after the write, so the file is still on disk and a stray write to it would
        // show.
        if (state == State::NeverSaved) app.path.reset();
        // The caret goes before the first letter of block 1, so the typed character gives "xThe
        // kettle sings."
        app.editor.set_focus(1, 0, false);
        if (state != State::Saved) (void)app.update(test::character("x"));
        // Read after the typing and before the question, so a later difference comes from the
        // answer alone.
        const std::string saved_bytes = test::read_file(file);

        // With nothing unsaved the action runs at once and this is its own task; otherwise it is
        // the question.
        Task task = editing::guard_unsaved(app, action.pending);
        const auto* ask = task.get<Task::Ask>();
        if (state == State::Saved) {
          EXPECT_FALSE(ask) << where;
          if (action.observable) {
            EXPECT_TRUE(action.done(app, task, other)) << where;
          }
          continue;
        }
        // Asserted, not expected, because ask is dereferenced below.
        ASSERT_TRUE(ask) << where;
        EXPECT_EQ(ask->question.title,
                  "Save changes to “" +
                      std::string(state == State::NeverSaved ? "Untitled" : "kettle") + "”?");
        EXPECT_EQ(ask->question.buttons.size(), 3u);
        // The answer's number is used as the button's index, so the order of Answer must match the
        // order of the buttons.
        const Message choice = ask->then(std::size_t(answer));
        ASSERT_EQ(test::unbound(choice).tag, Message::Tag::UnsavedChoice);
        task = app.update(choice);

        const bool saves_in_place = answer == Answer::Save && state == State::Unsaved;
        // Don't save proceeds without writing, Save on an unsaved document does both, and Cancel
        // does neither. Save on a never-saved document is settled in the branch below.
        const bool proceeds = answer == Answer::DontSave || saves_in_place;
        if (answer == Answer::Save && state == State::NeverSaved) {
          // The save dialog opens; cancelling it keeps everything as it was.
          const auto* pick = test::find_task<Task::PickFile>(task);
          ASSERT_TRUE(pick) << where;
          EXPECT_EQ(pick->dialog.kind, toolkit::FileDialog::Kind::Save) << where;
          task = app.update(pick->then(std::nullopt));
          // No task follows, so the held action is not carried out after the save dialog is
          // cancelled.
          EXPECT_TRUE(task.is_none()) << where;
          EXPECT_EQ(app.editor.script.blocks[1].text, "xThe kettle sings.") << where;
          continue;
        }
        // Keeping a version writes it into the document file too.
        const bool keeps_version =
            proceeds && std::holds_alternative<Pending::SaveVersion>(action.pending.action) &&
            state != State::NeverSaved;
        // Checked both ways: Don't save followed by New must leave the bytes alone, while Don't
        // save followed by SaveVersion on an unsaved document must change them.
        EXPECT_EQ(test::read_file(file) != saved_bytes, saves_in_place || keeps_version) << where;
        if (!action.observable) continue;
        // Compared with proceeds, so after Cancel the check must come out false, not merely go
        // unasked.
        EXPECT_EQ(action.done(app, task, other), proceeds) << where;
        if (std::holds_alternative<Pending::Restore>(action.pending.action)) {
          EXPECT_TRUE(std::filesystem::exists(rescued)) << where << ": the offer survives";
        }
        if (!proceeds) {
          EXPECT_EQ(app.editor.script.blocks[1].text, "xThe kettle sings.") << where;
        }
      }
    }
  }
}

TEST(UnsavedGuard, TheUrduQuestion) {
  auto booted = test::boot_app();
  App& app = booted->app;
  test::install(app, fixture_script());
  app.ui_language = i18n::UiLang::Urdu;
  const auto q = editing::unsaved_question(app);
  // Marked right to left, the name isolated: a Latin name keeps the marks on its sides.
  EXPECT_EQ(q.title, "\u200F«\u2068" + app.document_name() + "\u2069» میں تبدیلیاں محفوظ کریں؟");
  EXPECT_EQ(q.text, "محفوظ نہ کرنے پر آپ کی تبدیلیاں ضائع ہو جائیں گی۔");
  // The same order as in the test above: save, don't save, cancel.
  EXPECT_EQ(q.buttons, (std::vector<std::string>{"محفوظ کریں", "محفوظ نہ کریں", "منسوخ"}));
}

TEST(UnsavedGuard, AWordFileIsNeverOverwrittenInPlace) {
  auto booted = test::boot_app();
  App& app = booted->app;
  test::install(app, fixture_script());
  // Neither file is created here; the two halves differ only in the name given to app.path. The
  // Word name yields no path to save to, and the Fountain name comes back as it is.
  app.path = booted->dir.path / "draft.docx";
  EXPECT_FALSE(editing::save_path(app));
  app.path = booted->dir.path / "draft.fountain";
  EXPECT_EQ(editing::save_path(app), app.path);
}

}  // namespace
}  // namespace vorlan
