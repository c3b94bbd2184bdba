#pragma once
// The read-through's settings messages: the speech key, the lists the service sends back, the
// voice chooser, the narrator and character voices, speed and the fast model, adding a library
// voice and the service's web pages.
#include <cstdint>
#include <optional>
#include <string>

#include "readthrough/run.hpp"

namespace vorlan::readthrough {

Task key_input(App& app, std::string text);
Task save_key(App& app);
Task remove_key(App& app);
Task voices_arrived(App& app, SpeechVoices voices);
Task credits_arrived(App& app, SpeechCredits credits);
Task library_arrived(App& app, SpeechVoices voices);
Task choose_voice(App& app, const VoiceChoice& choice);
Task set_narrator(App& app, std::optional<std::string> voice);
Task set_voice(App& app, const CharacterVoice& voice);
Task set_speed(App& app, float speed);
Task add_voice(App& app, const AddVoice& add);
Task voice_added(App& app, VoiceAdded added);
// 0 the key settings page, 1 the pricing page.
Task open_page(std::uint8_t page);

// The background request for the account's credits.
Task ask_credits(const App& app, std::string key);

}  // namespace vorlan::readthrough
