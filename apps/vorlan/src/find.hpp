#pragma once
// The find bar's state while it is open.
#include <cstdint>
#include <string>

namespace vorlan::find {

struct FindBar {
  std::string text;
  std::string replacement;
  bool replace_row = false;
  bool match_case = false;
  bool whole_words = false;
  std::uint8_t scope = 0;  // all, dialogue, action, headings, names
  bool every_episode = false;
  bool active = false;  // set on opening and by its buttons; stops the caret blinking
};

}  // namespace vorlan::find
