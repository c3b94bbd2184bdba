#pragma once
// The read-through's part of the application state: the speech key, the account's voices and
// credits, the library voices, the reading run, the playback handle and the reading settings;
// and the rules that give every spoken line a voice and turn lines into the player's jobs (what
// a stretch of reading costs is in estimate.hpp). Interface thread only; the player's threads
// never see it.
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "readthrough/lines.hpp"
#include "readthrough/player.hpp"
#include "readthrough/service/eleven.hpp"

namespace vorlan_core::script {
struct Script;
}
namespace vorlan::i18n {
struct Strings;
}

namespace vorlan::readthrough {

// The load state of something the service gives.
struct NotYet {
  friend bool operator==(NotYet, NotYet) = default;
};
struct Loading {
  friend bool operator==(Loading, Loading) = default;
};
template <class T>
struct Loaded {
  T value;
  friend bool operator==(const Loaded&, const Loaded&) = default;
};
struct LoadFailed {
  eleven::Error error;
  friend bool operator==(const LoadFailed&, const LoadFailed&) = default;
};
template <class T>
using Fetch = std::variant<NotYet, Loading, Loaded<T>, LoadFailed>;

template <class T>
const T* loaded(const Fetch<T>& fetch) {
  const auto* l = std::get_if<Loaded<T>>(&fetch);
  return l ? &l->value : nullptr;
}

// Which voice the open chooser sets: the narrator's or a character's (by canonical name).
using Choosing = lines::Speaker;

// Where a run is.
struct Ready {
  friend bool operator==(Ready, Ready) = default;
};
struct Playing {
  std::optional<std::size_t> current;  // line index; none while the first line is fetched
  bool paused = false;
  friend bool operator==(const Playing&, const Playing&) = default;
};
struct Finished {
  friend bool operator==(Finished, Finished) = default;
};
struct Failed {
  eleven::Error error;
  std::size_t line = 0;
  friend bool operator==(const Failed&, const Failed&) = default;
};
using State = std::variant<Ready, Playing, Finished, Failed>;

struct Estimates;

// One reading run. Line indices count into `lines`.
struct Session {
  State state = Ready{};
  std::vector<lines::Line> lines;  // from where the run was prepared to the end of the script
  std::uint64_t id = 0;            // the player's events carry it; others are stale
  std::size_t scene_end = 0;       // first line past the scene the run starts in
  std::size_t start = 0;           // the reading range, end exclusive
  std::size_t end = 0;
  std::uint64_t spent = 0;   // service characters spent on fresh lines in this run
  std::size_t base = 0;      // line of the player's job 0
  bool interrupted = false;  // a preview took the player over while this run played
  // What the panel worked out from these lines, each with the key of everything it read
  // (estimate.hpp); a copy of the run shares it.
  mutable std::shared_ptr<Estimates> estimates;
};

// The speech key as far as it is known. Never printed.
struct Key {
  bool loaded = false;              // read from the keyring yet
  std::optional<std::string> text;  // none: there is no key
  bool for_run = false;             // in memory for this run only: no keyring took it
  friend bool operator==(const Key&, const Key&) = default;
};
std::ostream& operator<<(std::ostream& out, const Key& key);

inline constexpr std::string_view kModelV4 = "eleven_v4";
inline constexpr std::string_view kModelFast = "eleven_flash_v2_5";

// The text of a speech-service failure in the interface language.
std::string error_text(const i18n::Strings& strings, const eleven::Error& error);

// Clamps a reading speed to what the player accepts: 0.5 through 2.0.
float clamp_speed(float speed);

struct ReadThrough {
  Key key_state;
  std::string key_draft;  // the key field's text, trimmed
  std::optional<std::string> key_error;
  Fetch<std::vector<eleven::Voice>> voices;  // the account's, in the service's order
  Fetch<eleven::Credits> credits;
  std::optional<std::string> narrator;  // the voice the writer chose for the narrator
  std::optional<Choosing> choosing;
  Fetch<std::vector<eleven::Voice>> library;  // the library's Urdu voices not in the account
  std::optional<std::string> search;          // gender filter of the chooser
  std::optional<std::string> filter;          // style filter of the chooser
  std::optional<std::pair<std::uint64_t, std::string>> preview;  // (session id, voice id)
  std::vector<std::string> adding;     // library voices being added, each once for every request
  std::vector<std::string> paid_only;  // voices the service refused without a paid plan
  std::optional<Session> session;
  std::optional<player::Player> playback;  // started on first use
  std::uint64_t next_session = 0;          // the last session id handed out
  float speed = 1.0f;
  bool fast = false;                         // English lines with the fast, cheaper model
  eleven::Endpoint endpoint;                 // where the voice, credit and library requests go
  std::optional<player::Services> services;  // the player's world; none: the system's

  // True while a preview or a reading run plays: the events are polled then.
  bool polling() const;

  // The key, read from the keyring on first use (a missing key is remembered too).
  std::optional<std::string> key();
  // The playback handle, started on first use with the current speed.
  player::Player& player();

  std::optional<std::string> narrator_voice() const;
  std::optional<std::string> voice_of(const vorlan_core::script::Script& script,
                                      const lines::Speaker& speaker) const;
  // The voice picked for a character by the hash of its upper-cased name.
  std::optional<std::string> chosen_for(std::string_view name) const;
  bool usable(const eleven::Voice& voice) const;
  std::optional<std::string> voice_name(std::string_view voice_id) const;
  // None when any line has no voice: then nothing is played.
  std::optional<std::vector<player::Job>> jobs(const vorlan_core::script::Script& script,
                                               std::span<const lines::Line> lines) const;

 private:
  const eleven::Voice* account_voice(std::string_view id) const;
  bool is_paid_only(std::string_view id) const;
};

}  // namespace vorlan::readthrough
