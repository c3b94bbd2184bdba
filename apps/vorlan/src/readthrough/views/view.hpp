#pragma once
// The read-through's screens, built from the application state on every view: the floating
// panel of a reading run (view_panel.cpp), the voice chooser (view_chooser.cpp), the key card
// and the voice button (view_key.cpp), and the words that describe a voice (view_words.cpp).
#include <optional>
#include <string>
#include <string_view>

#include <toolkit/element.hpp>

#include "app/message_payloads.hpp"
#include "interface/strings/ui_lang.hpp"
#include "readthrough/readthrough.hpp"

namespace vorlan {
struct App;
}

namespace vorlan::readthrough::view {

using toolkit::Element;

// The panel at the bottom of the page canvas while a run other than the voice test exists.
std::optional<Element> read_player(const App& app);
// The notice that the run starts partway into its scene, with a way back to the heading.
std::optional<Element> read_mid_scene(const App& app);
// "12 · KITCHEN": the label and place of the scene holding the block; none before the first.
std::optional<std::string> scene_of(const App& app, std::size_t block);

// The voices that can read for `choosing`, with filters and previews; `current` is the voice
// set for it (the narrator setting or the character's profile voice).
Element voice_list(const App& app, const Choosing& choosing,
                   const std::optional<std::string>& current);
// The button that shows the voice of `choosing` and opens the chooser below it.
Element voice_button(const App& app, const std::optional<std::string>& name,
                     const Choosing& choosing);
// The chooser message's form of a speaker.
VoiceChoice choice_of(const Choosing& choosing);

// What read-through does and sends, with a link to get a key when `link`.
Element about(bool rtl, bool link, bool for_run = false);

// "Female  ·  young  ·  British  ·  warm", or its Urdu form.
std::string describe(i18n::UiLang lang, const eleven::Voice& voice);
// A label word of the service for display; under Urdu the glossary's word where it has one.
std::string label_word(i18n::UiLang lang, std::string_view word);
// Underscores as spaces, the first character upper-cased.
std::string word(std::string_view word);

}  // namespace vorlan::readthrough::view
