/*
 * Checks the time stretcher, which changes how long a clip plays without changing its pitch.
 * Output is pulled from it sample by sample, or in blocks with read, until it runs out. The speed
 * sits in a shared atomic, so a test can change it between pulls. Most checks count the output or
 * measure its frequency, and allow for the silence of one hop that comes before the sound.
 */
#include "readthrough/stretch.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vorlan::readthrough::stretch {
namespace {

using platform::audio::Clip;

std::shared_ptr<std::atomic<float>> speed_of(float value) {
  return std::make_shared<std::atomic<float>>(value);
}

Clip sine(double hz, double seconds, unsigned rate = 24000, unsigned channels = 1) {
  Clip clip{{}, channels, rate};
  const auto n = static_cast<std::size_t>(seconds * rate);
  for (std::size_t i = 0; i < n; ++i) {
    const auto v = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * i / rate));
    for (unsigned c = 0; c < channels; ++c) clip.samples.push_back(v);
  }
  return clip;
}

// Takes what is left, so after a partial read it returns only the remainder.
std::vector<float> drain(Stretch& s) {
  std::vector<float> out;
  while (auto v = s.next()) out.push_back(*v);
  return out;
}

// The frequency of a near-sine from the upward zero crossings of its middle 80 %, located
// between samples.
double dominant_hz(const std::vector<float>& x, unsigned rate) {
  // A tenth is dropped at each end, which keeps the silent padding out of the measurement.
  const std::size_t from = x.size() / 10;
  const std::size_t to = x.size() - x.size() / 10;
  double first = -1;
  double last = -1;
  // Starts at -1 because n crossings enclose n - 1 cycles: crossings at 10, 110 and 210 give 2
  // cycles over 200 samples.
  int cycles = -1;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      // A straight line between the two samples: -0.1 followed by 0.3 crosses a quarter of the way
      // along. The condition above keeps the divisor from being zero.
      const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (first < 0) first = t;
      last = t;
      ++cycles;
    }
  }
  return cycles > 0 ? cycles * rate / (last - first) : 0;
}

TEST(Stretch, FrameLength) {
  // The values fit 3 % of the rate, rounded down to an even number and at least 64: 44100 gives
  // 1323, so 1322, while 2100 gives 63 and is raised to 64.
  EXPECT_EQ(frame_length(44100), 1322u);
  EXPECT_EQ(frame_length(24000), 720u);
  EXPECT_EQ(frame_length(8000), 240u);
  EXPECT_EQ(frame_length(2100), 64u);
  EXPECT_EQ(frame_length(1), 64u);
}

TEST(Stretch, KeepsPitchAndScalesDuration) {
  // Long enough that the fixed padding of about two hops stays well inside the 2 %.
  const unsigned rate = 16000;
  const Clip clip = sine(220, 5.0, rate);
  for (const float speed : {0.5f, 0.8f, 1.0f, 1.5f, 2.0f}) {
    SCOPED_TRACE(speed);
    Stretch s(clip, speed_of(speed));
    const auto out = drain(s);
    const double expected = static_cast<double>(clip.samples.size()) / speed;
    EXPECT_NEAR(static_cast<double>(out.size()), expected, 0.02 * expected);
    EXPECT_NEAR(dominant_hz(out, rate), 220.0, 0.02 * 220.0);
  }
}

TEST(Stretch, SpeedOneIsTheInputDelayedByAHop) {
  Clip clip{{}, 1, 8000};
  // The factor (i % 7) / 7 makes the signal jagged, so output shifted by even one sample would
  // miss the tolerance.
  for (int i = 0; i < 1000; ++i) clip.samples.push_back(std::sin(0.05f * i) * (i % 7) / 7.0f);
  Stretch s(clip, speed_of(1.0f));
  const auto out = drain(s);
  ASSERT_GE(out.size(), clip.samples.size() + s.hop());
  for (std::size_t i = 0; i < s.hop(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
  for (std::size_t i = 0; i < clip.samples.size(); ++i) {
    ASSERT_NEAR(out[s.hop() + i], clip.samples[i], 1e-5) << i;
  }
}

TEST(Stretch, EmptyClipIsThreeHopsOfSilence) {
  Stretch s(Clip{{}, 1, 8000}, speed_of(1.0f));
  const auto out = drain(s);
  EXPECT_EQ(out.size(), 3 * s.hop());
  for (const float v : out) EXPECT_EQ(v, 0.0f);
  // Asking again after the end still gives nothing.
  EXPECT_EQ(s.next(), std::nullopt);
}

TEST(Stretch, SpeedChangesAtTheNextStep) {
  const Clip clip = sine(200, 2.0);
  auto speed = speed_of(1.0f);
  Stretch s(clip, speed);
  std::vector<float> out(clip.samples.size() / 2);  // the first second at 1.0
  ASSERT_EQ(s.read(out), out.size());
  speed->store(2.0f);
  const auto rest = drain(s);
  // About half the input is left, played twice as fast.
  const double expected = (clip.samples.size() / 2.0 + s.hop()) / 2.0;
  // The extra hop of tolerance covers a change that takes effect at the next step, not at the very
  // next sample.
  EXPECT_NEAR(static_cast<double>(rest.size()), expected, 0.02 * expected + s.hop());
  EXPECT_NEAR(dominant_hz(rest, 24000), 200.0, 4.0);
  // No jump at the seam: the first samples after the change follow the waveform.
  float largest_step = 0;
  for (std::size_t i = 1; i < 200; ++i)
    largest_step = std::max(largest_step, std::abs(rest[i] - rest[i - 1]));
  // A 200 Hz sine of amplitude 0.5 at 24000 Hz moves at most about 0.026 between samples, at
  // either speed since the pitch is kept; 0.05 leaves less than twice that.
  EXPECT_LT(largest_step, 0.05f);
}

TEST(Stretch, StereoIsTheMeanOfItsChannels) {
  // The pairs average to 0.4 and -0.2. The last group has one sample and is divided by one, giving
  // 1.0 rather than 0.5.
  Clip stereo{{0.2f, 0.6f, -0.4f, 0.0f, 1.0f}, 2, 8000};  // a short last group
  Stretch s(stereo, speed_of(1.0f));
  const auto out = drain(s);
  ASSERT_GE(out.size(), s.hop() + 3);
  EXPECT_FLOAT_EQ(out[s.hop()], 0.4f);
  EXPECT_FLOAT_EQ(out[s.hop() + 1], -0.2f);
  EXPECT_FLOAT_EQ(out[s.hop() + 2], 1.0f);
  EXPECT_EQ(s.rate(), 8000u);
}

}  // namespace
}  // namespace vorlan::readthrough::stretch
