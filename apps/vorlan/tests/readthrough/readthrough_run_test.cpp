// Reading runs through App::update: the player plays into a recording output and fetches from
// the local HTTPS stand-in of the speech service.
#include <gtest/gtest.h>

#include <algorithm>

#include "../page/page_input_support.hpp"
#include "../serial/serial_support.hpp"
#include "../support/speech_server.hpp"
#include "interface/strings/strings.hpp"
#include "readthrough/player.hpp"
#include "readthrough/run.hpp"
#include "readthrough_support.hpp"

namespace vorlan {
namespace {

using namespace std::chrono_literals;
using readthrough::Failed;
using readthrough::Finished;
using readthrough::Ready;
using test::speech::Route;
using test::speech::Server;

const std::string kTone =
    test::speech::hex_of_file(std::string(VORLAN_TEST_DATA) + "/readthrough/tone.mp3");

Route speak(std::string voice, double delay = 0) {
  return Route{"POST /v1/text-to-speech/" + voice + "?output_format=mp3_44100_128",
               200,
               kTone,
               delay,
               false,
               true};
}

const Route kCredits{"GET /v1/user/subscription", 200,
                     R"({"character_count":100,"character_limit":10000,"tier":"creator"})"};

bool has_poll_timer(const App& app) {
  const auto subs = app.subscription();
  return std::ranges::any_of(subs.sources, [](const Subscription::Source& s) {
    const auto* t = std::get_if<Subscription::Timer>(&s);
    return t && t->period == 80ms;
  });
}

// (voice, text) of every speech request the server saw, in order.
std::vector<std::pair<std::string, std::string>> spoken(const Server& server) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& request : server.log()) {
    const std::string path = *request.get("path")->as_string();
    if (!path.starts_with("/v1/text-to-speech/")) continue;
    const auto voice = path.substr(19, path.find('?') - 19);
    const auto body = json::parse(*request.get("body")->as_string());
    out.emplace_back(voice, *body->get("text")->as_string());
  }
  return out;
}

TEST(ReadingRun, ReadsFromTheCaretInEachSpeakersVoiceAndShowsTheLine) {
  Server server({speak("narr"), speak("ali"), speak("sara"), kCredits});
  REQUIRE_SERVER(server);
  test::ReadRig rig(server.endpoint());
  App& app = rig.app;
  rig.voices();
  app.editor.set_focus(1, 0, false);
  app.scroll_y = 100000;  // far from the script: the page must come back to the line read

  rig.run(app.update(Message::read_aloud()));
  ASSERT_TRUE(app.read_through.session);
  EXPECT_TRUE(std::holds_alternative<Ready>(rig.session().state));
  EXPECT_EQ(rig.session().lines.size(), 5u);
  EXPECT_EQ(rig.session().scene_end, 3u);
  ASSERT_TRUE(readthrough::loaded(app.read_through.credits));
  EXPECT_EQ(readthrough::loaded(app.read_through.credits)->used, 100u);
  EXPECT_FALSE(has_poll_timer(app));

  rig.run(app.update(Message::read_start(1)));
  EXPECT_TRUE(has_poll_timer(app));
  std::vector<std::size_t> followed;  // the blocks read, in turn
  rig.poll_until([&] {
    if (const auto line = rig.current()) {
      const std::size_t block = rig.session().lines.at(*line).block;
      if (followed.empty() || followed.back() != block) followed.push_back(block);
    }
    EXPECT_EQ(app.editor.selection.focus.block, 1u) << "the caret stays where the writer put it";
    return std::holds_alternative<Finished>(rig.session().state);
  });
  EXPECT_FALSE(has_poll_timer(app));

  const std::vector<std::pair<std::string, std::string>> want{
      {"narr", "Rain falls."},  {"ali", "Hello there."}, {"sara", "Hi."},
      {"narr", "ROAD. NIGHT."}, {"narr", "Cars pass."},
  };
  EXPECT_EQ(spoken(server), want);
  EXPECT_EQ(followed, (std::vector<std::size_t>{1, 3, 5, 6, 7}));
  EXPECT_GE(rig.scrolls, 1u);
  EXPECT_LT(app.scroll_y, 100000.0f);
  EXPECT_EQ(rig.session().spent, 48u);  // every line was fresh
  EXPECT_EQ(readthrough::loaded(app.read_through.credits)->used, 148u);

  // Read the scene only: from the heading, the first scene's three lines, all cached now.
  rig.run(app.update(Message::read_stop()));
  rig.start(0, false);
  rig.poll_until([&] { return std::holds_alternative<Finished>(rig.session().state); });
  EXPECT_EQ(rig.session().end, 4u);
  EXPECT_EQ(rig.session().spent, 11u);  // only the heading was new
}

// "Read this scene aloud" chosen on the board: the board closes to the pages the run shows on.
TEST(ReadingRun, ASceneReadFromTheBoardShowsOnThePages) {
  Server server({kCredits});
  REQUIRE_SERVER(server);
  test::ReadRig rig(server.endpoint());
  App& app = rig.app;
  rig.voices();
  rig.run(app.update(Message::toggle_board()));
  ASSERT_NE(app.main_view, 2);
  rig.run(app.update(Message::read_scene(1)));
  EXPECT_EQ(app.main_view, 2) << "the run is prepared under the board";
  ASSERT_TRUE(app.read_through.session);
  EXPECT_EQ(rig.session().lines.at(rig.session().start).block, 6u);  // ROAD. NIGHT.
}

TEST(ReadingRun, PauseGoOnStepsJumpsSpeedAndStop) {
  Server server({speak("narr"), speak("ali"), speak("sara"), kCredits});
  REQUIRE_SERVER(server);
  test::ReadRig rig(server.endpoint());
  App& app = rig.app;
  rig.voices();
  rig.start(0, true);
  rig.poll_until([&] { return rig.current() == 0u; }, false);

  // The read-aloud key pauses and goes on while playing.
  rig.run(app.update(Message::read_aloud()));
  EXPECT_TRUE(std::get<readthrough::Playing>(rig.session().state).paused);
  rig.poll_until([&] { return rig.recording->paused(); }, false);
  rig.run(app.update(Message::read_pause()));
  EXPECT_FALSE(std::get<readthrough::Playing>(rig.session().state).paused);

  struct Step {
    Message message;
    std::size_t line;  // where the run is afterwards
  };
  const Step steps[] = {
      {Message::read_step_line(1), 1},    {Message::read_step_line(-1), 0},
      {Message::read_step_line(-1), 0},  // stays at the range's first line
      {Message::read_jump_to_line(5), 5}, {Message::read_step_line(1), 5},  // and at its last
      {Message::read_jump_to_line(2), 2},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string("to line ") + std::to_string(step.line));
    const std::uint64_t before = rig.session().id;
    rig.run(app.update(step.message));
    EXPECT_NE(rig.session().id, before);
    EXPECT_EQ(rig.session().base, step.line);
    rig.poll_until([&] { return rig.current() == step.line; }, false);
  }
  const std::uint64_t id = rig.session().id;
  rig.run(app.update(Message::read_jump_to_line(6)));  // past the range
  EXPECT_EQ(rig.session().id, id);

  for (const auto& [asked, kept] : {std::pair{3.0f, 2.0f}, {0.1f, 0.5f}, {1.25f, 1.25f}}) {
    app.update(Message::read_set_speed(asked));
    EXPECT_EQ(app.read_through.speed, kept);
    EXPECT_EQ(app.read_through.playback->speed->load(), kept);
  }

  rig.run(app.update(Message::read_stop()));
  EXPECT_FALSE(app.read_through.session);
  EXPECT_FALSE(has_poll_timer(app));
  rig.recording->play_all();
  std::this_thread::sleep_for(100ms);
  rig.run(app.update(Message::read_poll()));
  EXPECT_FALSE(app.read_through.session);  // nothing of the stopped run comes back
}

TEST(ReadingRun, EventsOfAStoppedRunAreDropped) {
  // The narrator's lines take a while: the stopped run's fetch thread reports what it spent
  // after the next run has begun.
  Server server({speak("narr", 0.4), speak("ali"), speak("sara"), kCredits});
  REQUIRE_SERVER(server);
  test::ReadRig rig(server.endpoint());
  App& app = rig.app;
  rig.voices();
  rig.start(0, false);
  app.update(Message::read_stop());
  app.editor.set_focus(2, 0, false);  // ALI's cue: his line and SARA's
  rig.run(app.update(Message::read_aloud()));
  app.update(Message::read_start(0));
  rig.poll_until([&] { return std::holds_alternative<Finished>(rig.session().state); });
  std::this_thread::sleep_for(500ms);
  rig.run(app.update(Message::read_poll()));
  EXPECT_EQ(rig.session().spent, 15u);  // Hello there. and Hi., not the heading
  EXPECT_TRUE(std::holds_alternative<Finished>(rig.session().state));
}

// A line the service was making when the run stopped is paid for: it is waited for, cached and
// counted, so reading it again costs nothing.
TEST(ReadingRun, AStoppedRunKeepsTheLineUnderWay) {
  Server server({speak("narr", 0.8), speak("ali"), speak("sara"), kCredits});
  REQUIRE_SERVER(server);
  test::ReadRig rig(server.endpoint());
  App& app = rig.app;
  rig.voices();
  rig.start(0, false);
  // Stopped while the service makes the heading's line.
  for (int i = 0; i < 1000 && spoken(server).empty(); ++i) std::this_thread::sleep_for(2ms);
  ASSERT_EQ(spoken(server).size(), 1u);
  app.update(Message::read_stop());
  EXPECT_FALSE(app.read_through.session);
  // Its characters are counted once the service has answered.
  const auto used = [&] { return readthrough::loaded(app.read_through.credits)->used; };
  for (int i = 0; i < 1000 && used() < 111u; ++i) {
    rig.run(app.update(Message::read_poll()));
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(used(), 100u + 11u);
  // Read again, the heading comes from the cache.
  rig.start(0, false);
  rig.poll_until([&] { return std::holds_alternative<Finished>(rig.session().state); });
  const auto heard = spoken(server);
  EXPECT_EQ(std::ranges::count(heard, std::pair<std::string, std::string>{"narr", "HOUSE. DAY."}),
            1);
  EXPECT_EQ(rig.session().spent, 26u) << "Rain falls. and Hello there., the heading was cached";
}

// The caret stays where the writer put it while a run reads on: what is typed lands there.
TEST(ReadingRun, TypingDuringARunLandsAtTheWritersCaret) {
  Server server({speak("narr"), speak("ali"), speak("sara"), kCredits});
  REQUIRE_SERVER(server);
  test::ReadRig rig(server.endpoint());
  App& app = rig.app;
  rig.voices();
  rig.start(0, true);
  rig.poll_until([&] { return rig.current() == 0u; });
  app.update(test::named(toolkit::NamedKey::ArrowDown, test::mods(true)));  // to the last line
  ASSERT_EQ(app.editor.selection.focus.block, 7u);
  rig.poll_until([&] { return rig.current() && *rig.current() >= 1; });
  test::type(app, "X");
  EXPECT_EQ(app.editor.script.blocks[7].text, "Cars pass.X");
  EXPECT_EQ(app.editor.script.blocks[1].text, "Rain falls.");
}

// A run belongs to the script and episode it was started in: opening another script or
// switching episode ends it, and its later lines neither move the new caret nor scroll.
TEST(ReadingRun, EndsWhenAnotherScriptOpensOrTheEpisodeChanges) {
  Server server({speak("narr", 0.1), speak("ali", 0.1), speak("sara", 0.1), kCredits});
  REQUIRE_SERVER(server);
  for (const bool episode : {false, true}) {
    SCOPED_TRACE(episode ? "episode switched" : "another script opened");
    test::ReadRig rig(server.endpoint());
    App& app = rig.app;
    app.set_document(test::spoken_scenes(), test::stored_serial(2, 1), std::nullopt);
    rig.voices();
    rig.start(0, true);
    rig.poll_until([&] { return rig.current() && *rig.current() >= 1; });

    const auto other = rig.cache.path / "other.fountain";
    test::write_file(other, "INT. HALL - NIGHT\n\nA clock ticks.\n\nMAYA\nStill here.\n");
    if (episode)
      (void)app.update(Message::go_to_episode(1));
    else
      (void)app.update(Message::opened(other));
    EXPECT_FALSE(app.read_through.session);
    const auto caret = app.editor.selection.focus;
    const std::size_t scrolls = rig.scrolls;
    for (int i = 0; i < 150; ++i) {
      rig.run(app.update(Message::read_poll()));
      rig.recording->play_all();
      std::this_thread::sleep_for(4ms);
    }
    EXPECT_EQ(app.editor.selection.focus, caret);
    EXPECT_EQ(rig.scrolls, scrolls);
    EXPECT_FALSE(app.read_through.session);
  }
}

TEST(ReadingRun, APreviewTakesThePlayerAndTheRunStartsAgainAtItsLine) {
  Server server({speak("narr"),
                 speak("ali"),
                 speak("sara"),
                 kCredits,
                 {"GET /preview.mp3", 200, kTone, 0, false, true},
                 {"GET /gone.mp3", 404, ""}});
  REQUIRE_SERVER(server);
  test::ReadRig rig(server.endpoint());
  App& app = rig.app;
  rig.voices(server.endpoint().base + "/preview.mp3");
  rig.start(0, true);
  rig.poll_until([&] { return rig.current() == 1u; });

  rig.run(app.update(Message::read_preview_voice(std::string("ali"))));
  ASSERT_TRUE(app.read_through.preview);
  EXPECT_EQ(app.read_through.preview->second, "ali");
  EXPECT_TRUE(rig.session().interrupted);
  EXPECT_TRUE(std::get<readthrough::Playing>(rig.session().state).paused);
  EXPECT_TRUE(has_poll_timer(app));
  rig.poll_until([&] { return !app.read_through.preview; });

  // Going on is not possible after a preview: the run starts again at the line it was on.
  rig.run(app.update(Message::read_pause()));
  EXPECT_FALSE(rig.session().interrupted);
  EXPECT_EQ(rig.session().base, 1u);
  rig.poll_until([&] { return std::holds_alternative<Finished>(rig.session().state); });

  // A preview that fails ends quietly.
  app.read_through.voices = readthrough::Loaded<std::vector<readthrough::eleven::Voice>>{
      {test::speech_voice("gone", "Gone", server.endpoint().base + "/gone.mp3")}};
  app.toast_shown.reset();
  rig.run(app.update(Message::read_preview_voice(std::string("gone"))));
  rig.poll_until([&] { return !app.read_through.preview; });
  EXPECT_FALSE(app.toast_shown);
  EXPECT_TRUE(std::holds_alternative<Finished>(rig.session().state));
}

TEST(ReadingRun, APaidPlanRefusalSwapsTheVoiceOnceAndReadsOn) {
  Server server({speak("narr"),
                 speak("sara"),
                 kCredits,
                 {"POST /v1/text-to-speech/ali?output_format=mp3_44100_128", 403,
                  R"({"detail":{"code":"paid_plan_required","message":"upgrade"}})"}});
  REQUIRE_SERVER(server);
  test::ReadRig rig(server.endpoint());
  App& app = rig.app;
  rig.voices();
  rig.start(2, false);
  rig.poll_until([&] { return std::holds_alternative<Finished>(rig.session().state); });
  EXPECT_EQ(app.read_through.paid_only, std::vector<std::string>{"ali"});
  ASSERT_TRUE(app.toast_shown);
  EXPECT_EQ(app.toast_shown->message, i18n::EN.read_swapped("Asad", "Sana"));
  const auto heard = spoken(server);
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[1], (std::pair<std::string, std::string>{"sara", "Hello there."}));
}

TEST(ReadingRun, WithoutAKeyTheSettingsOpenAndNothingStarts) {
  test::ReadRig rig(readthrough::eleven::Endpoint{});
  App& app = rig.app;
  app.read_through.key_state = readthrough::Key{true, std::nullopt};
  rig.run(app.update(Message::read_aloud()));
  EXPECT_FALSE(app.read_through.session);
  EXPECT_TRUE(app.ai_settings_open);
  ASSERT_TRUE(app.toast_shown);
  EXPECT_EQ(app.toast_shown->message,
            "Add your ElevenLabs key under Read-through to hear the script aloud.");
  for (auto m : {Message::read_start(1), Message::read_test(), Message::read_retry()})
    EXPECT_TRUE(app.update(std::move(m)).is_none());
  EXPECT_FALSE(app.read_through.playback);  // nothing started the player
}

TEST(ReadingRun, ScenesFromTheCaret) {
  test::ReadRig rig(readthrough::eleven::Endpoint{});
  App& app = rig.app;
  rig.voices();
  app.read_through.credits = readthrough::Loaded<readthrough::eleven::Credits>{};
  // The caret in the last scene: its range is the rest of the script.
  app.editor.set_focus(7, 0, false);
  app.update(Message::read_aloud());
  EXPECT_EQ(rig.session().scene_end, rig.session().lines.size());
  // Stepping scenes while ready moves the caret to the heading and prepares there.
  app.update(Message::read_from_scene_top(-1));
  EXPECT_EQ(app.editor.selection.focus.block, 0u);
  EXPECT_EQ(rig.session().lines.front().block, 0u);
  app.update(Message::read_from_scene_top(-1));  // stays on the first scene
  EXPECT_EQ(rig.session().lines.front().block, 0u);
  app.update(Message::read_from_scene_top(1));
  EXPECT_EQ(rig.session().lines.front().block, 6u);
  EXPECT_EQ(readthrough::scene_from(app.editor.script.blocks, rig.session().lines, 0), 2u);
}

}  // namespace
}  // namespace vorlan
