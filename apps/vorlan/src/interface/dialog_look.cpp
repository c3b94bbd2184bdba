#include "interface/dialog_look.hpp"

#include <string>
#include <string_view>

#include "interface/strings/strings.hpp"
#include "interface/ui.hpp"

namespace vorlan::ui {

namespace {
// "Open…" on a button that opens the dialog is "Open" on the dialog's own button.
std::string without_ellipsis(std::string_view text) {
  constexpr std::string_view kEllipsis = "\u2026";
  if (text.ends_with(kEllipsis)) text.remove_suffix(kEllipsis.size());
  return std::string(text);
}
}  // namespace

toolkit::DialogLook dialog_look(i18n::UiLang lang) {
  if (lang != i18n::UiLang::Urdu) return {};
  const i18n::Strings& s = i18n::strings_for(lang);
  toolkit::DialogLook look;
  look.families = {std::string(kArabicFamily), std::string(kFigtree)};
  look.text_size = 15;
  look.right_to_left = true;
  look.open = without_ellipsis(s.open);
  look.save = std::string(s.save);
  look.choose = "چنیں";
  look.cancel = std::string(s.cancel);
  look.look_in = "فولڈر:";
  look.file_name = "فائل کا نام:";
  look.file_type = "فائل کی قسم:";
  // The table's word for names heads the names.
  look.columns = {std::string(s.filter_names), "سائز", "قسم", "تبدیلی کی تاریخ"};
  return look;
}

}  // namespace vorlan::ui
