// The words that describe a speech-service voice in the interface language.
#include <algorithm>
#include <vector>

#include <vorlan_core/text.hpp>

#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/ui.hpp"
#include "readthrough/views/view.hpp"

namespace vorlan::readthrough::view {
namespace {

namespace text = vorlan_core::text;

// Services may join words with underscores, so "middle_aged" comes out as "middle aged".
std::string spaced(std::string_view w) {
  std::string out(w);
  std::ranges::replace(out, '_', ' ');
  return out;
}

// The byte length of the UTF-8 sequence that starts with `lead`.
std::size_t sequence_length(unsigned char lead) {
  // The high bits of the lead byte give the length: 0xC3 >> 5 is 0x6, so two bytes. A stray
  // continuation byte matches no pattern and counts as one, which keeps the caller moving forward.
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

}  // namespace

std::string word(std::string_view w) {
  const std::string s = spaced(w);
  if (s.empty()) return s;
  // The clamp matters when the text ends in the middle of a sequence: substr throws if its start
  // lies past the end.
  const std::size_t first = std::min(sequence_length(static_cast<unsigned char>(s[0])), s.size());
  return text::to_upper(std::string_view(s).substr(0, first)) + s.substr(first);
}

// Looks the word up by position: the index of the match in the English table picks the Urdu entry.
// Both tables must therefore keep the same order and length. A word without a match falls back to
// its own capitalised form.
std::string label_word(i18n::UiLang lang, std::string_view w) {
  if (lang != i18n::UiLang::Urdu) return word(w);
  const std::string key = spaced(text::to_lower(text::trim(w)));
  // The English table holds the service's words, the Urdu table the same field's word.
  const auto en = i18n::texts_of(i18n::VIEW_EN.voice_words);
  const auto ur = i18n::texts_of(i18n::VIEW_UR.voice_words);
  for (std::size_t i = 0; i < en.size(); ++i)
    if (en[i] == key) return std::string(ur[i]);
  return word(w);
}

std::string describe(i18n::UiLang lang, const eleven::Voice& voice) {
  const bool urdu = lang == i18n::UiLang::Urdu;
  const auto& t = i18n::strings_for(lang);
  std::vector<std::string> parts;
  if (voice.gender == "male")
    parts.emplace_back(t.voice_male);
  else if (voice.gender == "female")
    parts.emplace_back(t.voice_female);
  else
    parts.push_back(word(voice.gender));
  if (voice.age == "young")
    parts.emplace_back(t.voice_young);
  else if (voice.age == "old")
    parts.emplace_back(t.voice_old);
  else if (voice.age == "middle_aged" || voice.age == "middle aged")
    parts.emplace_back(t.voice_middle_aged);
  else
    parts.push_back(word(voice.age));
  parts.push_back(label_word(lang, voice.accent));
  parts.push_back(urdu ? label_word(lang, voice.description)
                       : text::to_lower(spaced(voice.description)));
  // Empty fields go before joining, so a voice without an accent leaves no doubled separator.
  std::erase_if(parts, [](const std::string& p) { return p.empty(); });

  std::string out = urdu ? std::string(ui::kRlm) : std::string();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += t.separator;
    // Latin text inside an Urdu line is wrapped in a left-to-right isolate, U+2066 to U+2069, so
    // it cannot reorder the words and separators around it.
    if (urdu && ui::has_latin_letter(parts[i]))
      out += "\u2066" + parts[i] + "\u2069";
    else
      out += parts[i];
  }
  return out;
}

}  // namespace vorlan::readthrough::view
