/*
 * Checks that MP3 bytes decode into clips and that outputs play queued sample sources. The
 * decoding tests pass a whole file as a string and look at the clip's rate and channels, and for
 * the fixture its length. The output tests share one counting source: a recording output is
 * stepped by hand, so the order can be checked sample by sample, while an ALSA output is fed in
 * the background and polled through queued(). Tests that need an encoder or a sound device skip
 * when there is none.
 */
#include "platform/audio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <thread>

#include "../support/child.hpp"
#include "platform/process.hpp"

namespace vorlan::platform::audio {
namespace {

using namespace std::chrono_literals;

// A file that cannot be opened gives an empty string, which the decoder refuses, so the caller's
// assertion on the clip fails.
std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(Mp3, DecodesTheFixture) {
  const auto clip = decode_mp3(slurp(std::string(VORLAN_TEST_DATA) + "/readthrough/tone.mp3"));
  ASSERT_TRUE(clip.has_value()) << clip.error();
  EXPECT_EQ(clip->rate, 22050u);
  EXPECT_EQ(clip->channels, 1u);
  // A quarter second, give or take the encoder's padding.
  EXPECT_NEAR(static_cast<double>(clip->samples.size()), 0.25 * 22050, 0.1 * 22050);
}

TEST(Mp3, DecodesStereoMadeNow) {
  if (!test::has_program("lame")) GTEST_SKIP() << "lame is needed to make the clip";
  test::TempFolder dir;
  // A raw stereo stream: 440 Hz left, silence right, 0.5 s at 44.1 kHz.
  std::string raw;
  for (int i = 0; i < 22050; ++i) {
    const auto v =
        static_cast<std::int16_t>(10000 * std::sin(2 * std::numbers::pi * 440 * i / 44100));
    // Interleaves the channels, left then right, two bytes each: 22050 frames make 88200 bytes.
    for (const std::int16_t s : {v, std::int16_t(0)})
      raw.append(reinterpret_cast<const char*>(&s), 2);
  }
  const auto mp3 = dir.path() / "s.mp3";
  const auto made = process::run({{"lame", "--quiet", "-r", "-s", "44.1", "--bitwidth", "16",
                                   "--signed", "--little-endian", "-m", "s", "-", mp3.string()},
                                  raw,
                                  20s,
                                  {}});
  ASSERT_TRUE(made && made->exit_code == 0);
  const auto clip = decode_mp3(slurp(mp3));
  ASSERT_TRUE(clip.has_value()) << clip.error();
  EXPECT_EQ(clip->rate, 44100u);
  EXPECT_EQ(clip->channels, 2u);
}

TEST(Mp3, RefusesWhatIsNotMp3) {
  EXPECT_FALSE(decode_mp3("").has_value());
  EXPECT_FALSE(decode_mp3("<html>not audio</html>").has_value());
}

// A source of `n` samples counting up from 1.
class Ramp final : public Source {
 public:
  explicit Ramp(std::size_t n) : n_(n) {}
  unsigned rate() const override { return 8000; }
  // The position lasts between calls, so a short buffer is continued by the next read. With n = 3
  // and room for 2, the calls return 2 (samples 1, 2), 1 (sample 3), then 0.
  std::size_t read(std::span<float> out) override {
    std::size_t i = 0;
    for (; i < out.size() && at_ < n_; ++i) out[i] = static_cast<float>(++at_);
    return i;
  }

 private:
  std::size_t n_;
  std::size_t at_ = 0;
};

TEST(RecordingOutput, PlaysInOrderAndHonoursPauseAndStop) {
  auto recording = std::make_shared<Recording>();
  RecordingOutput out(recording);
  out.append(std::make_unique<Ramp>(3));
  out.append(std::make_unique<Ramp>(2));
  EXPECT_EQ(out.queued(), 2u);
  // Four samples use up the first ramp (1, 2, 3) and take the 1 of the second, so one source stays
  // queued.
  EXPECT_EQ(recording->play(4), 4u);
  EXPECT_EQ(out.queued(), 1u);
  out.pause();
  EXPECT_EQ(recording->play(10), 0u);
  out.resume();
  // Only the second ramp's 2 is left, so the pause lost nothing.
  EXPECT_EQ(recording->play_all(), 1u);
  EXPECT_EQ(recording->played(), (std::vector<float>{1, 2, 3, 1, 2}));
  out.append(std::make_unique<Ramp>(5));
  out.stop();
  EXPECT_EQ(out.queued(), 0u);
}

TEST(AlsaOutput, PlaysOnTheDefaultDevice) {
  auto out = open_default();
  if (!out) GTEST_SKIP() << "no sound device: " << out.error();
  (*out)->append(std::make_unique<Ramp>(800));
  // Waits at most 2 s for 800 samples, a tenth of a second at 8 kHz.
  for (int i = 0; i < 100 && (*out)->queued() > 0; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ((*out)->queued(), 0u);
}

// ALSA's null device takes samples like a card, so the feeding thread can be seen at work
// without sound hardware.
TEST(AlsaOutput, FeedsPausesAndStopsOnTheNullDevice) {
  auto out = open_device("null");
  if (!out) GTEST_SKIP() << "no ALSA null device: " << out.error();
  Output& o = **out;
  // Pausing before the append keeps the feeding thread from taking samples before the check.
  o.pause();
  o.append(std::make_unique<Ramp>(8000));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(o.queued(), 1u);  // held while paused
  o.resume();
  for (int i = 0; i < 250 && o.queued() > 0; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(o.queued(), 0u);
  o.append(std::make_unique<Ramp>(80'000'000));  // hours at 8 kHz
  o.stop();
  // Read without polling, so stop() must have emptied the queue by the time it returns.
  EXPECT_EQ(o.queued(), 0u);
}

}  // namespace
}  // namespace vorlan::platform::audio
