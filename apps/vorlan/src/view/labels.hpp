#pragma once
// Short interface labels the shell needs before the string tables are in.
#include <cstddef>
#include <string>

#include "ui_lang.hpp"

namespace vorlan::view {

// "Episode 3", or "قسط ۳" under Urdu.
std::string episode_label(i18n::UiLang lang, std::size_t number);

}  // namespace vorlan::view
