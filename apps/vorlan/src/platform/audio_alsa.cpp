// The ALSA output: the "default" PCM, fed 10 ms at a time by a thread of its own so that the
// callers never wait on the sound card. All PCM calls happen on that thread.
#include <alsa/asoundlib.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "platform/audio.hpp"

namespace vorlan::platform::audio {
namespace {

constexpr unsigned kLatencyMicroseconds = 100'000;

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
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
          snd_pcm_drop(pcm_.get());
          snd_pcm_prepare(pcm_.get());  // ready for the next source
          held = false;
          continue;
        }
        if (paused_) {
          lock.unlock();
          if (snd_pcm_pause(pcm_.get(), 1) < 0) snd_pcm_drop(pcm_.get());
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
        if (snd_pcm_pause(pcm_.get(), 0) < 0) snd_pcm_prepare(pcm_.get());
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
    snd_pcm_drop(pcm_.get());
  }

  bool configure(unsigned rate) {
    if (rate == rate_) return true;
    snd_pcm_drain(pcm_.get());
    if (snd_pcm_set_params(pcm_.get(), SND_PCM_FORMAT_FLOAT, SND_PCM_ACCESS_RW_INTERLEAVED, 1, rate,
                           1, kLatencyMicroseconds) < 0) {
      rate_ = 0;
      return false;
    }
    rate_ = rate;
    return true;
  }

  void write(std::span<const float> samples) {
    int failures = 0;
    while (!samples.empty()) {
      const snd_pcm_sframes_t n = snd_pcm_writei(pcm_.get(), samples.data(), samples.size());
      if (n < 0) {
        // Under-runs and suspends recover, and an unprepared PCM is prepared; a device that
        // keeps failing loses this chunk rather than hold the thread.
        if (++failures > 3) return;
        if (snd_pcm_recover(pcm_.get(), static_cast<int>(n), 1) < 0 &&
            snd_pcm_prepare(pcm_.get()) < 0) {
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
  snd_pcm_t* raw = nullptr;
  if (const int error = snd_pcm_open(&raw, name, SND_PCM_STREAM_PLAYBACK, 0); error < 0) {
    return std::unexpected(std::string(snd_strerror(error)));
  }
  return std::make_unique<AlsaOutput>(Pcm(raw));
}

}  // namespace vorlan::platform::audio
