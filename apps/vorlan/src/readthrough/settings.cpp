// Everything around a reading run: the speech key from the settings, the account voices, the
// library voices and the credits as they arrive, the voice chooser, the narrator's and the
// characters' voices, speed and the fast model, adding a library voice, and the service's pages.
#include "readthrough/settings.hpp"

#include <algorithm>

#include <vorlan_core/text.hpp>

#include "app/app.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "platform/service_key.hpp"
#include "readthrough/background.hpp"
#include "readthrough/store.hpp"

namespace vorlan::readthrough {
namespace {

// The speech service's own web pages.
constexpr std::string_view kWebPages = "https://elevenlabs.io";

// None means that no chooser should be open. The return after the switch covers a value outside
// the three cases.
std::optional<Choosing> choosing_of(const VoiceChoice& choice) {
  switch (choice.target) {
    case VoiceChoice::For::Nobody:
      return std::nullopt;
    case VoiceChoice::For::Narrator:
      return Choosing{lines::Narrator{}};
    case VoiceChoice::For::Character:
      return Choosing{lines::Character{choice.character}};
  }
  return std::nullopt;
}

// The call blocks, so it runs in the background on its own copies of the key and endpoint, and
// touches no `App` state there. The second function wraps the result in the message that brings it
// back.
Task ask_voices(std::string key, eleven::Endpoint endpoint) {
  return background<Message>(
      [key = std::move(key), endpoint = std::move(endpoint)] {
        return eleven::voices(key, endpoint);
      },
      [](SpeechVoices r) { return Message::read_voices(std::move(r)); });
}

Task ask_library(std::string key, eleven::Endpoint endpoint) {
  return background<Message>(
      [key = std::move(key), endpoint = std::move(endpoint)] {
        return eleven::library_voices(key, endpoint);
      },
      [](SpeechVoices r) { return Message::read_library(std::move(r)); });
}

}  // namespace

Task ask_credits(const App& app, std::string key) {
  return background<Message>(
      [key = std::move(key), endpoint = app.read_through.endpoint] {
        return eleven::credits(key, endpoint);
      },
      [](SpeechCredits r) { return Message::read_credits(std::move(r)); });
}

// Asks for all three lists at once. Voices and library entries already loaded stay in place while
// fresh ones are on their way, but the credits go back to loading each time. Without a key nothing
// is asked and no state changes.
Task refresh(App& app) {
  auto& rt = app.read_through;
  const auto key = rt.key();
  if (!key) return Task::none();
  if (!loaded(rt.voices)) rt.voices = Loading{};
  rt.credits = Loading{};
  if (!loaded(rt.library)) rt.library = Loading{};
  return Task::batch(
      {ask_voices(*key, rt.endpoint), ask_credits(app, *key), ask_library(*key, rt.endpoint)});
}

// Typing clears the last complaint about the key; the draft is judged only in `save_key`.
Task key_input(App& app, std::string text) {
  auto& rt = app.read_through;
  rt.key_draft = std::string(vorlan_core::text::trim(text));
  rt.key_error.reset();
  return Task::none();
}

// The steps run from check to store to use. A key of the wrong shape, or a store failure that does
// not allow use for this run, leaves an error beside the untouched draft and keeps the former key
// state. Otherwise the key is taken up, the draft is emptied and the lists are fetched with it.
Task save_key(App& app) {
  auto& rt = app.read_through;
  const std::string key(vorlan_core::text::trim(rt.key_draft));
  if (!eleven::plausible_key(key)) {
    rt.key_error = i18n::view_strings_for(app.is_urdu()).readthrough.not_a_key;
    return Task::none();
  }
  const auto kept = store::save_key(key);
  if (!kept) {
    if (!service_key::kept_for_run(kept.error())) {
      rt.key_error =
          std::string(i18n::strings_for(app.ui_language).key_not_kept) + ": " + kept.error();
      return Task::none();
    }
    // Without a keyring the key serves this run from memory, never written anywhere.
    app.toast(i18n::key_kept_for_run(app.is_urdu(), kept.error() == service_key::kNoKeyring),
              std::nullopt, false);
  }
  // The last value is true when the key was not stored and lives only for this run.
  rt.key_state = Key{true, key, !kept};
  rt.key_draft.clear();
  rt.key_error.reset();
  return refresh(app);
}

// The run is stopped before the key it was started with goes away. Voices and credits belong to
// the account behind that key, so both return to their unasked state.
Task remove_key(App& app) {
  auto& rt = app.read_through;
  stop(app);
  store::remove_key();
  rt.key_state = Key{true, std::nullopt};
  rt.voices = NotYet{};
  rt.credits = NotYet{};
  return Task::none();
}

// A narrator missing from the new list is dropped, since its id no longer names a voice of the
// account. A failed request says nothing about which voices exist, so the narrator then stays.
Task voices_arrived(App& app, SpeechVoices voices) {
  auto& rt = app.read_through;
  if (!voices) {
    rt.voices = LoadFailed{std::move(voices.error())};
    return Task::none();
  }
  const bool kept = !rt.narrator || std::ranges::any_of(*voices, [&](const eleven::Voice& v) {
    return v.voice_id == *rt.narrator;
  });
  if (!kept) rt.narrator.reset();
  // This must come after the narrator check, because it moves the list away.
  rt.voices = Loaded<std::vector<eleven::Voice>>{std::move(*voices)};
  return Task::none();
}

Task credits_arrived(App& app, SpeechCredits credits) {
  auto& rt = app.read_through;
  if (!credits) {
    rt.credits = LoadFailed{std::move(credits.error())};
    return Task::none();
  }
  // `paid_only` is emptied once the account turns out not to be on the free plan; on the free plan
  // it stays as it is.
  if (!credits->free) rt.paid_only.clear();
  rt.credits = Loaded<eleven::Credits>{*credits};
  return Task::none();
}

Task library_arrived(App& app, SpeechVoices voices) {
  auto& rt = app.read_through;
  if (!voices) {
    rt.library = LoadFailed{std::move(voices.error())};
    return Task::none();
  }
  if (const auto* account = loaded(rt.voices)) {
    // Library voices the account already has are left out. Both id and name must match, so a voice
    // with the same id under another name stays listed.
    std::erase_if(*voices, [&](const eleven::Voice& v) {
      return std::ranges::any_of(*account, [&](const eleven::Voice& a) {
        return a.voice_id == v.voice_id && a.name == v.name;
      });
    });
  }
  rt.library = Loaded<std::vector<eleven::Voice>>{std::move(*voices)};
  return Task::none();
}

// Works as a toggle: choosing the target whose chooser is open closes it, another target moves the
// chooser there, and `Nobody` closes it.
Task choose_voice(App& app, const VoiceChoice& choice) {
  auto& open = app.read_through.choosing;
  const auto wanted = choosing_of(choice);
  if (!wanted || (open && *open == *wanted))
    open.reset();
  else
    open = wanted;
  return Task::none();
}

Task set_narrator(App& app, std::optional<std::string> voice) {
  app.read_through.narrator = std::move(voice);
  app.read_through.choosing.reset();
  return voice_changed(app);
}

// The view points into `voice`, which outlives the call to the editor. An empty `voice.voice`
// passes none on.
Task set_voice(App& app, const CharacterVoice& voice) {
  std::optional<std::string_view> id;
  if (voice.voice) id = *voice.voice;
  app.editor.set_voice(voice.character, id);
  app.read_through.choosing.reset();
  return voice_changed(app);
}

// The clamped value is kept for later and also stored in the playback under way, if there is one,
// so both hold the same speed.
Task set_speed(App& app, float speed) {
  auto& rt = app.read_through;
  rt.speed = clamp_speed(speed);
  if (rt.playback) rt.playback->speed->store(rt.speed);
  return Task::none();
}

// Does nothing without a key, a loaded library, or an entry with an owner's id. The id joins
// `adding` before the request starts, and `voice_added` looks for it there. The job gets copies of
// owner, id and name, as the library list may be replaced while it runs.
Task add_voice(App& app, const AddVoice& add) {
  auto& rt = app.read_through;
  const auto key = rt.key();
  if (!key) return Task::none();
  const auto* library = loaded(rt.library);
  if (!library) return Task::none();
  const auto found = std::ranges::find(*library, add.library_voice, &eleven::Voice::voice_id);
  if (found == library->end() || !found->public_owner_id) return Task::none();
  rt.adding.push_back(add.library_voice);
  return background<Message>(
      [key = *key, owner = *found->public_owner_id, id = found->voice_id, name = found->name,
       endpoint = rt.endpoint] {
        return eleven::add_library_voice(key, owner, id, name, endpoint);
      },
      [character = add.character, id = add.library_voice](eleven::Result<std::string> r) {
        return Message::read_voice_added(VoiceAdded{character, id, std::move(r)});
      });
}

// Settles one addition in three steps: take it off `adding`, move the voice from the library list
// to the account's, then put it to use. On failure only the first step happens and the error is
// shown, so the voice stays in the library list and can be tried again.
Task voice_added(App& app, VoiceAdded added) {
  auto& rt = app.read_through;
  // Another document put in place meanwhile let go of the addition (leave_document).
  // Each answer settles its own request: others may be under way beside it.
  const auto asked = std::ranges::find(rt.adding, added.library_voice);
  const bool asked_here = asked != rt.adding.end();
  if (asked_here) rt.adding.erase(asked);
  if (!added.added) {
    app.toast(error_text(i18n::strings_for(app.ui_language), added.added.error()), std::nullopt,
              false);
    return Task::none();
  }
  const std::string& id = *added.added;
  if (auto* library = std::get_if<Loaded<std::vector<eleven::Voice>>>(&rt.library)) {
    auto& list = library->value;
    const auto found = std::ranges::find(list, added.library_voice, &eleven::Voice::voice_id);
    if (found != list.end()) {
      // Copied out before the erase, which would leave `found` dangling.
      eleven::Voice voice = *found;
      list.erase(found);
      if (auto* account = std::get_if<Loaded<std::vector<eleven::Voice>>>(&rt.voices)) {
        // In the account the voice goes by the id the service answered with, and the owner's id is
        // dropped because only library voices carry one. Sorting again puts the newcomer in its
        // place.
        voice.voice_id = id;
        voice.public_owner_id.reset();
        account->value.push_back(std::move(voice));
        eleven::sort_voices(account->value);
      }
    }
  }
  // The voice is the account's wherever it was asked; the narrator is a preference. A
  // character's voice belongs to the script it was chosen in, which may be gone by now.
  if (!added.character) return app.update(Message::read_set_narrator(id));
  if (!asked_here) return Task::none();
  return app.update(Message::read_set_voice(CharacterVoice{id, *added.character}));
}

// Any number other than 0 opens the pricing page.
Task open_page(std::uint8_t page) {
  const std::string_view path = page == 0 ? "/app/settings/api-keys" : "/pricing";
  return Task::send(Message::open_url(std::string(kWebPages) + std::string(path)));
}

}  // namespace vorlan::readthrough
