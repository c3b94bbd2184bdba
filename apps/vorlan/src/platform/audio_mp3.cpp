// MP3 decoding with libmpg123's feed interface, to 32-bit float samples.
#include <mpg123.h>

#include "platform/audio.hpp"
#include "platform/system_library.hpp"

namespace vorlan::platform::audio {
namespace {

// The libmpg123 functions this layer calls. The header gives some of them other names (its
// mpg123_param is mpg123_param2), and the library is asked for each by the header's name.
#define VORLAN_MPG123_NAME(function) VORLAN_MPG123_TEXT(function)
// The second level makes the preprocessor expand the argument before # turns it into text. With #
// applied directly in VORLAN_MPG123_NAME, a renamed function would be looked up under the name
// written in load() and not under the one the header maps it to.
#define VORLAN_MPG123_TEXT(function) #function
// The header's renames apply inside decltype as well, so each pointer has the type of the very
// function that load() asks for.
struct Mpg123 {
  decltype(&::mpg123_new) make = nullptr;
  decltype(&::mpg123_delete) free = nullptr;
  decltype(&::mpg123_param) param = nullptr;
  decltype(&::mpg123_format_none) format_none = nullptr;
  decltype(&::mpg123_format) format = nullptr;
  decltype(&::mpg123_open_feed) open_feed = nullptr;
  decltype(&::mpg123_decode) decode = nullptr;
  decltype(&::mpg123_getformat) getformat = nullptr;
  decltype(&::mpg123_strerror) strerror = nullptr;
  decltype(&::mpg123_plain_strerror) plain_strerror = nullptr;
};

// All or nothing: the && chain stops at the first function that cannot be taken, and the caller
// gets an error instead of a partly filled table.
std::expected<Mpg123, std::string> load() {
  auto library = open_library("libmpg123.so.0");
  if (!library) return std::unexpected(library.error());
  Mpg123 m;
  if (!(take(*library, m.make, VORLAN_MPG123_NAME(mpg123_new)) &&
        take(*library, m.free, VORLAN_MPG123_NAME(mpg123_delete)) &&
        take(*library, m.param, VORLAN_MPG123_NAME(mpg123_param)) &&
        take(*library, m.format_none, VORLAN_MPG123_NAME(mpg123_format_none)) &&
        take(*library, m.format, VORLAN_MPG123_NAME(mpg123_format)) &&
        take(*library, m.open_feed, VORLAN_MPG123_NAME(mpg123_open_feed)) &&
        take(*library, m.decode, VORLAN_MPG123_NAME(mpg123_decode)) &&
        take(*library, m.getformat, VORLAN_MPG123_NAME(mpg123_getformat)) &&
        take(*library, m.strerror, VORLAN_MPG123_NAME(mpg123_strerror)) &&
        take(*library, m.plain_strerror, VORLAN_MPG123_NAME(mpg123_plain_strerror))))
    return std::unexpected(std::string("libmpg123.so.0 lacks the decoding functions"));
  return m;
}
#undef VORLAN_MPG123_TEXT
#undef VORLAN_MPG123_NAME

// Opened once for the process, by the first MP3 decoded, and never changed after.
const std::expected<Mpg123, std::string>& loaded() {
  // A local static is initialised once even when several threads arrive together. A failure is
  // kept too, so a library that could not be loaded is not tried again.
  static const std::expected<Mpg123, std::string> mpg123 = load();
  return mpg123;
}

// For what runs once a handle is made, and so once the library is loaded.
const Mpg123& mpg() {
  // Dereferencing an expected that holds an error is undefined, so loaded() must have been checked
  // first, as decode_mp3 does at its top.
  return *loaded();
}

// Runs on each way out of decode_mp3 once a handle exists; unique_ptr does not call it for a null
// handle.
struct HandleCloser {
  void operator()(mpg123_handle* h) const { mpg().free(h); }
};

}  // namespace

std::expected<Clip, std::string> decode_mp3(std::string_view bytes) {
  if (!loaded()) return std::unexpected(loaded().error());
  int error = MPG123_OK;
  std::unique_ptr<mpg123_handle, HandleCloser> handle(mpg().make(nullptr, &error));
  // Without a handle there is only the error code to describe; the later failures ask the handle
  // itself through strerror.
  if (!handle) return std::unexpected(std::string(mpg().plain_strerror(error)));
  mpg123_handle* h = handle.get();
  mpg().param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Clears the accepted output formats so that the loop below allows float samples only, in mono
  // or stereo. The cast of the output bytes to float further down depends on this.
  mpg().format_none(h);
  for (const long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L}) {
    mpg().format(h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  }
  if (mpg().open_feed(h) != MPG123_OK) return std::unexpected(std::string(mpg().strerror(h)));

  Clip clip;
  // Room for 65536 bytes, or 16384 floats, in one pass.
  std::vector<unsigned char> out(1 << 16);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t in_size = bytes.size();
  while (true) {
    std::size_t done = 0;
    // The first pass hands over the entire input; later passes give none and only draw out what
    // the decoder still holds.
    const int status = mpg().decode(h, in, in_size, out.data(), out.size(), &done);
    in = nullptr;
    in_size = 0;
    const auto* samples = reinterpret_cast<const float*>(out.data());
    // Samples are kept before the status is looked at, because a pass that ends the loop may have
    // delivered some as well. The count is in bytes: 4608 of them add 1152 floats.
    clip.samples.insert(clip.samples.end(), samples, samples + done / sizeof(float));
    if (status == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0;
      int encoding = 0;
      mpg().getformat(h, &rate, &channels, &encoding);
      clip.rate = static_cast<unsigned>(rate);
      clip.channels = static_cast<unsigned>(channels);
      continue;
    }
    if (status == MPG123_OK) continue;
    // No further input will come, so a decoder asking for more has given all it can, and this is a
    // normal end just like DONE.
    if (status == MPG123_NEED_MORE || status == MPG123_DONE) break;
    return std::unexpected(std::string(mpg().strerror(h)));
  }
  // The rate starts at 0 and is set only when a format is announced, so bytes without any
  // recognisable audio end here and not as an empty clip.
  if (clip.rate == 0 || clip.channels == 0) return std::unexpected(std::string("no audio frames"));
  return clip;
}

}  // namespace vorlan::platform::audio
