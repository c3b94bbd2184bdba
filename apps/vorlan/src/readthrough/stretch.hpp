#pragma once
// Time-stretching: a clip played faster or slower without a change of pitch, by
// waveform-similarity overlap-add. Hann-windowed frames are taken from the input at a spacing
// that follows the speed and added at a fixed spacing of half a frame; each frame's start moves
// within a small window to where its waveform best continues the previous frame. Runs on the
// playback side; the speed is read at every step (about every 15 ms).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/audio.hpp"

namespace vorlan::readthrough::stretch {

class Stretch final : public platform::audio::Source {
 public:
  // Reads the whole clip (at least one channel, a rate above 0) and mixes it down to mono.
  Stretch(const platform::audio::Clip& clip, std::shared_ptr<const std::atomic<float>> speed);

  // The next output sample; none at the end.
  std::optional<float> next();

  unsigned rate() const override { return rate_; }
  std::size_t read(std::span<float> out) override;

  std::size_t frame() const { return frame_; }
  std::size_t hop() const { return hop_; }

 private:
  void step();

  std::vector<float> input_;  // N/2 zeros, the mono clip, N zeros
  std::vector<float> window_;
  std::vector<float> tail_;  // windowed second half of the previous frame
  std::vector<float> out_;   // the current step's samples
  std::size_t out_pos_ = 0;
  double pos_ = 0;  // analysis position in input_, in samples
  std::optional<std::size_t> prev_;
  std::size_t frame_ = 0;  // N
  std::size_t hop_ = 0;    // H = N / 2
  unsigned rate_ = 0;
  std::shared_ptr<const std::atomic<float>> speed_;
  bool done_ = false;
};

// N for a sample rate: about 30 ms, even, at least 64.
std::size_t frame_length(unsigned rate);

}  // namespace vorlan::readthrough::stretch
