// Work that answers later, started for one document and answered after the writer opened
// another script or switched episode: each answer lands in its own document or nowhere, and the
// document now open keeps its text, its path and its saved state.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../page/page_input_support.hpp"
#include "../serial/serial_support.hpp"
#include "../support/app_support.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using Tag = Message::Tag;

// The first three paragraphs stand in every episode of the test serial too: an answer matched
// by its paragraph's text alone would find them.
constexpr std::string_view kOther =
    "Title: Other\n\nINT. HOUSE 1 - DAY\n\nA different afternoon.\n\nMAYA\nWe wait for 1.\n";

std::vector<std::string> texts(const App& app) {
  std::vector<std::string> out;
  for (const auto& b : app.editor.script.blocks) out.push_back(b.text);
  return out;
}

// The message a task's background work or dialog would deliver; none when it has neither.
std::optional<Message> answer_of(const Task& task, const std::optional<fs::path>& chosen) {
  if (const auto* perform = test::find_task<Task::Perform>(task)) return perform->work();
  if (const auto* thread = test::find_task<Task::Thread>(task)) return (*thread->work)();
  if (const auto* pick = test::find_task<Task::PickFile>(task)) return pick->then(chosen);
  if (const auto* ask = test::find_task<Task::Ask>(task)) return ask->then(std::size_t(1));
  return std::nullopt;
}

struct InFlight {
  std::string_view what;
  // Starts the work for the open document; the message its result arrives as.
  std::function<std::optional<Message>(test::Booted&)> start;
  // What else must hold once it has arrived in the other document.
  std::function<void(const test::Booted&)> check = [](const test::Booted&) {};
  // Done in the other document before the answer arrives.
  std::function<void(App&)> meanwhile = [](App&) {};
};

const InFlight kCases[] = {
    {"an assistant answer",
     [](test::Booted& b) {
       App& app = b.app;
       app.ai.stored = std::optional<std::string>("AIzaTest-0123456789.abc_def");
       app.ai.models = ai::Loaded{{{"gemini-2.5-flash", "Gemini 2.5 Flash"}}};
       app.editor.set_focus(2, 0, false);  // MAYA
       const Task sent = app.update(Message::ai_run(std::uint8_t(ai::Task::Correct)));
       EXPECT_TRUE(app.ai.pending);
       EXPECT_TRUE(test::find_task<Task::Thread>(sent));
       return std::optional(Message::ai_done({app.ai.pending->request, AiAnswer("MAYA (V.O.)")}));
     },
     [](const test::Booted& b) { EXPECT_FALSE(b.app.ai.pending); }},
    {"start-screen cards",
     [](test::Booted& b) { return answer_of(b.app.update(Message::toggle_home()), {}); },
     [](const test::Booted& b) {
       ASSERT_TRUE(b.app.home);
       EXPECT_FALSE(b.app.home->cards);  // the cards read for the earlier screen are dropped
     },
     [](App& app) { (void)app.update(Message::toggle_home()); }},
    {"an automatic copy",
     [](test::Booted& b) {
       App& app = b.app;
       test::type(app, "z");
       return std::optional(Message::autosaved(
           AutosaveResult{app.document_count, app.editor.revision, std::nullopt, false}));
     },
     [](const test::Booted& b) { EXPECT_FALSE(b.app.auto_copy.revision); }},
    {"an update check",
     [](test::Booted&) {
       return std::optional(Message::update_checked(
           UpdateCheck{false, updates::Release{"99.0.0", "https://example.com/v99", {}}}));
     },
     [](const test::Booted& b) {
       EXPECT_EQ(b.app.update_status.kind, UpdateStatus::Kind::Offered);  // not tied to a script
     }},
    {"the PDF export dialog",
     [](test::Booted& b) {
       return answer_of(b.app.update(Message::export_now()), b.dir.path / "asked.pdf");
     },
     [](const test::Booted& b) { EXPECT_FALSE(fs::exists(b.dir.path / "asked.pdf")); }},
    {"the save dialog",
     [](test::Booted& b) {
       return answer_of(b.app.update(Message::save_as()), b.dir.path / "asked.vorlan");
     },
     [](const test::Booted& b) { EXPECT_FALSE(fs::exists(b.dir.path / "asked.vorlan")); }},
    {"the unsaved-changes question answered Don't Save",
     [](test::Booted& b) {
       test::type(b.app, "q");
       return answer_of(b.app.update(Message::new_script()), {});
     }},
    {"a background duplicate",
     [](test::Booted& b) {
       return answer_of(b.app.update(Message::home_action(
                            HomeCardAction{1, b.dir.path / "docs" / "Pilot.vorlan"})),
                        {});
     },
     [](const test::Booted& b) {
       // The copy is on disk whatever is open, so it is offered in Recent all the same.
       ASSERT_FALSE(b.app.recents.empty());
       EXPECT_EQ(b.app.recents.front().filename(), "Pilot copy.vorlan");
     }},
};

TEST(InFlight, AnAnswerForAnotherDocumentOrEpisodeChangesNothingThere) {
  for (const bool switch_episode : {false, true}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.what) +
                   (switch_episode ? ", episode switched" : ", other script"));
      auto b = test::boot_app();
      App& app = b->app;
      const fs::path docs = b->dir.path / "docs";
      fs::create_directories(docs);
      test::open_serial(app, docs);
      const fs::path other = docs / "other.fountain";
      test::write_file(other, kOther);

      auto answer = c.start(*b);
      ASSERT_TRUE(answer);
      if (switch_episode)
        (void)app.update(Message::go_to_episode(1));
      else
        (void)app.update(Message::opened(other));
      test::type(app, "x");  // work of the writer's own in the document now open
      c.meanwhile(app);

      const auto before = texts(app);
      const auto path = app.path;
      const auto saved = app.editor.saved_revision;
      const auto revision = app.editor.revision;
      const auto episode = app.serial ? std::optional(app.serial->open_position()) : std::nullopt;
      (void)app.update(std::move(*answer));
      EXPECT_EQ(texts(app), before);
      EXPECT_EQ(app.path, path);
      EXPECT_EQ(app.editor.saved_revision, saved);
      EXPECT_EQ(app.editor.revision, revision);
      EXPECT_EQ(app.serial ? std::optional(app.serial->open_position()) : std::nullopt, episode);
      c.check(*b);
    }
  }
}

// The same answers still land when the document they were asked for is the one open.
TEST(InFlight, AnAnswerForTheOpenDocumentIsTaken) {
  auto b = test::boot_app();
  App& app = b->app;
  test::open_serial(app, b->dir.path);
  app.ai.stored = std::optional<std::string>("AIzaTest-0123456789.abc_def");
  app.ai.models = ai::Loaded{{{"gemini-2.5-flash", "Gemini 2.5 Flash"}}};
  app.editor.set_focus(2, 0, false);
  (void)app.update(Message::ai_run(std::uint8_t(ai::Task::Correct)));
  (void)app.update(Message::ai_done({app.ai.pending->request, AiAnswer("MAYA (V.O.)")}));
  EXPECT_EQ(app.editor.script.blocks[2].text, "MAYA (V.O.)");

  auto pdf = answer_of(app.update(Message::export_now()), b->dir.path / "kept.pdf");
  ASSERT_TRUE(pdf);
  (void)app.update(std::move(*pdf));
  EXPECT_TRUE(fs::exists(b->dir.path / "kept.pdf"));
}

}  // namespace
}  // namespace vorlan
