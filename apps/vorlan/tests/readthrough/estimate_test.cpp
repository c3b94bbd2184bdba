// What a stretch of reading costs, kept with the run: taken from there while nothing it read
// changed, worked out again when any of it did (each input in a table), and over the ready panel's
// frames through the window's runtime.
#include "readthrough/estimate.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <toolkit/run.hpp>
#include <vorlan_core/script.hpp>

#include "../interface/ui_support.hpp"
#include "../page/page_fixtures.hpp"
#include "../page/page_input_support.hpp"
#include "interface/strings/i18n.hpp"
#include "readthrough/store.hpp"
#include "readthrough/views/view.hpp"
#include "readthrough_support.hpp"

namespace vorlan::readthrough {
namespace {

namespace ev = toolkit::event;
using lines::Character;
using lines::Narrator;
using vorlan_core::script::Script;

// The user's cache folder under a temporary one for the test's life, its time an hour old.
struct CacheHome {
  test::TempDir dir;
  CacheHome() {
    ::setenv("XDG_CACHE_HOME", dir.path.c_str(), 1);
    std::filesystem::create_directories(folder());
    settle(std::chrono::hours(1));
  }
  ~CacheHome() { ::unsetenv("XDG_CACHE_HOME"); }
  std::filesystem::path folder() const { return store::user_cache()->folder; }
  // The folder's time put `ago` into the past, where a change of it is trusted.
  void settle(std::chrono::minutes ago) const {
    std::filesystem::last_write_time(folder(), std::filesystem::file_time_type::clock::now() - ago);
  }
};

ReadThrough voiced() {
  ReadThrough rt;
  rt.voices = Loaded<std::vector<eleven::Voice>>{{test::speech_voice("narr", "Nadia"),
                                                  test::speech_voice("ali", "Asad"),
                                                  test::speech_voice("sara", "Sana")}};
  rt.narrator = "narr";
  return rt;
}

Session session_of(const Script& script) {
  Session s;
  s.lines = lines::lines(script, 0, script.blocks.size());
  s.end = s.lines.size();
  return s;
}

TEST(ReadEstimate, KeptUntilSomethingItReadsChanges) {
  const CacheHome home;
  struct Case {
    const char* change;
    std::function<void(Script&, ReadThrough&, Session&)> make;
  };
  const Case cases[] = {
      {"a line's text, its length kept",
       [](Script&, ReadThrough&, Session& s) { s.lines[3].text = "Hi!"; }},
      {"a line's speaker",
       [](Script&, ReadThrough&, Session& s) { s.lines[3].speaker = Narrator{}; }},
      {"a line's direction", [](Script&, ReadThrough&, Session& s) { s.lines[1].rtl = true; }},
      {"the narrator's voice", [](Script&, ReadThrough& rt, Session&) { rt.narrator = "sara"; }},
      {"a character's profile voice",
       [](Script& script, ReadThrough&, Session&) {
         script.profiles.push_back({.name = "ALI", .voice = std::string("unlisted")});
       }},
      {"a voice the plan refuses",
       [](Script&, ReadThrough& rt, Session&) { rt.paid_only = {"narr"}; }},
      {"the account voices", [](Script&, ReadThrough& rt, Session&) { rt.voices = Loading{}; }},
      {"the fast model", [](Script&, ReadThrough& rt, Session&) { rt.fast = true; }},
      {"a line kept in the cache folder",
       [&home](Script&, ReadThrough&, Session& s) {
         store::keep(std::string(kModelV4), "narr", false, s.lines[1].text, "mp3");
         home.settle(std::chrono::minutes(30));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    Script script = test::spoken_scenes();
    ReadThrough rt = voiced();
    Session session = session_of(script);
    const auto all = [&] { return estimate(rt, script, session, session.lines); };
    const Estimate first = all();
    ASSERT_TRUE(first.cost);
    EXPECT_EQ(all(), first);
    EXPECT_EQ(estimate(rt, script, session, std::span(session.lines).first(2)).characters,
              player::characters(session.lines[0].text) + player::characters(session.lines[1].text))
        << "a stretch of its own";
    ASSERT_EQ(session.estimates->worked_out, 2u) << "the same lines again are taken as kept";

    c.make(script, rt, session);
    const Estimate after = all();
    EXPECT_EQ(session.estimates->worked_out, 3u);
    EXPECT_EQ(after, estimate(rt, script, session_of(script), session.lines))
        << "as a run that never kept one works it out";
    EXPECT_EQ(all(), after);
    EXPECT_EQ(session.estimates->worked_out, 3u);
  }
}

// A folder that changed a moment ago can change again within the same tick: its lines are looked
// at again on every estimate until its time is old enough to trust.
TEST(ReadEstimate, AFolderJustChangedIsLookedAtEachTime) {
  const CacheHome home;
  const Script script = test::spoken_scenes();
  const ReadThrough rt = voiced();
  const Session session = session_of(script);
  const Estimate before = estimate(rt, script, session, session.lines);
  store::keep(std::string(kModelV4), "narr", false, session.lines[0].text, "mp3");
  const Estimate heard = estimate(rt, script, session, session.lines);
  EXPECT_EQ(*heard.cost + player::characters(session.lines[0].text), *before.cost);
  EXPECT_EQ(estimate(rt, script, session, session.lines), heard);
  EXPECT_EQ(session.estimates->worked_out, 3u);
}

// The application in its window, drawn in software offscreen, with the read-through's voices
// known and its cache folder under a temporary one.
class Window {
 public:
  explicit Window(Script script) {
    test::qt_app();
    booted_ = test::boot_app();
    std::filesystem::create_directories(booted_->dir.path / "data" / "recovery");
    const auto before = QApplication::topLevelWidgets();
    program_ = std::make_unique<toolkit::Program<App, Message>>(toolkit::Settings{}, [&] {
      App app = std::move(booted_->app);
      test::install(app, std::move(script));
      app.read_through = voiced();
      app.read_through.key_state = Key{true, test::kSpeechKey};
      // The credits asked for go nowhere: nothing listens on the discard port.
      app.read_through.endpoint.base = "https://127.0.0.1:9";
      return std::pair{std::move(app), Task::none()};
    });
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (!before.contains(widget)) host_ = widget;
    if (host_) host_->show();
    send(ev::WindowResized{{1200, 900}, 1});
  }
  App& app() { return program_->app(); }
  std::size_t frames() const { return program_->runtime().frames_drawn(); }
  // The event or message handled, and the window drawn if it was not since.
  void send(const toolkit::Event& e) {
    program_->runtime().inject(e);
    settle();
  }
  void post(Message message) {
    program_->runtime().post(std::move(message));
    settle();
  }
  const Estimates& kept() const { return *program_->app().read_through.session->estimates; }
  toolkit::Element panel() { return *view::read_player(app()); }

 private:
  void settle() {
    const std::size_t drawn = frames();
    program_->runtime().pump();
    if (frames() == drawn && host_) host_->repaint();
  }

  std::unique_ptr<test::Booted> booted_;
  std::unique_ptr<toolkit::Program<App, Message>> program_;
  QWidget* host_ = nullptr;
};

TEST(ReadEstimate, TheReadyPanelWorksItOutOnceOverFramesAndAgainForAChangedLine) {
  const CacheHome home;
  Window w(test::feature_script(40));
  App& app = w.app();
  app.editor.set_focus(3, 0, false);  // ASIF's first speech
  w.post(Message::read_aloud());
  ASSERT_TRUE(app.read_through.session);
  ASSERT_TRUE(app.read_through.session->estimates) << "the panel was drawn";
  const auto worked_out = w.kept().worked_out;
  EXPECT_GE(worked_out, 1u);

  // Frames over the pages scrolling under the panel, and one whose view changed elsewhere in
  // the panel, each with the panel built again.
  const std::size_t frames = w.frames();
  for (const float turn : {-3.0f, 3.0f, -3.0f})
    w.send(ev::WheelScrolled{ev::WheelScrolled::Unit::Lines, {0, turn}, {600, 300}});
  w.post(Message::read_set_speed(1.5f));
  EXPECT_GE(w.frames(), frames + 4);
  EXPECT_EQ(w.kept().worked_out, worked_out) << "nothing it reads changed";

  // A letter typed into the speech stops the run; read aloud again, the panel counts it.
  const std::string said = app.editor.script.blocks[3].text;
  app.editor.set_focus(3, said.size(), false);
  w.send(ev::KeyPressed{toolkit::Key::of("s"), {}, "s", std::nullopt, false});
  ASSERT_EQ(app.editor.script.blocks[3].text, said + "s");
  EXPECT_FALSE(app.read_through.session) << "a change of the script ends the run";
  w.post(Message::read_aloud());
  ASSERT_TRUE(app.read_through.session && app.read_through.session->estimates);
  EXPECT_EQ(app.read_through.session->lines.front().text, said + "s");
  const auto& ready = app.read_through.session->lines;
  const Estimate now = estimate(app.read_through, app.editor.script, *app.read_through.session,
                                std::span(ready).first(app.read_through.session->scene_end));
  EXPECT_EQ(w.kept().worked_out, 2u) << "the scene and the rest, once each";
  const std::uint64_t scene_characters = [&] {
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < app.read_through.session->scene_end; ++i)
      n += player::characters(ready[i].text);
    return n;
  }();
  EXPECT_EQ(now.cost, scene_characters);
  EXPECT_TRUE(test::shows(w.panel(), i18n::number(app.ui_language, scene_characters)));
}

}  // namespace
}  // namespace vorlan::readthrough
