#pragma once
// The six templates a new document starts from: the starting script of each
// and the small page picture drawn on its card.
#include <vorlan_core/script.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vorlan_formats::templates {

// In card order.
enum class Template : std::uint8_t {
  Screenplay = 0,
  ShortFilm = 1,
  TvSeries = 2,
  UrduScript = 3,
  UrduDramaSerial = 4,
  Bilingual = 5,
};

inline constexpr Template kAllTemplates[] = {Template::Screenplay,      Template::ShortFilm,
                                             Template::TvSeries,        Template::UrduScript,
                                             Template::UrduDramaSerial, Template::Bilingual};

// One bar of a card's page picture. Fractions are of the picture's inner
// width; a sketch unit is the card width / 78.
struct SketchLine {
  float start = 0;  // a right-to-left bar starts at 1 - start - length
  float length = 0;
  float above = 0;         // space above the bar, in sketch units
  std::uint8_t style = 0;  // 0 strong, 1 body text, 2 faint
  bool rtl = false;
  friend bool operator==(const SketchLine&, const SketchLine&) = default;
};

// The card's name and one-line description in the interface language.
std::string_view name(Template which, bool urdu);
std::string_view description(Template which, bool urdu);

// A new script: settings, title fields and starting blocks of the template;
// no profiles, an empty writing log and the default vocabulary.
vorlan_core::script::Script script(Template which);

std::vector<SketchLine> sketch(Template which);

// The two templates whose documents are serials from the first moment.
bool starts_serial(Template which);

// The block the caret starts in: the first scene heading, or the empty block
// after it when the heading has text.
std::size_t caret_block(const vorlan_core::script::Script& script);

}  // namespace vorlan_formats::templates
