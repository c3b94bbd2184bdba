// MP3 decoding with libmpg123's feed interface, to 32-bit float samples.
#include <mpg123.h>

#include "platform/audio.hpp"

namespace vorlan::platform::audio {
namespace {

struct HandleCloser {
  void operator()(mpg123_handle* h) const { mpg123_delete(h); }
};

}  // namespace

std::expected<Clip, std::string> decode_mp3(std::string_view bytes) {
  int error = MPG123_OK;
  std::unique_ptr<mpg123_handle, HandleCloser> handle(mpg123_new(nullptr, &error));
  if (!handle) return std::unexpected(std::string(mpg123_plain_strerror(error)));
  mpg123_handle* h = handle.get();
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(h);
  for (const long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L}) {
    mpg123_format(h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  }
  if (mpg123_open_feed(h) != MPG123_OK) return std::unexpected(std::string(mpg123_strerror(h)));

  Clip clip;
  std::vector<unsigned char> out(1 << 16);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t in_size = bytes.size();
  while (true) {
    std::size_t done = 0;
    const int status = mpg123_decode(h, in, in_size, out.data(), out.size(), &done);
    in = nullptr;
    in_size = 0;
    const auto* samples = reinterpret_cast<const float*>(out.data());
    clip.samples.insert(clip.samples.end(), samples, samples + done / sizeof(float));
    if (status == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0;
      int encoding = 0;
      mpg123_getformat(h, &rate, &channels, &encoding);
      clip.rate = static_cast<unsigned>(rate);
      clip.channels = static_cast<unsigned>(channels);
      continue;
    }
    if (status == MPG123_OK) continue;
    if (status == MPG123_NEED_MORE || status == MPG123_DONE) break;
    return std::unexpected(std::string(mpg123_strerror(h)));
  }
  if (clip.rate == 0 || clip.channels == 0) return std::unexpected(std::string("no audio frames"));
  return clip;
}

}  // namespace vorlan::platform::audio
