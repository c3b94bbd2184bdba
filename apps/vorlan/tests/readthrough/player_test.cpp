#include "readthrough/player.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "../support/child.hpp"

namespace vorlan::readthrough::player {
namespace {

using namespace std::chrono_literals;
using platform::audio::Recording;
using platform::audio::RecordingOutput;

std::string tone() {
  std::ifstream in(std::string(VORLAN_TEST_DATA) + "/readthrough/tone.mp3", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

Job line(std::string text) {
  return Job{"voice1", "eleven_v4", std::move(text), std::nullopt, false};
}

// The world the player's threads see. Threads may outlive a test's last look, so they share it.
struct World {
  std::shared_ptr<Recording> recording = std::make_shared<Recording>();
  std::atomic<int> opened = 0;
  std::atomic<int> speak_calls = 0;
  std::atomic<int> downloads = 0;
  std::atomic<bool> portal_once = false;  // the next download is answered by a web page
  std::atomic<bool> refuse_output = false;
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  test::TempFolder cache;
};

// A player on a recording output, with a stand-in for the speech service whose answer for a
// line is chosen by its text: "quota", "busy", "busy once", "garbage", "garbage once" (the first
// call), "throw", "wait"
// (until `release` is called), anything else the tone.
class Rig {
 public:
  Rig() {
    Services s;
    s.open_output =
        [w = world]() -> std::expected<std::unique_ptr<platform::audio::Output>, std::string> {
      ++w->opened;
      if (w->refuse_output) return std::unexpected(std::string("device busy"));
      return std::make_unique<RecordingOutput>(w->recording);
    };
    s.speak = [w = world](std::string_view key, const Job& job,
                          const eleven::Cancel& stop) -> eleven::Result<std::string> {
      EXPECT_EQ(key, "the-key");
      const int call = ++w->speak_calls;
      if (job.text == "quota") return std::unexpected(eleven::Quota{});
      if (job.text == "busy") return std::unexpected(eleven::Busy{});
      if (job.text == "busy once" && call % 2 == 1) return std::unexpected(eleven::Busy{});
      if (job.text == "garbage") return std::string("not audio");
      if (job.text == "garbage once" && call == 1) return std::string("<html>Sign in</html>");
      if (job.text == "throw") throw std::runtime_error("out of cheese");
      if (job.text == "wait") {
        std::unique_lock lock(w->mutex);
        while (!w->release && !stop->load()) w->released.wait_for(lock, 5ms);
        if (!w->release) return std::unexpected(eleven::Network{});
      }
      return tone();
    };
    s.download = [w = world](std::string_view url,
                             const eleven::Cancel&) -> eleven::Result<std::string> {
      ++w->downloads;
      EXPECT_EQ(url, "https://cdn.test/preview.mp3");
      if (w->portal_once.exchange(false)) return std::string("<!doctype html><p>Sign in</p>");
      return tone();
    };
    s.cache = store::Cache{world->cache.path()};
    s.busy_retry = 10ms;
    player.emplace(Player::start(std::move(s)));
  }

  void release() {
    {
      std::lock_guard lock(world->mutex);
      world->release = true;
    }
    world->released.notify_all();
  }

  void play(std::uint64_t session, std::vector<Job> jobs) {
    player->send(Play{"the-key", std::move(jobs), session});
  }

  // Collects events until `want` has arrived; fails the test after a few seconds.
  std::vector<Event> until(const Event& want) {
    for (int i = 0; i < 1000; ++i) {
      for (auto& e : player->drain()) events.push_back(std::move(e));
      if (std::find(events.begin(), events.end(), want) != events.end()) return events;
      std::this_thread::sleep_for(5ms);
    }
    ADD_FAILURE() << "no " << want;
    return events;
  }
  // Collects what arrives within `wait`.
  std::vector<Event> settle(std::chrono::milliseconds wait = 200ms) {
    std::this_thread::sleep_for(wait);
    for (auto& e : player->drain()) events.push_back(std::move(e));
    return events;
  }
  // Plays the current line to its end once it is playing.
  void finish_line(std::uint64_t session, std::size_t job) {
    until(Playing{session, job});
    recording->play_all();
  }
  std::size_t count(const Event& e) const { return std::count(events.begin(), events.end(), e); }

  std::shared_ptr<World> world = std::make_shared<World>();
  std::shared_ptr<Recording>& recording = world->recording;
  std::atomic<int>& opened = world->opened;
  std::atomic<int>& speak_calls = world->speak_calls;
  std::atomic<int>& downloads = world->downloads;
  std::atomic<bool>& refuse_output = world->refuse_output;
  std::vector<Event> events;
  std::optional<Player> player;
};

TEST(Player, PlaysLinesInOrderAndCachesThem) {
  Rig rig;
  rig.play(1, {line("One."), line("Twö.")});
  rig.finish_line(1, 0);
  rig.finish_line(1, 1);
  rig.until(Finished{1});
  EXPECT_EQ(rig.count(Spent{1, 4}), 2u);  // "Twö." is four characters
  EXPECT_EQ(rig.recording->appended(), 2u);
  EXPECT_EQ(rig.recording->rates(), (std::vector<unsigned>{22050, 22050}));

  // Heard once, never paid for again.
  rig.play(2, {line("One.")});
  rig.finish_line(2, 0);
  rig.until(Finished{2});
  EXPECT_EQ(rig.speak_calls, 2);
  EXPECT_EQ(rig.count(Spent{2, 4}), 0u);
  EXPECT_EQ(rig.opened, 1);  // the device stays open between runs
}

TEST(Player, EmptyRunFinishesAtOnce) {
  Rig rig;
  rig.play(7, {});
  rig.until(Finished{7});
}

TEST(Player, PauseBeforeTheAudioArrivesHoldsTheLine) {
  Rig rig;
  rig.play(1, {line("wait")});
  rig.player->send(Pause{});
  rig.settle(100ms);
  rig.release();
  rig.until(Playing{1, 0});
  EXPECT_TRUE(rig.recording->paused());
  EXPECT_EQ(rig.recording->play(100), 0u);
  rig.player->send(Resume{});
  for (int i = 0; i < 200 && rig.recording->paused(); ++i) std::this_thread::sleep_for(5ms);
  rig.recording->play_all();
  rig.until(Finished{1});
}

TEST(Player, NewPlayAndStopEndTheRunWithoutAnEvent) {
  Rig rig;
  rig.play(1, {line("a"), line("b"), line("c")});
  rig.until(Playing{1, 0});
  rig.play(2, {line("d")});  // replaces the run: its sound stops now
  rig.finish_line(2, 0);
  rig.until(Finished{2});
  // The old run's fetch thread may still report lines it got ahead, under the old id only.
  EXPECT_EQ(rig.count(Playing{1, 1}), 0u);

  rig.play(3, {line("e"), line("f")});
  rig.until(Playing{3, 0});
  rig.player->send(Stop{});
  rig.settle();
  EXPECT_EQ(rig.recording->queued(), 0u);
  for (const auto& e : rig.events) {
    EXPECT_FALSE(std::holds_alternative<Finished>(e) && session_of(e) != 2) << e;
    EXPECT_FALSE(std::holds_alternative<Failed>(e)) << e;
  }
}

// The service charges for a line once it is asked for: a run stopped meanwhile lets the
// request finish into the cache and counts it, and the line costs nothing the next time.
TEST(Player, AStopLetsTheLineUnderWayFinishIntoTheCache) {
  Rig rig;
  rig.play(1, {line("wait"), line("never")});
  for (int i = 0; i < 400 && rig.speak_calls == 0; ++i) std::this_thread::sleep_for(5ms);
  rig.player->send(Stop{});
  rig.settle(100ms);
  rig.release();
  rig.until(Spent{1, 4});
  rig.settle(50ms);
  EXPECT_EQ(rig.count(Playing{1, 0}), 0u) << "the stopped run plays nothing";
  EXPECT_EQ(rig.speak_calls, 1) << "nor asks for its next line";
  rig.play(2, {line("wait")});
  rig.finish_line(2, 0);
  rig.until(Finished{2});
  EXPECT_EQ(rig.speak_calls, 1);
  EXPECT_EQ(rig.count(Spent{2, 4}), 0u);
}

TEST(Player, FailuresEndTheRunWithOneEvent) {
  struct Case {
    std::string text;
    eleven::Error error;
  };
  const Case cases[] = {
      {"quota", eleven::Quota{}},
      {"busy", eleven::Busy{}},  // busy twice
      {"garbage", eleven::Other{"unplayable audio (no audio frames)"}},
      {"throw", eleven::Other{"fetching failed (out of cheese)"}},
  };
  Rig rig;
  std::uint64_t session = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ++session;
    rig.play(session, {line("Fine."), line(c.text), line("Never.")});
    rig.finish_line(session, 0);
    rig.until(Failed{session, 1, c.error});
    rig.settle(50ms);
    EXPECT_EQ(rig.count(Playing{session, 1}), 0u);
    EXPECT_EQ(rig.count(Playing{session, 2}), 0u);
  }
  // A service that is busy once recovers within the retry.
  rig.play(++session, {line("busy once")});
  rig.finish_line(session, 0);
  rig.until(Finished{session});
}

// An answer that is not audio (a sign-in page in the service's place) is never kept as the line:
// the next try asks the service again and plays its audio. Bytes kept before that do not play
// are let go and asked for again.
TEST(Player, OnlyALineThatPlaysIsKept) {
  Rig rig;
  const store::Cache cache{rig.world->cache.path()};
  rig.play(1, {line("garbage once")});
  rig.until(Failed{1, 0, eleven::Other{"unplayable audio (no audio frames)"}});
  EXPECT_FALSE(cache.read("eleven_v4", "voice1", false, "garbage once"));
  rig.play(2, {line("garbage once")});
  rig.finish_line(2, 0);
  rig.until(Finished{2});
  EXPECT_EQ(rig.speak_calls, 2);
  EXPECT_EQ(cache.read("eleven_v4", "voice1", false, "garbage once"), tone());

  cache.keep("eleven_v4", "voice1", false, "Kept.", "<html>Sign in</html>");
  rig.play(3, {line("Kept.")});
  rig.finish_line(3, 0);
  rig.until(Finished{3});
  EXPECT_EQ(rig.speak_calls, 3);
  EXPECT_EQ(cache.read("eleven_v4", "voice1", false, "Kept."), tone());
}

TEST(Player, NoSoundOutputFailsTheRunAndIsTriedAgain) {
  Rig rig;
  rig.refuse_output = true;
  rig.play(1, {line("a")});
  rig.until(Failed{1, 0, eleven::Other{"no sound output (device busy)"}});
  rig.refuse_output = false;
  rig.play(2, {line("a")});
  rig.finish_line(2, 0);
  rig.until(Finished{2});
  EXPECT_EQ(rig.opened, 2);
}

TEST(Player, SpeedIsFollowedWhilePlaying) {
  Rig rig;
  const auto played = [&](std::uint64_t session, float speed) {
    rig.player->speed->store(speed);
    const std::size_t before = rig.recording->played().size();
    rig.play(session, {line("a")});
    rig.finish_line(session, 0);
    rig.until(Finished{session});
    return static_cast<double>(rig.recording->played().size() - before);
  };
  const double normal = played(1, 1.0f);
  EXPECT_NEAR(played(2, 2.0f), normal / 2, normal * 0.1);
  EXPECT_NEAR(played(3, 0.5f), normal * 2, normal * 0.1);

  // A change halfway through a line applies to the rest of it.
  rig.player->speed->store(1.0f);
  rig.play(4, {line("a")});
  rig.until(Playing{4, 0});
  const std::size_t before = rig.recording->played().size();
  rig.recording->play(static_cast<std::size_t>(normal / 2));
  rig.player->speed->store(2.0f);
  rig.recording->play_all();
  rig.until(Finished{4});
  EXPECT_NEAR(static_cast<double>(rig.recording->played().size() - before), normal * 0.75,
              normal * 0.1);
}

TEST(Player, PreviewIsDownloadedOnceAndCostsNothing) {
  Rig rig;
  const Job preview{"", "", "", "https://cdn.test/preview.mp3", false};
  for (std::uint64_t session : {1, 2}) {
    rig.play(session, {preview});
    rig.finish_line(session, 0);
    rig.until(Finished{session});
  }
  EXPECT_EQ(rig.downloads, 1);
  EXPECT_EQ(rig.speak_calls, 0);
  for (const auto& e : rig.events) EXPECT_FALSE(std::holds_alternative<Spent>(e)) << e;
}

// A preview that a captive portal answered with a web page fails and is never kept: the next
// "Hear this voice" fetches it again and plays it.
TEST(Player, OnlyAPreviewThatPlaysIsKept) {
  Rig rig;
  const store::Cache cache{rig.world->cache.path()};
  const Job preview{"", "", "", "https://cdn.test/preview.mp3", false};
  rig.world->portal_once = true;
  rig.play(1, {preview});
  rig.until(Failed{1, 0, eleven::Other{"unplayable audio (no audio frames)"}});
  EXPECT_FALSE(cache.read("sample", "", false, "https://cdn.test/preview.mp3"));
  rig.play(2, {preview});
  rig.finish_line(2, 0);
  rig.until(Finished{2});
  EXPECT_EQ(rig.downloads, 2);
  EXPECT_EQ(cache.read("sample", "", false, "https://cdn.test/preview.mp3"), tone());
}

TEST(Player, CommandsNeverShowTheKey) {
  std::ostringstream out;
  out << Command{Play{"sk_secret_key_123456", {line("a")}, 9}};
  EXPECT_EQ(out.str().find("sk_secret"), std::string::npos);
  EXPECT_EQ(characters("کیا"), 3u);
}

}  // namespace
}  // namespace vorlan::readthrough::player
