// The ALSA output: the "default" PCM, fed 10 ms at a time by a thread of its own so that the
// callers never wait on the sound card. All PCM calls happen on that thread.
#include <alsa/asoundlib.h>

#include <atomic>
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
      count_ = queue_.size();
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
      count_ = 0;
      dropping_ = true;
    }
    wake_.notify_all();
  }
  std::size_t queued() const override { return count_; }

 private:
  void feed() {
    std::vector<float> chunk;
    bool held = false;  // the PCM is paused or dropped while the queue is paused
    while (true) {
      Source* source = nullptr;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] {
          return closing_ || dropping_ || (!queue_.empty() && !paused_) || (paused_ && !held);
        });
        if (closing_) break;
        if (dropping_) {
          dropping_ = false;
          lock.unlock();
          snd_pcm_drop(pcm_.get());
          held = false;
          continue;
        }
        if (paused_) {
          lock.unlock();
          if (snd_pcm_pause(pcm_.get(), 1) < 0) snd_pcm_drop(pcm_.get());
          held = true;
          continue;
        }
        source = queue_.front().get();
      }
      if (held) {
        if (snd_pcm_pause(pcm_.get(), 0) < 0) snd_pcm_prepare(pcm_.get());
        held = false;
      }
      if (!configure(source->rate())) {
        finish_front(source);
        continue;
      }
      chunk.resize(std::max(1u, rate_ / 100));
      const std::size_t n = source->read(chunk);
      write(std::span(chunk).first(n));
      if (n < chunk.size()) finish_front(source);
    }
    snd_pcm_drop(pcm_.get());
  }

  // Removes the source just played, unless a stop already took it away.
  void finish_front(Source* source) {
    std::lock_guard lock(mutex_);
    if (!queue_.empty() && queue_.front().get() == source) queue_.pop_front();
    count_ = queue_.size();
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
    while (!samples.empty()) {
      const snd_pcm_sframes_t n = snd_pcm_writei(pcm_.get(), samples.data(), samples.size());
      if (n < 0) {
        if (snd_pcm_recover(pcm_.get(), static_cast<int>(n), 1) < 0) return;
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
  std::atomic<std::size_t> count_ = 0;
  bool paused_ = false;
  bool dropping_ = false;
  bool closing_ = false;
  std::thread worker_;  // last: starts once everything above exists
};

}  // namespace

std::expected<std::unique_ptr<Output>, std::string> open_default() {
  snd_pcm_t* raw = nullptr;
  if (const int error = snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, 0); error < 0) {
    return std::unexpected(std::string(snd_strerror(error)));
  }
  return std::make_unique<AlsaOutput>(Pcm(raw));
}

}  // namespace vorlan::platform::audio
