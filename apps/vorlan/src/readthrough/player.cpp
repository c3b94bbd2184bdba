// The playback loop and the fetch-ahead loop of a reading run.
//
//   interface --commands--> playback thread "read-through" (one, for the life of the Player)
//                              | starts, per run
//                              v
//                           fetch thread --audio (at most 3)--> playback thread
//   interface <--events---- playback and fetch threads
#include "readthrough/player.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "readthrough/stretch.hpp"

namespace vorlan::readthrough::player {
namespace {

using namespace std::chrono_literals;
namespace audio = platform::audio;

// The playback thread looks at its commands and its audio this often.
constexpr auto kStep = 40ms;
// Fetched lines waiting to be played.
constexpr std::size_t kAhead = 3;

using Fetched = eleven::Result<std::string>;  // the MP3 bytes of one job, or why not

// ---- Fetch thread --------------------------------------------------------------------------

// Waits out `wait`, or less once the run is over.
void pause_unless_stopped(std::chrono::milliseconds wait, const std::atomic<bool>& stop) {
  const auto until = std::chrono::steady_clock::now() + wait;
  while (!stop.load() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(wait, 20ms));
  }
}

// A line asked of the service is waited for even when its run stops meanwhile: the service
// charges for it all the same, so it goes into the cache and is counted. Only the player's end
// (`abandon`) gives it up.
Fetched get_line(const Job& job, std::string_view key, std::uint64_t session,
                 const channel::Sender<Event>& events, const Services& services,
                 const std::shared_ptr<const std::atomic<bool>>& stop,
                 const std::shared_ptr<const std::atomic<bool>>& abandon) {
  if (services.cache) {
    if (auto bytes = services.cache->read(job.model, job.voice, job.urdu, job.text)) {
      if (audio::decode_mp3(*bytes)) return *std::move(bytes);
      // What was kept for the line does not play: it is asked for again.
      services.cache->forget(job.model, job.voice, job.urdu, job.text);
    }
  }
  auto spoken = services.speak(key, job, abandon);
  if (!spoken && std::holds_alternative<eleven::Busy>(spoken.error()) && !stop->load()) {
    pause_unless_stopped(services.busy_retry, *stop);
    if (!stop->load()) spoken = services.speak(key, job, abandon);
  }
  if (!spoken) return spoken;
  // An answer that is not audio (a sign-in page put in the service's place) is never kept as the
  // line's: the next try asks the service again.
  if (const auto clip = audio::decode_mp3(*spoken); !clip)
    return std::unexpected(eleven::Error{eleven::Other{"unplayable audio (" + clip.error() + ")"}});
  if (services.cache) services.cache->keep(job.model, job.voice, job.urdu, job.text, *spoken);
  (void)events.send(Spent{session, characters(job.text)});
  return spoken;
}

Fetched get_preview(const std::string& url, const Services& services,
                    const std::shared_ptr<const std::atomic<bool>>& stop) {
  if (services.cache) {
    if (auto bytes = services.cache->read("sample", "", false, url)) {
      if (audio::decode_mp3(*bytes)) return *std::move(bytes);
      // A preview kept by an earlier version without a look, that does not play: fetched again.
      services.cache->forget("sample", "", false, url);
    }
  }
  auto clip = services.download(url, stop);
  if (!clip) return clip;
  // As for lines: what does not decode (a sign-in page answering in the preview's place) is
  // never kept as the voice's preview, so the next try fetches it again.
  if (const auto decoded = audio::decode_mp3(*clip); !decoded)
    return std::unexpected(
        eleven::Error{eleven::Other{"unplayable audio (" + decoded.error() + ")"}});
  if (services.cache) services.cache->keep("sample", "", false, url, *clip);
  return clip;
}

void fetch(std::uint64_t session, std::string key, std::vector<Job> jobs,
           std::shared_ptr<const std::atomic<bool>> stop,
           std::shared_ptr<const std::atomic<bool>> abandon, channel::Sender<Fetched> audio,
           channel::Sender<Event> events, Services services,
           std::shared_ptr<std::atomic<bool>> finished) {
  struct Mark {
    std::atomic<bool>& flag;
    ~Mark() { flag.store(true); }
  } mark{*finished};
  // Nothing may escape this thread: a failure becomes the line's error, so that the playback
  // thread always learns why the audio stopped coming.
  try {
    for (const Job& job : jobs) {
      if (stop->load()) return;
      Fetched result = job.preview ? get_preview(*job.preview, services, stop)
                                   : get_line(job, key, session, events, services, stop, abandon);
      const bool failed = !result.has_value();
      if (!audio.send(std::move(result)) || failed) return;
    }
  } catch (const std::exception& e) {
    (void)audio.send(
        std::unexpected(eleven::Other{std::string("fetching failed (") + e.what() + ")"}));
  } catch (...) {
    (void)audio.send(std::unexpected(eleven::Other{"fetching failed"}));
  }
}

// ---- Playback thread -----------------------------------------------------------------------

// A fetch thread that was still finishing a line when its run ended, and whether it has ended.
struct Finishing {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> ended;
};

// Joins the threads that have ended; with `all`, waits for every one.
void reap(std::vector<Finishing>& finishing, bool all) {
  std::erase_if(finishing, [all](Finishing& f) {
    if (!all && !f.ended->load()) return false;
    if (f.thread.joinable()) f.thread.join();
    return true;
  });
}

// The fetch thread of one run, owned by the run's scope: leaving it stops the thread before its
// next line. A thread still waiting for the service's answer to a line is left to finish it (the
// line is paid for) among the player's finishing threads, which the player waits for, cutting
// their requests, when it ends. Declared before the run's audio receiver, which goes first and
// so frees a thread waiting to hand over.
class Fetcher {
 public:
  Fetcher(std::shared_ptr<std::atomic<bool>> stop, std::vector<Finishing>& finishing)
      : stop_(std::move(stop)), finishing_(finishing) {}
  Fetcher(const Fetcher&) = delete;
  Fetcher& operator=(const Fetcher&) = delete;
  ~Fetcher() {
    stop_->store(true);
    reap(finishing_, false);
    if (thread_.joinable()) finishing_.push_back({std::move(thread_), ended_});
  }
  void start(std::thread thread) { thread_ = std::move(thread); }
  const std::shared_ptr<std::atomic<bool>>& ended() const { return ended_; }

 private:
  std::shared_ptr<std::atomic<bool>> stop_;
  std::shared_ptr<std::atomic<bool>> ended_ = std::make_shared<std::atomic<bool>>(false);
  std::vector<Finishing>& finishing_;
  std::thread thread_;
};

// How a run ended, and what the loop does next.
struct Idle {};
struct Closed {};
using RunEnd = std::variant<Idle, Play, Closed>;

class Reader {
 public:
  Reader(channel::Receiver<Command> commands, channel::Sender<Event> events,
         std::shared_ptr<std::atomic<float>> speed, Services services)
      : commands_(std::move(commands)),
        events_(std::move(events)),
        speed_(std::move(speed)),
        services_(std::move(services)) {}

  void loop() {
    std::optional<Play> next;
    while (true) {
      if (!next) {
        auto command = commands_.recv();
        if (!command) break;  // the Player is gone
        if (auto* play = std::get_if<Play>(&*command)) next = std::move(*play);
        continue;  // Pause, Resume and Stop mean nothing while idle
      }
      const Play play = std::move(*next);
      next.reset();
      const RunEnd end = run_guarded(play);
      if (std::holds_alternative<Closed>(end)) break;
      if (const auto* again = std::get_if<Play>(&end)) next = *again;
    }
    abandon_->store(true);
    reap(finishing_, true);
    output_.reset();
  }

 private:
  // One run with whatever it throws turned into its final event.
  RunEnd run_guarded(const Play& play) {
    std::size_t job = 0;
    std::shared_ptr<std::atomic<bool>> stop;
    try {
      return run(play, job, stop);
    } catch (const std::exception& e) {
      end_run(stop);
      fail(play.session, job, std::string("playback failed (") + e.what() + ")");
    } catch (...) {
      end_run(stop);
      fail(play.session, job, "playback failed");
    }
    return Idle{};
  }

  RunEnd run(const Play& play, std::size_t& job, std::shared_ptr<std::atomic<bool>>& stop) {
    const std::uint64_t s = play.session;
    if (!output_) {
      auto opened = services_.open_output();
      if (!opened) {
        fail(s, 0, "no sound output (" + opened.error() + ")");
        return Idle{};
      }
      output_ = std::move(*opened);
    }
    output_->stop();  // a fresh queue, not paused
    output_->resume();

    stop = std::make_shared<std::atomic<bool>>(false);
    Fetcher fetcher(stop, finishing_);
    auto [audio_in, audio] = channel::bounded<Fetched>(kAhead);
    try {
      fetcher.start(std::thread(fetch, s, play.key, play.jobs, stop, abandon_, std::move(audio_in),
                                events_, services_, fetcher.ended()));
    } catch (const std::system_error& e) {
      fail(s, 0, std::string("couldn't start fetching (") + e.what() + ")");
      return Idle{};
    }

    for (job = 0; job < play.jobs.size(); ++job) {
      // Commands that came while the last line finished come before the next line starts.
      if (auto end = commands()) {
        end_run(stop);
        return *std::move(end);
      }
      std::optional<Fetched> fetched;
      while (!fetched) {
        auto got = audio.recv_for(kStep);
        if (got) {
          fetched = std::move(*got);
        } else if (got.error() == channel::RecvError::Closed) {
          // The fetch thread ended without this line; say so rather than leave the run hanging.
          end_run(stop);
          fail(s, job, "the audio stopped coming");
          return Idle{};
        } else if (auto end = commands()) {
          end_run(stop);
          return *std::move(end);
        }
      }
      if (!*fetched) {
        end_run(stop);
        (void)events_.send(Failed{s, job, fetched->error()});
        return Idle{};
      }
      auto clip = audio::decode_mp3(**fetched);
      if (!clip) {
        end_run(stop);
        fail(s, job, "unplayable audio (" + clip.error() + ")");
        return Idle{};
      }
      output_->append(std::make_unique<stretch::Stretch>(*clip, speed_));
      (void)events_.send(Playing{s, job});
      while (output_->queued() > 0) {
        if (auto end = commands()) {
          end_run(stop);
          return *std::move(end);
        }
        std::this_thread::sleep_for(kStep);
      }
    }
    end_run(stop);
    (void)events_.send(Finished{s});
    return Idle{};
  }

  // The commands waiting now; a value when one of them ends the run.
  std::optional<RunEnd> commands() {
    while (true) {
      auto command = commands_.try_recv();
      if (!command) {
        if (command.error() == channel::RecvError::Closed) return Closed{};
        return std::nullopt;
      }
      if (std::holds_alternative<Pause>(*command)) output_->pause();
      if (std::holds_alternative<Resume>(*command)) output_->resume();
      if (std::holds_alternative<Stop>(*command)) return Idle{};
      if (auto* play = std::get_if<Play>(&*command)) return std::move(*play);
    }
  }

  // The fetch thread stops before its next line and the sound stops at once; the audio channel
  // closes when the run's scope ends, failing a fetch thread that waits to hand over.
  void end_run(const std::shared_ptr<std::atomic<bool>>& stop) {
    if (stop) stop->store(true);
    if (output_) output_->stop();
  }

  void fail(std::uint64_t session, std::size_t job, std::string text) {
    (void)events_.send(Failed{session, job, eleven::Other{std::move(text)}});
  }

  channel::Receiver<Command> commands_;
  channel::Sender<Event> events_;
  std::shared_ptr<std::atomic<float>> speed_;
  Services services_;
  std::unique_ptr<audio::Output> output_;  // opened by the first run, kept open
  // Set when the player ends: requests still under way are given up.
  std::shared_ptr<std::atomic<bool>> abandon_ = std::make_shared<std::atomic<bool>>(false);
  std::vector<Finishing> finishing_;
};

}  // namespace

std::uint64_t characters(std::string_view text) {
  std::uint64_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

Services Services::system(const eleven::Endpoint& endpoint) {
  Services s;
  s.open_output = audio::open_default;
  s.speak = [endpoint](std::string_view key, const Job& job, const eleven::Cancel& stop) {
    return eleven::speak(key, job.voice, job.model, job.text, job.urdu, endpoint, stop);
  };
  s.download = [endpoint](std::string_view url, const eleven::Cancel& stop) {
    return eleven::download(url, endpoint, stop);
  };
  s.cache = store::user_cache();
  return s;
}

Player Player::start(Services services) {
  auto [commands, commands_out] = channel::unbounded<Command>();
  auto [events_in, events] = channel::unbounded<Event>();
  auto speed = std::make_shared<std::atomic<float>>(1.0f);
  try {
    std::thread thread(
        [reader = std::make_shared<Reader>(std::move(commands_out), std::move(events_in), speed,
                                           std::move(services))] { reader->loop(); });
    pthread_setname_np(thread.native_handle(), "read-through");
    return Player(std::move(thread), std::move(commands), std::move(events), std::move(speed));
  } catch (const std::system_error&) {
    std::fputs("start the read-through thread\n", stderr);
    std::abort();
  }
}

// Closing the command channel ends the run under way and then the playback loop.
void Player::shut() {
  commands_.reset();
  if (thread_.joinable()) thread_.join();
}

Player& Player::operator=(Player&& other) noexcept {
  if (this == &other) return *this;
  shut();
  speed = std::move(other.speed);
  thread_ = std::move(other.thread_);
  commands_ = std::move(other.commands_);
  other.commands_.reset();
  events_ = std::move(other.events_);
  return *this;
}

void Player::send(Command command) const {
  if (commands_) (void)commands_->send(std::move(command));
}

std::vector<Event> Player::drain() {
  std::vector<Event> out;
  while (auto event = events_.try_recv()) out.push_back(std::move(*event));
  return out;
}

std::uint64_t session_of(const Event& event) {
  return std::visit([](const auto& e) { return e.session; }, event);
}

std::ostream& operator<<(std::ostream& out, const Command& command) {
  struct Show {
    std::ostream& out;
    void operator()(const Play& p) const {
      out << "Play(session " << p.session << ", " << p.jobs.size() << " jobs)";
    }
    void operator()(Pause) const { out << "Pause"; }
    void operator()(Resume) const { out << "Resume"; }
    void operator()(Stop) const { out << "Stop"; }
  };
  std::visit(Show{out}, command);
  return out;
}

std::ostream& operator<<(std::ostream& out, const Event& event) {
  struct Show {
    std::ostream& out;
    void operator()(const Playing& e) const {
      out << "Playing(" << e.session << ", " << e.job << ")";
    }
    void operator()(const Spent& e) const {
      out << "Spent(" << e.session << ", " << e.characters << ")";
    }
    void operator()(const Finished& e) const { out << "Finished(" << e.session << ")"; }
    void operator()(const Failed& e) const {
      out << "Failed(" << e.session << ", " << e.job << ", " << e.error << ")";
    }
  };
  std::visit(Show{out}, event);
  return out;
}

}  // namespace vorlan::readthrough::player
