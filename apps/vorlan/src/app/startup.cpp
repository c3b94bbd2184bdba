/*
 * Chooses what the application starts on: a built-in script, the document to open, the reason an
 * argument could not be opened, and the language a script is written in. The functions share no
 * state, and two of them ask only the file system. choose_document() and first_unopenable() read
 * the same argument list and test it for a regular file in the same way, so the document taken and
 * the reason reported agree. The error-code overloads are used, so a path that cannot be read
 * counts as no file instead of throwing.
 */
#include "app/startup.hpp"

#include <system_error>

namespace vorlan {

// The view points into a string literal, so it stays valid for the whole run.
std::string_view sample_script() {
  return R"(Title: The Monsoon Letters
Credit: written by
Author: Sana Mirza
Source: from a story by Imran Qadir
Draft date: 3 March
Contact: sana@example.com

INT. RAILWAY STATION - NIGHT

Rain hammers the tin roof of the waiting room. AYESHA (30s), soaked, clutches a bundle of letters tied with red string.

AYESHA
(breathless)
You kept *every* one of them?

HAMID
I kept _all_ of them. Even the ones I never sent.

Thunder. A train whistle somewhere in the dark. AHMED, the old porter, lifts his lantern at the door.

AHMED
Last train to Lahore. There is tea at the stall, if anyone wants it.

CUT TO:

بیرونی حویلی کا صحن - دن

بارش رک چکی ہے۔ ہر طرف مٹی کی خوشبو ہے۔

@عائشہ
یہ خط میرے نام کیوں نہیں بھیجے؟

@حامد
کیونکہ ہر خط کے بعد مجھے لگتا تھا کہ اگلا خط زیادہ سچا ہوگا۔ پھر اسٹیشن پر وہ شام آئی، اور میں نے سوچا کہ اب دیر ہو چکی ہے، اب کوئی خط تمہارے دروازے تک نہیں پہنچے گا، اب صرف بارش ہے اور یہ پرانی چیزیں جو میں نے سنبھال کر رکھی ہیں۔

EXT. TEA STALL - NIGHT

Steam rises from a blackened kettle. ZARA (20s), the stall keeper's daughter, pours tea for the last passengers and counts coins into a tin.

ZARA
Two cups of tea. One without sugar. He always forgets.

AHMED
(smiling)
I never forget. I only hope.

بیرونی پلیٹ فارم - رات

زارا خالی پلیٹ فارم پر کھڑی ہے۔ دور سے ریل کی روشنی قریب آتی ہے۔

@زارا
عائشہ آپا، یہ آخری ریل ہے۔ آج نہیں گئیں تو یہ خط پھر کبھی نہیں پہنچیں گے۔

@عائشہ
(آہستہ سے)
تو پھر چلو۔

INT. TRAIN CARRIAGE - DAWN

First light through a rain-streaked window. AYESHA unties the red string. ZARA watches her from the seat opposite.

ZARA
Will you read them to me?

AYESHA ^
Only the first one.

AYESHA reads. The train rattles on toward Lahore.

FADE OUT.
)";
}

std::optional<std::filesystem::path> choose_document(
    const std::vector<std::filesystem::path>& args,
    const std::vector<std::filesystem::path>& recents) {
  std::error_code error;
  for (const auto& arg : args)
    if (std::filesystem::is_regular_file(arg, error)) return arg;
  // Documents were named: the writer asked for those, not for the one open last time.
  if (!args.empty()) return std::nullopt;
  if (!recents.empty() && std::filesystem::is_regular_file(recents.front(), error))
    return recents.front();
  return std::nullopt;
}

std::optional<Unopenable> first_unopenable(const std::vector<std::filesystem::path>& args) {
  // Both ways through the body return, so only the first argument is examined.
  for (const auto& arg : args) {
    std::error_code error;
    const auto status = std::filesystem::status(arg, error);
    if (std::filesystem::is_regular_file(status)) return std::nullopt;
    using files::FileProblem;
    // Stays as it is for a type no test below names, such as a socket.
    files::FileFailure reason{FileProblem::NotRegular};
    // Tested before the error, because status() may set one for a missing path as well.
    if (status.type() == std::filesystem::file_type::not_found)
      reason = {FileProblem::NoSuchFile};
    else if (error)
      reason = files::from_errno(error.value(), false);
    else if (std::filesystem::is_directory(status))
      reason = {FileProblem::Folder};
    else if (std::filesystem::is_fifo(status))
      reason = {FileProblem::Pipe};
    else if (std::filesystem::is_character_file(status) || std::filesystem::is_block_file(status))
      reason = {FileProblem::Device};
    return Unopenable{arg, reason};
  }
  return std::nullopt;
}

vorlan_core::lang::ScriptLanguage guess_language(const vorlan_core::script::Script& script) {
  using vorlan_core::lang::Direction;
  using vorlan_core::lang::ScriptLanguage;
  // Blocks of neither direction are left out of both counts and so out of the total.
  std::size_t ltr = 0, rtl = 0;
  for (const auto& block : script.blocks) {
    const auto direction = vorlan_core::lang::detect_direction(block.text);
    if (direction == Direction::LeftToRight) ++ltr;
    if (direction == Direction::RightToLeft) ++rtl;
  }
  const std::size_t all = ltr + rtl;
  // Whole numbers avoid rounding at the limit: 17 of 20 blocks gives 1700 against 1700 and is
  // English; 16 of 20 gives 1600 and, with 400 for the other side, ends as Bilingual. The zero
  // test comes first, though 0 >= 0 would give English too.
  if (all == 0 || 100 * ltr >= 85 * all) return ScriptLanguage::English;
  if (100 * rtl >= 85 * all) return ScriptLanguage::Urdu;
  return ScriptLanguage::Bilingual;
}

}  // namespace vorlan
