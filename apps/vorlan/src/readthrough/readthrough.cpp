/*
 * Gives spoken lines their voices and turns them into the player's jobs. Building jobs asks for
 * the voice of each line's speaker: the narrator's choice, the character's profile voice, or a
 * pick by hash from the usable voices. These rules only read the loaded voices, the credits and
 * the list of refused voices, so their answers can change as those arrive. The key and the
 * playback handle are filled in on first use and then kept.
 */
#include "readthrough/readthrough.hpp"

#include <algorithm>

#include <vorlan_core/script.hpp>
#include <vorlan_core/text.hpp>

#include "interface/strings/strings.hpp"

namespace vorlan::readthrough {
namespace {

namespace text = vorlan_core::text;

bool is_premium_category(std::string_view category) {
  return category == "famous" || category == "professional" || category == "high_quality";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Key& key) {
  if (!key.loaded) return out << "key not read";
  return out << (key.text ? "a key" : "no key");
}

std::string error_text(const i18n::Strings& strings, const eleven::Error& error) {
  // The error's alternatives stand in the table's order.
  static_assert(std::variant_size_v<eleven::Error> ==
                static_cast<std::size_t>(i18n::SpeechError::Other) + 1);
  // Stays empty unless the error is Other, the one alternative whose own message is passed on.
  std::string_view message;
  if (const auto* other = std::get_if<eleven::Other>(&error)) message = other->message;
  return strings.read_error(static_cast<i18n::SpeechError>(error.index()), message);
}

float clamp_speed(float speed) {
  // NaN compares false with both bounds, so std::clamp would hand it back unchanged.
  if (!(speed == speed)) return 1.0f;  // NaN
  return std::clamp(speed, 0.5f, 2.0f);
}

std::optional<std::string> ReadThrough::key() {
  if (!key_state.loaded) key_state = Key{true, store::load_key()};
  return key_state.text;
}

bool ReadThrough::polling() const {
  return preview.has_value() || (session && std::holds_alternative<Playing>(session->state));
}

// A new player starts at speed 1, so the current setting is stored right after the start. Changing
// `speed` later does not reach a running player through here.
player::Player& ReadThrough::player() {
  if (!playback) {
    playback.emplace(
        player::Player::start(services ? *services : player::Services::system(endpoint)));
    playback->speed->store(clamp_speed(speed));
  }
  return *playback;
}

// The pointer goes into `voices` and dangles once that list is replaced.
const eleven::Voice* ReadThrough::account_voice(std::string_view id) const {
  const auto* list = loaded(voices);
  if (!list) return nullptr;
  const auto found = std::find_if(list->begin(), list->end(),
                                  [id](const eleven::Voice& v) { return v.voice_id == id; });
  return found == list->end() ? nullptr : &*found;
}

bool ReadThrough::is_paid_only(std::string_view id) const {
  return std::find(paid_only.begin(), paid_only.end(), id) != paid_only.end();
}

bool ReadThrough::usable(const eleven::Voice& voice) const {
  if (is_paid_only(voice.voice_id)) return false;
  // Until the credits are loaded the plan counts as not free, and only voices already refused are
  // ruled out.
  const auto* account = loaded(credits);
  if (account && account->free) {
    if (voice.public_owner_id || voice.library) return false;
    if (is_premium_category(voice.category)) return false;
  }
  return true;
}

std::optional<std::string> ReadThrough::narrator_voice() const {
  if (narrator && !is_paid_only(*narrator)) {
    const auto* list = loaded(voices);
    const eleven::Voice* voice = account_voice(*narrator);
    // A choice that the list cannot judge, being unloaded, empty or without that voice, is kept as
    // it is.
    if (!list || list->empty() || !voice) return narrator;
    if (usable(*voice)) return narrator;
  }
  const auto* list = loaded(voices);
  if (!list) return std::nullopt;
  for (const auto& v : *list) {
    if (usable(v)) return v.voice_id;
  }
  return std::nullopt;
}

// The same name keeps its voice while the candidates stay the same. With five usable voices, one
// of them the narrator's, four candidates remain, and a hash of 10 picks index 2.
std::optional<std::string> ReadThrough::chosen_for(std::string_view name) const {
  const auto* list = loaded(voices);
  if (!list) return std::nullopt;
  const auto narrator_id = narrator_voice();
  std::vector<const eleven::Voice*> candidates;
  for (const auto& v : *list) {
    if (usable(v) && (!narrator_id || v.voice_id != *narrator_id)) candidates.push_back(&v);
  }
  // With no other usable voice, the character shares the narrator's.
  if (candidates.empty()) return narrator_id;
  const std::uint64_t hash = text::fnv1a64(text::to_upper(name));
  return candidates[hash % candidates.size()]->voice_id;
}

std::optional<std::string> ReadThrough::voice_of(const vorlan_core::script::Script& script,
                                                 const lines::Speaker& speaker) const {
  const auto* character = std::get_if<lines::Character>(&speaker);
  if (!character) return narrator_voice();
  const auto* profile = script.profile(character->name);
  if (!profile || !profile->voice) return chosen_for(character->name);
  const std::string& id = *profile->voice;
  // Tested before the list is looked at, so a refused voice is dropped even while the voices are
  // unloaded; the pick then gives none.
  if (is_paid_only(id)) return chosen_for(character->name);
  const auto* list = loaded(voices);
  const eleven::Voice* voice = account_voice(id);
  if (!list || list->empty() || !voice) return id;
  if (usable(*voice)) return id;
  return chosen_for(character->name);
}

std::optional<std::string> ReadThrough::voice_name(std::string_view voice_id) const {
  const eleven::Voice* voice = account_voice(voice_id);
  if (!voice) return std::nullopt;
  return voice->name;
}

std::optional<std::vector<player::Job>> ReadThrough::jobs(
    const vorlan_core::script::Script& script, std::span<const lines::Line> lines) const {
  std::vector<player::Job> out;
  out.reserve(lines.size());
  for (const auto& line : lines) {
    auto voice = voice_of(script, line.speaker);
    if (!voice) return std::nullopt;
    // Right-to-left lines take kModelV4 even when `fast` is set.
    const std::string_view model = fast && !line.rtl ? kModelFast : kModelV4;
    out.push_back(
        player::Job{std::move(*voice), std::string(model), line.text, std::nullopt, line.rtl});
  }
  return out;
}

}  // namespace vorlan::readthrough
