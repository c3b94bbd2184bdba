/*
 * Supplies the built-in starting scripts: their names and descriptions in two languages, their
 * contents, and a rough outline of lines for each. Everything is chosen by the Template value, and
 * the functions keep no state apart from a constant table of wording. A new template needs a card,
 * a case in script and one in sketch, and a place in starts_serial if it begins a serial.
 * caret_block works on a finished script, whichever template it came from.
 */
#include <vorlan_formats/templates.hpp>

#include <vorlan_core/lang.hpp>

namespace vorlan_formats::templates {

using vorlan_core::element::ElementKind;
using vorlan_core::lang::NumeralStyle;
using vorlan_core::lang::ScriptLanguage;
using vorlan_core::lang::UrduFormat;
using vorlan_core::script::Block;
using vorlan_core::script::Paper;
using vorlan_core::script::Script;
using vorlan_core::script::TitleField;

namespace {

// The views point at string literals, so what name and description return stays valid for the
// whole run of the program.
struct Card {
  std::string_view name_en, name_ur, about_en, about_ur;
};

// The Urdu "A4" is two words held together by a no-break space.
const Card& card(Template which) {
  static const Card cards[] = {
      {"Screenplay", "اسکرین پلے (انگریزی)", "English, US Letter", "انگریزی، یو ایس لیٹر"},
      {"Short film", "مختصر فلم (انگریزی)", "English, from FADE IN: to FADE OUT.",
       "انگریزی، فیڈ اِن سے فیڈ آؤٹ تک"},
      {"TV series", "ٹی وی سیریز (انگریزی)",
       "English episodes in one file, each a teaser and two acts",
       "انگریزی اقساط ایک فائل میں، ہر ایک میں ٹیزر اور دو ایکٹ"},
      {"Urdu script", "اردو اسکرپٹ", "Urdu, A4, Urdu numerals", "اردو، اے\u00A0فور، اردو ہندسے"},
      {"Urdu drama serial", "اردو ڈرامہ سیریل",
       "Urdu episodes in one file, A4, in the TV drama form",
       "اردو اقساط ایک فائل میں، اے\u00A0فور، ٹی وی ڈرامے کی طرز پر"},
      {"Bilingual script", "دو لسانی اسکرپٹ", "English and Urdu together, A4",
       "انگریزی اور اردو ساتھ ساتھ، اے\u00A0فور"},
  };
  // The enumerator's value is the index and is not checked, so the cards must stand in the order
  // of Template's enumerators.
  return cards[static_cast<std::size_t>(which)];
}

Block block(ElementKind kind, std::string_view text, bool page_break = false) {
  Block out = Block::make(kind, std::string(text));
  out.page_break_before = page_break;
  return out;
}

// An initializer list cannot be changed in place, so it is copied before rtl is set. Entries
// before rtl_from keep the value they came with.
std::vector<SketchLine> lines(std::initializer_list<SketchLine> from, std::size_t rtl_from,
                              bool rtl) {
  std::vector<SketchLine> out(from);
  for (std::size_t i = rtl_from; i < out.size(); ++i) out[i].rtl = rtl;
  return out;
}

}  // namespace

// urdu picks the language of the wording, not of the template: the Urdu drama serial has an
// English name as well.
std::string_view name(Template which, bool urdu) {
  return urdu ? card(which).name_ur : card(which).name_en;
}

std::string_view description(Template which, bool urdu) {
  return urdu ? card(which).about_ur : card(which).about_en;
}

Script script(Template which) {
  Script out;
  auto& settings = out.settings;
  auto& fields = out.title_page.fields;
  auto& blocks = out.blocks;
  switch (which) {
    case Template::Screenplay:
      // No setting is touched here, so the card's "English, US Letter" rests on the defaults of
      // Script. The empty heading is where caret_block will point.
      blocks = {block(ElementKind::SceneHeading, "")};
      break;
    case Template::ShortFilm:
      blocks = {block(ElementKind::Transition, "FADE IN:"), block(ElementKind::SceneHeading, ""),
                block(ElementKind::Transition, "FADE OUT.")};
      break;
    case Template::TvSeries:
      // The episode header is switched on together with a Source field that holds the episode's
      // label; the Urdu serial does the same.
      settings.episode_header = true;
      fields = {TitleField::make("Source", "Episode 1")};
      // Both acts carry a page break, so each starts on a new page; the teaser opens the script
      // and needs none.
      blocks = {block(ElementKind::Centered, "TEASER"),
                block(ElementKind::SceneHeading, ""),
                block(ElementKind::Centered, "END OF TEASER"),
                block(ElementKind::Centered, "ACT ONE", true),
                block(ElementKind::SceneHeading, ""),
                block(ElementKind::Centered, "END OF ACT ONE"),
                block(ElementKind::Centered, "ACT TWO", true),
                block(ElementKind::SceneHeading, ""),
                block(ElementKind::Centered, "END OF ACT TWO")};
      break;
    case Template::UrduScript:
      settings.language = ScriptLanguage::Urdu;
      // Numerals are set apart from the language. The bilingual template leaves them alone and
      // keeps the default.
      settings.numerals = NumeralStyle::Urdu;
      settings.paper = Paper::A4;
      fields = {TitleField::make("Credit", "تحریر")};
      blocks = {block(ElementKind::SceneHeading, "")};
      break;
    case Template::UrduDramaSerial:
      settings.language = ScriptLanguage::Urdu;
      settings.numerals = NumeralStyle::Urdu;
      settings.paper = Paper::A4;
      settings.urdu_format = UrduFormat::Drama;
      settings.episode_header = true;
      fields = {TitleField::make("Credit", "تحریر"), TitleField::make("Source", "قسط ۱")};
      blocks = {block(ElementKind::SceneHeading, "")};
      break;
    case Template::Bilingual:
      settings.language = ScriptLanguage::Bilingual;
      settings.paper = Paper::A4;
      blocks = {block(ElementKind::SceneHeading, "")};
      break;
  }
  return out;
}

// In each entry the first two numbers add up to no more than 1, as in {.78, .22}. The values
// follow the order of SketchLine's members, so reordering those would change every outline.
std::vector<SketchLine> sketch(Template which) {
  switch (which) {
    case Template::Screenplay:
    case Template::UrduScript:
      // Both templates share one outline; the last argument turns all of it right to left for
      // Urdu.
      return lines({{0, .50f, 0, 0},
                    {0, 1.00f, 5, 1},
                    {0, .72f, 0, 1},
                    {.40f, .20f, 5, 0},
                    {.22f, .55f, 0, 1},
                    {.22f, .36f, 0, 1},
                    {0, .94f, 5, 1},
                    {0, .50f, 0, 1},
                    {.40f, .18f, 5, 0},
                    {.22f, .50f, 0, 1}},
                   0, which == Template::UrduScript);
    case Template::ShortFilm:
      return lines({{0, .22f, 0, 0},
                    {0, .50f, 5, 0},
                    {0, 1.00f, 5, 1},
                    {0, .66f, 0, 1},
                    {.40f, .20f, 5, 0},
                    {.22f, .52f, 0, 1},
                    {0, .86f, 5, 1},
                    {.78f, .22f, 7, 0}},
                   0, false);
    case Template::TvSeries:
      return lines({{.40f, .20f, 0, 0},
                    {0, .50f, 6, 0},
                    {0, 1.00f, 5, 1},
                    {0, .60f, 0, 1},
                    {.40f, .20f, 5, 0},
                    {.22f, .50f, 0, 1},
                    {.30f, .40f, 7, 0}},
                   0, false);
    case Template::UrduDramaSerial:
      return lines(
          {{.30f, .40f, 26, 0}, {.38f, .24f, 8, 1}, {.40f, .20f, 3, 1}, {.42f, .16f, 9, 2}}, 0,
          true);
    case Template::Bilingual:
      // Entries 0 to 3 keep their direction and entries 4 to 8 become right to left, so adding a
      // line near the top means moving the 4 as well.
      return lines({{0, .50f, 0, 0},
                    {0, 1.00f, 5, 1},
                    {0, .60f, 0, 1},
                    {.40f, .20f, 5, 0},
                    {.22f, .55f, 0, 1},
                    {.22f, .38f, 0, 1},
                    {0, .50f, 6, 0},
                    {0, 1.00f, 5, 1},
                    {0, .70f, 0, 1}},
                   4, true);
  }
  // Reached only by a value that matches no case, which gets an empty outline.
  return {};
}

// These are the two templates for which script sets episode_header, and the lists must be kept in
// step.
bool starts_serial(Template which) {
  return which == Template::TvSeries || which == Template::UrduDramaSerial;
}

// Looks at the first scene heading only. An empty one is returned itself: block 1 in the short
// film, after "FADE IN:", and block 0 in the Urdu script. A heading already filled in gives way to
// the block after it if that one is empty.
std::size_t caret_block(const Script& script) {
  const auto& blocks = script.blocks;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].kind != ElementKind::SceneHeading) continue;
    if (!blocks[i].text.empty() && i + 1 < blocks.size() && blocks[i + 1].text.empty())
      return i + 1;
    return i;
  }
  // With no heading the answer is 0, even for a script without blocks, so the caller must not take
  // the index as proof that a block exists.
  return 0;
}

}  // namespace vorlan_formats::templates
