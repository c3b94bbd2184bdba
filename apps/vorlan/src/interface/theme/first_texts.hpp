#pragma once
// What the window shapes while the application boots: the interface's faces at the sizes its
// first view sets them in, so that each face is loaded by then.
#include <toolkit/text.hpp>

#include <vector>

#include "interface/strings/ui_lang.hpp"

namespace vorlan::ui {

// A short text in each face and size the first view of the pages shows in this language, with
// the characters of it that call for a fallback face (the approximate sign of the page count's
// reading time, the thin space before the language switch's Urdu name).
std::vector<toolkit::TextSpec> first_view_texts(i18n::UiLang language);

}  // namespace vorlan::ui
