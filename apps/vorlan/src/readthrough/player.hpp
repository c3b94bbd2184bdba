#pragma once
// The player of a reading run. The interface thread holds a `Player`: a handle on one playback
// thread, "read-through", that lives as long as the handle: dropping it stops the run, kills a
// request under way and waits for both threads to end. Each run gets a fetch-ahead thread
// that takes the audio of its lines in order from the cache or the speech service, at most three
// ahead, while the playback thread decodes, time-stretches and plays each line in turn and
// reports what happens as events. The interface thread never waits on either: it sends commands
// and drains events.
//
// Every run that ends by itself ends with one final event: `Finished` after its last line,
// `Failed` on an error or when its fetch thread stops without delivering a line. A run ended
// from outside (`Stop`, a new `Play`, the handle dropped) sends nothing more.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "platform/audio.hpp"
#include "readthrough/channel.hpp"
#include "readthrough/service/eleven.hpp"
#include "readthrough/store.hpp"

namespace vorlan::readthrough::player {

// One audio to get and play: a spoken line, or a voice's preview clip.
struct Job {
  std::string voice;                   // empty for a preview
  std::string model;                   // "eleven_v4" or "eleven_flash_v2_5"; empty for a preview
  std::string text;                    // empty for a preview
  std::optional<std::string> preview;  // the clip's address
  bool urdu = false;                   // language of the speech and of the cache key
  friend bool operator==(const Job&, const Job&) = default;
};

struct Play {
  std::string key;  // the speech key; never printed
  std::vector<Job> jobs;
  std::uint64_t session = 0;
  friend bool operator==(const Play&, const Play&) = default;
};
struct Pause {
  friend bool operator==(Pause, Pause) = default;
};
struct Resume {
  friend bool operator==(Resume, Resume) = default;
};
struct Stop {
  friend bool operator==(Stop, Stop) = default;
};
using Command = std::variant<Play, Pause, Resume, Stop>;
// Shows everything but the key.
std::ostream& operator<<(std::ostream& out, const Command& command);

// Job `job` of the run has just started playing.
struct Playing {
  std::uint64_t session = 0;
  std::size_t job = 0;
  friend bool operator==(const Playing&, const Playing&) = default;
};
// A line was freshly synthesised: `characters` Unicode scalar values were charged.
struct Spent {
  std::uint64_t session = 0;
  std::uint64_t characters = 0;
  friend bool operator==(const Spent&, const Spent&) = default;
};
struct Finished {
  std::uint64_t session = 0;
  friend bool operator==(const Finished&, const Finished&) = default;
};
struct Failed {
  std::uint64_t session = 0;
  std::size_t job = 0;
  eleven::Error error;
  friend bool operator==(const Failed&, const Failed&) = default;
};
using Event = std::variant<Playing, Spent, Finished, Failed>;
std::uint64_t session_of(const Event& event);
std::ostream& operator<<(std::ostream& out, const Event& event);

// What the threads use of the world. The defaults are the real ones; tests replace them.
struct Services {
  std::function<std::expected<std::unique_ptr<platform::audio::Output>, std::string>()> open_output;
  // `stop` turns true when the run is over; a request under way may then give up.
  std::function<eleven::Result<std::string>(std::string_view key, const Job& job,
                                            const eleven::Cancel& stop)>
      speak;
  std::function<eleven::Result<std::string>(std::string_view url, const eleven::Cancel& stop)>
      download;
  std::optional<store::Cache> cache;  // none: nothing is cached
  std::chrono::milliseconds busy_retry{2000};

  // ALSA's default device, the service at `endpoint` and the user's cache folder.
  static Services system(const eleven::Endpoint& endpoint = {});
};

class Player {
 public:
  // Starts the playback thread; the program stops when it cannot be started.
  static Player start(Services services = Services::system());
  Player(Player&&) noexcept = default;
  Player& operator=(Player&& other) noexcept;
  ~Player() { shut(); }

  // Fire and forget; dropped when the playback thread is gone.
  void send(Command command) const;
  // Every event waiting, in order, without blocking.
  std::vector<Event> drain();

  // Read by the stretcher at every step; 1 = as spoken.
  std::shared_ptr<std::atomic<float>> speed;

 private:
  Player(std::thread thread, channel::Sender<Command> commands, channel::Receiver<Event> events,
         std::shared_ptr<std::atomic<float>> speed)
      : speed(std::move(speed)),
        thread_(std::move(thread)),
        commands_(std::move(commands)),
        events_(std::move(events)) {}

  // Ends the playback thread and waits for it.
  void shut();

  std::thread thread_;
  std::optional<channel::Sender<Command>> commands_;
  channel::Receiver<Event> events_;
};

// The number of Unicode scalar values of a UTF-8 text: what the service charges.
std::uint64_t characters(std::string_view text);

}  // namespace vorlan::readthrough::player
