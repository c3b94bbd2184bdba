/*
 * Makes the choices needed before a script is open: the built-in sample in Fountain markup, the
 * file to open, and the language a parsed script is taken to be in. The language is judged from
 * the writing direction of each block, by count of blocks and not by length.
 */
#include "startup.hpp"

#include <system_error>

namespace vorlan {

std::string_view sample_script() {
  return R"(Title: The Monsoon Letters
Credit: written by
Author: Sana Mirza
Source: from a story by Imran Qadir
Draft date: 3 March
Contact: sana@example.com

INT. RAILWAY STATION - NIGHT

Rain hammers the tin roof. AYESHA (30s), soaked, clutches a bundle of letters tied with red string.

AYESHA
(breathless)
You kept *every* one of them?

HAMID ^
I kept _all_ of them.

Thunder. A train whistle somewhere in the dark.

CUT TO:

EXT. حویلی کا صحن - دن

بارش رک چکی ہے۔ ہر طرف مٹی کی خوشبو ہے۔

@عائشہ
یہ خط میرے نام کیوں نہیں بھیجے؟

@حامد
کیونکہ ہر خط کے بعد مجھے لگتا تھا کہ اگلا خط زیادہ سچا ہوگا۔ پھر station پر وہ شام آئی، اور میں نے سوچا کہ اب دیر ہو چکی ہے، اب کوئی خط تمہارے دروازے تک نہیں پہنچے گا، اب صرف بارش ہے اور یہ پرانی چیزیں جو میں نے سنبھال کر رکھی ہیں۔
)";
}

std::optional<std::filesystem::path> choose_document(
    const std::vector<std::filesystem::path>& args,
    const std::vector<std::filesystem::path>& recents) {
  // The error_code overload makes a path that cannot be checked count as no file, where the other
  // overload would throw.
  std::error_code error;
  for (const auto& arg : args)
    if (std::filesystem::is_regular_file(arg, error)) return arg;
  // Just the newest entry at the front is tried; if its file is gone, the later ones are not
  // looked at.
  if (!recents.empty() && std::filesystem::is_regular_file(recents.front(), error))
    return recents.front();
  return std::nullopt;
}

vorlan_core::lang::ScriptLanguage guess_language(const vorlan_core::script::Script& script) {
  using vorlan_core::lang::Direction;
  using vorlan_core::lang::ScriptLanguage;
  std::size_t ltr = 0, rtl = 0;
  for (const auto& block : script.blocks) {
    const auto direction = vorlan_core::lang::detect_direction(block.text);
    if (direction == Direction::LeftToRight) ++ltr;
    if (direction == Direction::RightToLeft) ++rtl;
  }
  const std::size_t all = ltr + rtl;
  // Whole-number form of a share of 85 percent, with no division: 17 of 20 blocks left to right
  // gives 1700 >= 1700 and English, 16 of 20 gives 1600 and falls through to Bilingual. Blocks
  // with neither direction are in no count, and a script without a directed block is English.
  if (all == 0 || 100 * ltr >= 85 * all) return ScriptLanguage::English;
  if (100 * rtl >= 85 * all) return ScriptLanguage::Urdu;
  return ScriptLanguage::Bilingual;
}

}  // namespace vorlan
