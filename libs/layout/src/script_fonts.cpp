// The font collection an export's own typesetter needs for the scripts it sets.
#include <vorlan_layout/script_fonts.hpp>
#include <vorlan_layout/typeset.hpp>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace vorlan_layout::typeset {

namespace {

// What the pages of an English script show beside its own words: the page and scene numbers, the
// revision mark and the header's words.
constexpr std::string_view kFurniture = "0123456789.*: \u00b7 Scene";

}  // namespace

fonts::FontContext font_context_for(const std::optional<std::filesystem::path>& folder,
                                    std::span<const vorlan_core::script::Script* const> scripts,
                                    const fonts::FontSet& set) {
  namespace lang = vorlan_core::lang;
  const bool env_set = std::getenv("VORLAN_SYSTEM_FONTS") != nullptr;
  std::vector<std::string_view> texts{kFurniture};
  for (const auto* script : scripts) {
    const auto& settings = script->settings;
    if (settings.language != lang::ScriptLanguage::English ||
        settings.numerals != lang::NumeralStyle::Western ||
        settings.urdu_format != lang::UrduFormat::Screenplay)
      return fonts::font_context(folder, env_set);
    for (const auto& block : script->blocks) {
      texts.push_back(block.text);
      if (block.scene_number) texts.push_back(*block.scene_number);
      if (block.page_lock) texts.push_back(block.page_lock->label);
    }
    for (const auto& field : script->title_page.fields) {
      texts.push_back(field.key);
      texts.push_back(field.value);
    }
    // A script whose letters the Latin faces hold has no right-to-left paragraph: its cues and
    // page breaks take the left-to-right words.
    for (std::size_t k = 0; k < lang::kKeywordCount; ++k)
      texts.push_back(script->vocabulary.word(false, static_cast<lang::Keyword>(k)));
  }
  return fonts::font_context_for(folder, env_set, set.latin, texts);
}

}  // namespace vorlan_layout::typeset
