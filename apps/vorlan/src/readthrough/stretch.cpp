/*
 * Turns a clip into a mono sample stream whose length follows a speed that may change while it
 * plays. The constructor copies the whole clip, mixed down and padded with silence, into input_
 * and prepares the window. next() and read() both drain out_ through out_pos_ and call step() when
 * it runs empty, so calls to the two can be mixed and carry on one stream. A step() yields half a
 * frame and leaves the windowed other half in tail_ for the next; the last one hands over tail_
 * alone and sets done_.
 */
#include "readthrough/stretch.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace vorlan::readthrough::stretch {
namespace {

// The plain dot product of two runs of `n` samples, summed in eight lanes so that the compiler
// can vectorise it.
float dot(const float* a, const float* b, std::size_t n) {
  float lanes[8] = {};
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    for (std::size_t j = 0; j < 8; ++j) lanes[j] += a[i + j] * b[i + j];
  }
  float sum = 0;
  // Takes what the blocks of eight leave over: with n = 661 the lanes cover 656 samples and this
  // loop the last 5.
  for (; i < n; ++i) sum += a[i] * b[i];
  for (const float lane : lanes) sum += lane;
  return sum;
}

}  // namespace

std::size_t frame_length(unsigned rate) {
  // Dividing before doubling keeps the length even, so hop_ is exactly half of it: 44100 Hz gives
  // 2 * 661 = 1322.
  const std::size_t n = 2 * ((3 * static_cast<std::size_t>(rate)) / 200);
  return n >= 65 ? n : 64;
}

Stretch::Stretch(const platform::audio::Clip& clip, std::shared_ptr<const std::atomic<float>> speed)
    : frame_(frame_length(clip.rate)),
      hop_(frame_ / 2),
      rate_(clip.rate),
      speed_(std::move(speed)) {
  const std::size_t channels = std::max(1u, clip.channels);
  const std::size_t frames = (clip.samples.size() + channels - 1) / channels;
  input_.reserve(frame_ / 2 + frames + frame_);
  // The first frame's rising half falls on this silence instead of on the clip's opening.
  input_.assign(frame_ / 2, 0.0f);
  for (std::size_t at = 0; at < clip.samples.size(); at += channels) {
    const std::size_t group = std::min(channels, clip.samples.size() - at);
    float sum = 0;
    for (std::size_t c = 0; c < group; ++c) sum += clip.samples[at + c];
    // The last group may hold fewer samples than there are channels, so the mean is taken over its
    // own size.
    input_.push_back(sum / static_cast<float>(group));
  }
  input_.resize(input_.size() + frame_, 0.0f);
  window_.resize(frame_);
  // Dividing by frame_ and not frame_ - 1 makes window_[i] + window_[i + hop_] equal 1, so
  // overlapped halves keep the level.
  for (std::size_t i = 0; i < frame_; ++i) {
    window_[i] = static_cast<float>(
        0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / frame_));
  }
  tail_.assign(hop_, 0.0f);
  out_.reserve(hop_);
}

std::optional<float> Stretch::next() {
  while (out_pos_ >= out_.size()) {
    if (done_) return std::nullopt;
    step();
  }
  return out_[out_pos_++];
}

std::size_t Stretch::read(std::span<float> out) {
  std::size_t written = 0;
  while (written < out.size()) {
    if (out_pos_ >= out_.size()) {
      if (done_) break;
      step();
      continue;
    }
    const std::size_t n = std::min(out.size() - written, out_.size() - out_pos_);
    std::copy_n(out_.begin() + static_cast<std::ptrdiff_t>(out_pos_), n, out.begin() + written);
    out_pos_ += n;
    written += n;
  }
  return written;
}

void Stretch::step() {
  const std::size_t len = input_.size();
  const std::size_t n = frame_;
  const std::size_t h = hop_;
  const double rounded = std::round(pos_);
  std::size_t g = rounded <= 0 ? 0
                  : rounded >= static_cast<double>(std::numeric_limits<std::size_t>::max())
                      ? std::numeric_limits<std::size_t>::max()
                      : static_cast<std::size_t>(rounded);
  g = std::min(g, len);

  if (prev_) {
    // Where the input runs straight on from the previous frame's first half; at a steady speed of
    // 1, g is already there and the search is skipped.
    const std::size_t c = *prev_ + h;
    if (c != g && c + h <= len) {
      const float* reference = input_.data() + c;
      const std::size_t lo = g >= h / 2 ? g - h / 2 : 0;
      const std::size_t hi = std::max(lo, std::min(len >= n ? len - n : 0, g + h / 2));
      std::optional<std::size_t> best;
      float best_score = 0;
      for (std::size_t k = lo; k <= hi && k + h <= len; ++k) {
        const float score = dot(input_.data() + k, reference, h);
        // Ties go to the later offset.
        if (!best || !(score < best_score)) {
          best = k;
          best_score = score;
        }
      }
      if (best) g = *best;
    }
  }

  out_.clear();
  out_pos_ = 0;
  if (g + n > len) {
    out_.assign(tail_.begin(), tail_.end());
    done_ = true;
    return;
  }
  const float* frame = input_.data() + g;
  out_.resize(h);
  for (std::size_t i = 0; i < h; ++i) out_[i] = frame[i] * window_[i] + tail_[i];
  for (std::size_t i = 0; i < h; ++i) tail_[i] = frame[h + i] * window_[h + i];
  prev_ = g;
  // pos_ moves on from itself and not from the aligned g, so the shifts never add up to a drift
  // from the speed asked for.
  pos_ += static_cast<double>(speed_->load(std::memory_order_relaxed)) * static_cast<double>(h);
}

}  // namespace vorlan::readthrough::stretch
