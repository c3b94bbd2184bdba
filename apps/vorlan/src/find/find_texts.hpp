#pragma once
// Texts of find and replace, named by their fields in the interface's table of view texts.
#include <string_view>

#include "interface/strings/view_strings.hpp"

namespace vorlan::find {

struct Said {
  std::string_view i18n::ViewStrings::Find::*text;
  std::string_view in(bool urdu) const { return i18n::view_strings_for(urdu).find.*text; }
};

namespace said {
// After a replace-all toast, for episodes that could not be read or written back.
inline constexpr Said kOneLeft{&i18n::ViewStrings::Find::one_left};
inline constexpr Said kSomeLeftSuffix{&i18n::ViewStrings::Find::some_left_suffix};
// The singular pieces of the table's serial-wide replace-all notice
// (Strings::replaced_in_episodes).
inline constexpr Said kOnceIn{&i18n::ViewStrings::Find::once_in};
inline constexpr Said kInOneEpisode{&i18n::ViewStrings::Find::in_one_episode};
}  // namespace said

}  // namespace vorlan::find
