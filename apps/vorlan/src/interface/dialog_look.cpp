#include "interface/dialog_look.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/theme/theme.hpp"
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
  // A folder chosen is named in the field the folder shown is: "Folder:".
  look.folder_name = std::string(d.look_in);
  // The table's word for names heads the names.
  look.columns = {std::string(s.filter_names), std::string(d.size_column),
                  std::string(d.kind_column), std::string(d.changed_column)};
  // The dialog's other words, by the English its toolkit writes them in.
  using D = i18n::ViewStrings::Dialogs;
  static constexpr std::pair<std::string_view, std::string_view D::*> kWords[] = {
      {"Folder", &D::folder},
      {"File", &D::file},
      {"%1 File", &D::kind_file},
      {"Computer", &D::computer},
      {"My Computer", &D::my_computer},
      {"Drive", &D::drive},
      {"Back", &D::back},
      {"Forward", &D::forward},
      {"Parent Directory", &D::parent_folder},
      {"Create New Folder", &D::create_folder},
      {"New Folder", &D::new_folder},
      {"&New Folder", &D::new_folder},
      {"List View", &D::list_view},
      {"Detail View", &D::detail_view},
      {"Sidebar", &D::sidebar},
      {"&Rename", &D::rename_item},
      {"&Delete", &D::delete_item},
      {"Show &hidden files", &D::show_hidden},
      {"Recent Places", &D::recent_places},
  };
  for (const auto& [english, word] : kWords)
    look.words.emplace_back(std::string(english), std::string(d.*word));
  // Dates and sizes in Urdu, with the interface's digits.
  look.locale = "ur_PK";
  look.digits = "\u06F0\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8\u06F9";
  // Flat buttons and fields in the theme's colours, as the interface's own sheets have.
  const theme::Palette& p = theme::p();
  look.colours = toolkit::DialogColours{.window = p.surface,
                                        .text = p.text,
                                        .muted = p.text_secondary,
                                        .field = p.background,
                                        .border = p.border,
                                        .hover = p.hover,
                                        .accent = p.accent,
                                        .on_accent = p.on_accent,
                                        .radius = 6};
  return look;
}

}  // namespace vorlan::ui
