#pragma once
// The assistant's own texts, named by their fields in the interface's table of view texts.
#include <string_view>

#include "interface/strings/view_strings.hpp"

namespace vorlan::ai {

// An assistant text of the table, read in either language.
struct Said {
  std::string_view i18n::ViewStrings::Ai::*text;
  std::string_view in(bool urdu) const { return i18n::view_strings_for(urdu).ai.*text; }
};

namespace said {
inline constexpr Said kAddKey{&i18n::ViewStrings::Ai::add_key};
inline constexpr Said kStillWriting{&i18n::ViewStrings::Ai::still_writing};
inline constexpr Said kOneParagraph{&i18n::ViewStrings::Ai::one_paragraph};
inline constexpr Said kNoWords{&i18n::ViewStrings::Ai::no_words};
inline constexpr Said kTextChanged{&i18n::ViewStrings::Ai::text_changed};
inline constexpr Said kNotAKey{&i18n::ViewStrings::Ai::not_a_key};
inline constexpr Said kNotKept{&i18n::ViewStrings::Ai::not_kept};
inline constexpr Said kAbout{&i18n::ViewStrings::Ai::about};
inline constexpr Said kGoogleAi{&i18n::ViewStrings::Ai::google_ai};
}  // namespace said

// Where keys for the service are made.
inline constexpr std::string_view kKeyPage = "https://aistudio.google.com/app/apikey";

}  // namespace vorlan::ai
