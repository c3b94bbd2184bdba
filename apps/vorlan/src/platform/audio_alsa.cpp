// The ALSA output: the "default" PCM, fed 10 ms at a time by a thread of its own so that the
// callers never wait on the sound card. All PCM calls happen on that thread.
#include <alsa/asoundlib.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "platform/audio.hpp"
#include "platform/system_library.hpp"

namespace vorlan::platform::audio {
namespace {

constexpr unsigned kLatencyMicroseconds = 100'000;

// The ALSA functions this layer calls.
struct Alsa {
  decltype(&::snd_pcm_close) pcm_close = nullptr;
  decltype(&::snd_pcm_drain) pcm_drain = nullptr;
  decltype(&::snd_pcm_drop) pcm_drop = nullptr;
  decltype(&::snd_pcm_open) pcm_open = nullptr;
  decltype(&::snd_pcm_pause) pcm_pause = nullptr;
  decltype(&::snd_pcm_prepare) pcm_prepare = nullptr;
  decltype(&::snd_pcm_recover) pcm_recover = nullptr;
  decltype(&::snd_pcm_set_params) pcm_set_params = nullptr;
  decltype(&::snd_pcm_writei) pcm_writei = nullptr;
  decltype(&::snd_strerror) strerror = nullptr;
};

std::expected<Alsa, std::string> load() {
  auto library = open_library("libasound.so.2");
  if (!library) return std::unexpected(library.error());
  Alsa a;
  if (!(take(*library, a.pcm_close, "snd_pcm_close") &&
        take(*library, a.pcm_drain, "snd_pcm_drain") &&
        take(*library, a.pcm_drop, "snd_pcm_drop") && take(*library, a.pcm_open, "snd_pcm_open") &&
        take(*library, a.pcm_pause, "snd_pcm_pause") &&
        take(*library, a.pcm_prepare, "snd_pcm_prepare") &&
        take(*library, a.pcm_recover, "snd_pcm_recover") &&
        take(*library, a.pcm_set_params, "snd_pcm_set_params") &&
        take(*library, a.pcm_writei, "snd_pcm_writei") &&
        take(*library, a.strerror, "snd_strerror")))
    return std::unexpected(std::string("libasound.so.2 lacks the PCM functions"));
  return a;
}

// Opened once for the process, by the first output opened, and never changed after.
const std::expected<Alsa, std::string>& loaded() {
  static const std::expected<Alsa, std::string> alsa = load();
  return alsa;
}

// For what runs once an output is open, and so once the library is loaded.
const Alsa& alsa() {
  return *loaded();
}

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { alsa().pcm_close(pcm); }
};
using Pcm = std::unique_ptr<snd_pcm_t, PcmCloser>;

class AlsaOutput final : public Output {
 public:
  explicit AlsaOutput(Pcm pcm) : pcm_(std::move(pcm)), worker_([this] { feed(); }) {}
  ~AlsaOutput() override {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
      queue_.clear();
    }
    wake_.notify_all();
    worker_.join();
  }

  void append(std::unique_ptr<Source> source) override {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(source));
      count_ = queue_.size() + (playing_ ? 1 : 0);
    }
    wake_.notify_all();
  }
  void pause() override {
    std::lock_guard lock(mutex_);
    paused_ = true;
  }
  void resume() override {
    {
      std::lock_guard lock(mutex_);
      paused_ = false;
    }
    wake_.notify_all();
  }
  void stop() override {
    {
      std::lock_guard lock(mutex_);
      queue_.clear();
      playing_ = false;
      count_ = 0;
      dropping_ = true;
    }
    wake_.notify_all();
  }
  std::size_t queued() const override { return count_; }

 private:
  // The feeding thread owns the source it plays; a stop only tells it to drop that source.
  void feed() {
    std::vector<float> chunk;
    std::unique_ptr<Source> current;
    bool held = false;  // the PCM is paused (or dropped) while the queue is paused
    while (true) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] {
          return closing_ || dropping_ || (!paused_ && (current || !queue_.empty())) ||
                 (paused_ && !held);
        });
        if (closing_) break;
        if (dropping_) {
          dropping_ = false;
          current.reset();
          lock.unlock();
          alsa().pcm_drop(pcm_.get());
          alsa().pcm_prepare(pcm_.get());  // ready for the next source
          held = false;
          continue;
        }
        if (paused_) {
          lock.unlock();
          if (alsa().pcm_pause(pcm_.get(), 1) < 0) alsa().pcm_drop(pcm_.get());
          held = true;
          continue;
        }
        if (!current) {
          current = std::move(queue_.front());
          queue_.pop_front();
          playing_ = true;
        }
      }
      if (held) {
        if (alsa().pcm_pause(pcm_.get(), 0) < 0) alsa().pcm_prepare(pcm_.get());
        held = false;
      }
      std::size_t n = 0;
      if (configure(current->rate())) {
        chunk.resize(std::max(1u, rate_ / 100));
        n = current->read(chunk);
        write(std::span(chunk).first(n));
      }
      if (n < chunk.size() || n == 0) {
        std::lock_guard lock(mutex_);
        current.reset();
        if (!dropping_) {
          playing_ = false;
          count_ = queue_.size();
        }
      }
    }
    alsa().pcm_drop(pcm_.get());
  }

  bool configure(unsigned rate) {
    if (rate == rate_) return true;
    alsa().pcm_drain(pcm_.get());
    if (alsa().pcm_set_params(pcm_.get(), SND_PCM_FORMAT_FLOAT, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                              rate, 1, kLatencyMicroseconds) < 0) {
      rate_ = 0;
      return false;
    }
    rate_ = rate;
    return true;
  }

  void write(std::span<const float> samples) {
    int failures = 0;
    while (!samples.empty()) {
      const snd_pcm_sframes_t n = alsa().pcm_writei(pcm_.get(), samples.data(), samples.size());
      if (n < 0) {
        // Under-runs and suspends recover, and an unprepared PCM is prepared; a device that
        // keeps failing loses this chunk rather than hold the thread.
        if (++failures > 3) return;
        if (alsa().pcm_recover(pcm_.get(), static_cast<int>(n), 1) < 0 &&
            alsa().pcm_prepare(pcm_.get()) < 0) {
          return;
        }
        continue;
      }
      samples = samples.subspan(static_cast<std::size_t>(n));
    }
  }

  Pcm pcm_;
  unsigned rate_ = 0;  // the PCM's configured rate; 0 before the first source
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::unique_ptr<Source>> queue_;
  std::atomic<std::size_t> count_ = 0;  // queue_ and the source being played
  bool playing_ = false;
  bool paused_ = false;
  bool dropping_ = false;
  bool closing_ = false;
  std::thread worker_;  // last: starts once everything above exists
};

}  // namespace

std::expected<std::unique_ptr<Output>, std::string> open_default() {
  return open_device("default");
}

std::expected<std::unique_ptr<Output>, std::string> open_device(const char* name) {
  if (!loaded()) return std::unexpected(loaded().error());
  snd_pcm_t* raw = nullptr;
  if (const int error = alsa().pcm_open(&raw, name, SND_PCM_STREAM_PLAYBACK, 0); error < 0) {
    return std::unexpected(std::string(alsa().strerror(error)));
  }
  return std::make_unique<AlsaOutput>(Pcm(raw));
}

}  // namespace vorlan::platform::audio
