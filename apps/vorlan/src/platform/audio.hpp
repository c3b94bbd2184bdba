#pragma once
// Sound: mono sources pulled by an output, the default ALSA output, a recording output for tests,
// and MP3 decoding. The ALSA output plays on a thread of its own; every call on an output returns
// at once.
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan::platform::audio {

// A stream of mono samples (-1..1) at a fixed rate, pulled by whoever plays it.
class Source {
 public:
  virtual ~Source() = default;
  virtual unsigned rate() const = 0;  // Hz
  // Fills the front of `out` and returns how many samples it wrote; fewer than asked only at
  // the end of the stream.
  virtual std::size_t read(std::span<float> out) = 0;
};

// A queue of sources played one after the other.
class Output {
 public:
  virtual ~Output() = default;
  virtual void append(std::unique_ptr<Source> source) = 0;
  // Pausing holds the queue where it is; sources appended meanwhile wait too.
  virtual void pause() = 0;
  virtual void resume() = 0;
  // Drops every source; the sound stops at once.
  virtual void stop() = 0;
  // Sources queued or still playing.
  virtual std::size_t queued() const = 0;
};

// An ALSA playback device by name ("default", "null"); the error is ALSA's text.
[[nodiscard]] std::expected<std::unique_ptr<Output>, std::string> open_device(const char* name);
// The "default" device.
[[nodiscard]] std::expected<std::unique_ptr<Output>, std::string> open_default();

// What a recording output has been given and has played. Tests play it by hand with `play`,
// standing in for the sound card's clock.
class Recording {
 public:
  // Pulls up to `samples` samples through the queue unless paused; returns how many it got.
  std::size_t play(std::size_t samples);
  // Plays every queued source to its end (unless paused).
  std::size_t play_all();

  std::vector<float> played() const;
  std::vector<unsigned> rates() const;  // of the sources appended, in order
  std::size_t appended() const;
  bool paused() const;
  std::size_t queued() const;

 private:
  friend class RecordingOutput;
  mutable std::mutex mutex_;
  std::deque<std::unique_ptr<Source>> queue_;
  std::vector<float> played_;
  std::vector<unsigned> rates_;
  bool paused_ = false;
};

class RecordingOutput final : public Output {
 public:
  explicit RecordingOutput(std::shared_ptr<Recording> recording)
      : recording_(std::move(recording)) {}
  void append(std::unique_ptr<Source> source) override;
  void pause() override;
  void resume() override;
  void stop() override;
  std::size_t queued() const override;

 private:
  std::shared_ptr<Recording> recording_;
};

// A whole decoded clip: interleaved samples.
struct Clip {
  std::vector<float> samples;
  unsigned channels = 1;
  unsigned rate = 0;  // Hz
};

// Decodes a complete MP3 held in memory; the error is the decoder's text.
[[nodiscard]] std::expected<Clip, std::string> decode_mp3(std::string_view bytes);

}  // namespace vorlan::platform::audio
