#pragma once
// How the system dialogs (the unsaved-changes question, the open, save and folder dialogs) look
// and speak in the interface language.
#include <toolkit/operation.hpp>

#include "interface/strings/ui_lang.hpp"

namespace vorlan::ui {

// English: the platform's own dialogs. Urdu: the Urdu interface face before the Latin one, right
// to left, the file dialogs' buttons, labels and column headings in Urdu, their dates and sizes
// in Urdu with Urdu digits, and flat buttons and fields in the theme's colours.
toolkit::DialogLook dialog_look(i18n::UiLang lang);

}  // namespace vorlan::ui
