#include "interface/dialog_look.hpp"

#include <string>
#include <string_view>

#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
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
  const auto& d = i18n::view_strings_for(lang).dialogs;
  look.choose = std::string(d.choose);
  look.cancel = std::string(s.cancel);
  look.look_in = std::string(d.look_in);
  look.file_name = std::string(d.file_name);
  look.file_type = std::string(d.file_type);
  // The table's word for names heads the names.
  look.columns = {std::string(s.filter_names), std::string(d.size_column),
                  std::string(d.kind_column), std::string(d.changed_column)};
  return look;
}

}  // namespace vorlan::ui
