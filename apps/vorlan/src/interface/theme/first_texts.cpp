#include "interface/theme/first_texts.hpp"

#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/ui.hpp"

namespace vorlan::ui {

std::vector<toolkit::TextSpec> first_view_texts(i18n::UiLang language) {
  using toolkit::Weight;
  const auto text = [](Font font, float size, std::string shown) {
    return toolkit::TextSpec{.spans = {toolkit::Span{.text = std::move(shown)}},
                             .font = std::move(font),
                             .size = size,
                             .wrapping = toolkit::Wrapping::None};
  };
  const std::string urdu = std::string(kThinSpace) + std::string(i18n::UR.urdu_settings);
  std::vector<toolkit::TextSpec> out{
      // The page count and reading time under the pages, the rail's heads and rows, the top
      // bar's title and buttons, the shortcut labels.
      text(figtree(), 12, "Page \u00b7 \u2248"),
      text(figtree(Weight::Semibold), 12, "Scenes"),
      text(figtree(), 11, "1"),
      text(figtree(Weight::Semibold), 13, "Script"),
      text(figtree(Weight::Medium), 11, "Ctrl"),
      text(figtree(Weight::Medium), 13, "Export"),
      text(figtree(), 13, "New"),
      // The format bar's bold, italic and underline letters.
      text(figtree(Weight::Bold), 15, "B"),
      text(Font{std::string(kFigtree), Weight::Medium, true}, 15, "I"),
      text(figtree(Weight::Medium), 15, "U"),
  };
  if (language == i18n::UiLang::English) {
    // The switch to Urdu, named in Urdu.
    out.push_back(text(arabic_font(), 14, urdu));
    return out;
  }
  // The Urdu interface's labels and counts, with the marks and signs between them, its buttons'
  // words set at a half size, and an English scene heading isolated in its rows.
  const std::string one = i18n::digits(language, 1);
  out.push_back(text(arabic_font(), 14, urdu + " | " + one + " \u2248"));
  out.push_back(text(arabic_font(), 13, urdu + one + "/" + one));
  out.push_back(text(arabic_font(), 14.5f, urdu));
  out.push_back(text(figtree(), 11, "\u200f\u2068EXT.\u2069 \u00b7"));
  return out;
}

}  // namespace vorlan::ui
