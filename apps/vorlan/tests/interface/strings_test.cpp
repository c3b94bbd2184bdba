/*
 * Checks the two string tables in two steps: first their content, then their use in the
 * application's sources. The content tests read both tables as arrays through fields() and
 * view_fields(), compare them with quoted texts and look at script, placeholders and wording. The
 * tests of use read the .cpp and .hpp files under VORLAN_APP_SOURCES as plain text, once for the
 * whole run, and search them for member names and string literals. Several lists record exceptions
 * with exact counts or names, so a change in the sources can require a change here as well.
 */
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace vorlan::i18n {
namespace {

// A row ties an entry's number to its expected texts. The number is the position in the array from
// fields(), so a field inserted in the middle of Strings moves every later entry away from its
// row.
struct Numbered {
  std::size_t index;
  const char* english;
  const char* urdu;  // nullptr where no Urdu text is given for the entry
};

// Entries named by their number, with the texts quoted for them.
const Numbered kNumbered[] = {
    {0, "Scenes", nullptr},
    {1, "No scenes yet", "ابھی کوئی منظر نہیں"},
    {2, "Scene headings such as INT. HOUSE – DAY or اندرونی۔ گھر – دن appear here.", nullptr},
    {3, "Characters", nullptr},
    {4, "Places", nullptr},
    {5, "Places appear here from scene headings such as INT. HOUSE – DAY.", nullptr},
    {6, "No places yet", nullptr},
    {7, "No one speaks yet", nullptr},
    {8, "Characters appear here with how much they speak, as soon as they have a line.", nullptr},
    {27, "Export", nullptr},
    {29, "Opening the PDF to print: it prints as it exports.",
     "پرنٹ کے لیے پی ڈی ایف کھل رہی ہے: جیسی برآمد ہوتی ہے ویسی ہی چھپے گی۔"},
    {32, "PDF", nullptr},
    {33, "The pages exactly as you see them, to read, print or send", nullptr},
    {34, "Word", nullptr},
    {35, "For readers without screenwriting software", nullptr},
    {36, "Final Draft", nullptr},
    {37, "Opens in Final Draft, scene numbers and revisions kept", nullptr},
    {38, "Fountain", nullptr},
    {39, "Screenplay markup in plain text, for most screenwriting apps", nullptr},
    {40, "Plain text", nullptr},
    {41, "Laid out like the page, for an email or a message", nullptr},
    {46, "Their lines are shaded, and the file is named for them.", nullptr},
    {47, "Watermark", nullptr},
    {48, "Highlight lines for", nullptr},
    {49, "No one", nullptr},
    {55, "Rename", nullptr},
    {62, "Scene colour", nullptr},
    {77, "Optional: who this copy is for", nullptr},
    {78, "Printed lightly across every page, so a shared draft is traceable.", nullptr},
    {120, "Comments", nullptr},
    {122, "Write a comment…", nullptr},
    {125, "On this paragraph", nullptr},
    {126, "Edit comment", nullptr},
    {127, "Comment", nullptr},
    {128, "Resolve", nullptr},
    {129, "Reopen", nullptr},
    {130, "Edit", nullptr},
    {131, "Delete", nullptr},
    {132, "Show resolved", nullptr},
    {133, "No comments yet. Select some words, or put the caret in a line, and press Ctrl Alt M.",
     nullptr},
    {134, "Comments stay in Vorlan. They never print.", nullptr},
    {153, "Download", nullptr},
    {154, "Update", nullptr},
    {176, "English", nullptr},
    {177, "Urdu", nullptr},
    {204, "Text size", nullptr},
    {205, "Alignment", nullptr},
    {206, "Start", nullptr},
    {207, "Centre", nullptr},
    {208, "End", nullptr},
    {209, "Auto", nullptr},
    {210, "On the page", nullptr},
    {211, "right-click for options", "اختیارات کے لیے دایاں کلک"},
    {215, "New script", "نیا اسکرپٹ"},
    {218, "Home", "ہوم"},
    {219, "Start a new script, or pick up where you left off.",
     "نیا اسکرپٹ شروع کریں، یا وہیں سے لکھیں جہاں چھوڑا تھا۔"},
    {220, "Open script…", "اسکرپٹ کھولیں…"},
    {221, "Recent", "حالیہ"},
    {242, "Cancel", nullptr},
    {247, "Restore", "بحال کریں"},
    {248, "Versions", "نسخے"},
    {249, "Appearance: Light", nullptr},
    {251, "Scene note…", nullptr},
    {252, "Anything to remember about this scene", nullptr},
    {253, "Notes stay in Vorlan. They never print.", nullptr},
    {254, "Profile", nullptr},
    {255, "Age, look, what they want, who plays them", nullptr},
    {256, "Profiles stay in Vorlan. They never print.", nullptr},
    {257, "Also written as", nullptr},
    {258,
     "The same character under another name, such as the name in the other language's lines. "
     "Counted, listed and highlighted as one.",
     nullptr},
    {259, "Same character", nullptr},
    {260, "Not the same character", nullptr},
    {261, "Every line", nullptr},
    {278, "Voice", nullptr},
    {353, "Read this scene aloud", nullptr},
    {354, "Being read aloud", nullptr},
    {394, "Appearance: Dark", nullptr},
    {397, "Title page", nullptr},
    {398, "Move scene up", nullptr},
    {399, "Move scene down", nullptr},
    {406, "Keywords", nullptr},
    {408,
     "Words this script prints and recognises in place of the usual ones. Leave a box empty for "
     "the usual word.",
     nullptr},
    {409, "Use the usual words", nullptr},
    {410, "Back to settings", nullptr},
    {412, "Title", nullptr},
    {413, "Credit", nullptr},
    {414, "Author", nullptr},
    {415, "Based on", nullptr},
    {416, "Episode title", nullptr},
    {417, "Draft", nullptr},
    {418, "Contact", nullptr},
    {426, "Interior", nullptr},
    {427, "Exterior", nullptr},
    {428, "Interior and exterior", nullptr},
    {429, "Day", nullptr},
    {430, "Night", nullptr},
    {431, "Continued", nullptr},
    {432, "More", nullptr},
    {433, "Cut to", nullptr},
    {435, "Save version", "نسخہ محفوظ کریں"},
    {437, "No versions yet. Save one before a big rewrite, and you can always come back.",
     "ابھی کوئی نسخہ نہیں۔ بڑی تبدیلی سے پہلے ایک محفوظ کر لیں، پھر جب چاہیں واپس آ سکتے ہیں۔"},
    {438,
     "Versions are kept inside a .vorlan file. Save as .vorlan to start keeping them; your current "
     "file stays as it is.",
     "نسخے ورلن فائل میں رکھے جاتے ہیں۔ ورلن فائل کے طور پر محفوظ کریں؛ موجودہ فائل ویسی ہی رہے "
     "گی۔"},
    {439, "Save as .vorlan…", "ورلن فائل کے طور پر محفوظ کریں…"},
    {440, "Vorlan keeps the last 10 automatic copies. Rename one to keep it.",
     "ورلن آخری ۱۰ خودکار نسخے رکھتا ہے۔ کسی کو رکھنا ہو تو اس کا نام بدلیں۔"},
    {441, "This file is read-only: versions can be compared, not changed.",
     "یہ فائل صرف پڑھنے کے لیے ہے: نسخوں کا موازنہ ہو سکتا ہے، تبدیلی نہیں۔"},
    {506, "Previous episode", nullptr},
    {507, "Next episode", nullptr},
    {524, "This episode", nullptr},
    {525, "As one PDF", "ایک پی ڈی ایف میں"},
    {527, "Every episode", "تمام اقساط"},
    {550, "Alternates of this line", nullptr},
    {560, "In use", nullptr},
    {561, "Use this", nullptr},
    {562,
     "Ctrl Alt ← and Ctrl Alt → (or Alt ← and Alt →) switch on the page; Ctrl Alt L "
     "keeps another.",
     nullptr},
    {563, "Only the line in use prints or exports.", nullptr},
    {591, "Story day", nullptr},
    {592, "New story day here", nullptr},
    {593, "Same day as the scene before", nullptr},
    {594, "Mark where a new day of the story begins; the scenes after it follow.", nullptr},
    {604, "Checks", nullptr},
    {606, "Nothing to flag.", nullptr},
    {607, "Gentle warnings, not errors: a writer may mean any of them.", nullptr},
    {623, "Report", "رپورٹ"},
    {630, "Interior and exterior", nullptr},
    {635, "Day and night", nullptr},
    {654, "Export breakdown (CSV)", "تفصیل برآمد کریں (CSV)"},
    {656, "Compare", "موازنہ"},
    {657, "Since “", nullptr},
    {658, "”", nullptr},
    {671, "Then", "پہلے"},
    {672, "Now", "اب"},
    {673, "Nothing has changed since this version.", "اس نسخے کے بعد کچھ نہیں بدلا۔"},
    {674, "Mark on the pages", "صفحوں پر نشان لگائیں"},
    {677, "Before the first scene", "پہلے منظر سے پہلے"},
    {720, "Drag a card to move its scene. Double-click to open it.",
     "منظر کی جگہ بدلنے کے لیے کارڈ کھینچیں، کھولنے کے لیے دو بار کلک کریں۔"},
    {721, "Scene without a heading", "بغیر عنوان کا منظر"},
    {744, " of ", " از "},
    // Counted nouns, separators and pieces named by their numbers.
    {9, "", ""},
    {10, " speech", " مکالمہ"},
    {11, "", ""},
    {12, " speeches", " مکالمے"},
    {13, "   ·   ", "  |  "},
    {14, "  ·  ", "، "},
    {15, "All", "سب"},
    {16, "Dialogue", "مکالمہ"},
    {17, "Action", "ایکشن"},
    {18, "Headings", "عنوانات"},
    {19, "Names", "نام"},
    {22, "≈ ", nullptr},
    {23, " min", " منٹ"},
    {24, "Open…", nullptr},
    {30, "Export ", "\u200F"},
    {31, "", " برآمد کریں"},
    {75, " of ", " از "},
    {76, " words", " الفاظ"},
    {135, "", ""},
    {136, " open", " باقی"},
    {153, "Download", "ڈاؤن لوڈ"},
    {155, "Restart to update", "اپ ڈیٹ کے لیے دوبارہ شروع کریں"},
    {182, "Show", "دکھائیں"},
    {237, "Undo", "واپس کریں"},
    {55, "Rename", "نام بدلیں"},
    {269, "Get a key", nullptr},
    {279, "ElevenLabs doesn’t know this key.", nullptr},
    {308, "Gemini gave no answer.", nullptr},
    {320, "The key couldn’t be kept in the keychain", "کلید کی چین میں محفوظ نہیں ہو سکی"},
    {343, "{n} line", "{n} سطر"},
    {344, "{n} lines", "{n} سطریں"},
    {357, "under a minute", "ایک منٹ سے کم"},
    {359, "about {n} min", "تقریباً {n} منٹ"},
    {360, "Stopped at line {at} of {n}.", "{n} میں سے سطر {at} پر رک گیا۔"},
    {361, "{old} needs a paid ElevenLabs plan, so {new} reads instead.", nullptr},
    {376, "{left} of {limit} characters left", "{limit} میں سے {left} حروف باقی"},
    {377, "{at} of {n}", "{n} میں سے {at}"},
    {456, "Same length as now", "اتنے ہی الفاظ جتنے اب"},
    {499, "Episode ", "قسط "},
    {500, "", ""},
    {501, "Episode ", nullptr},
    {502, " of ", nullptr},
    {519, "Not written yet", nullptr},
    {572, "Written ", ""},
    {573, " days in a row", nullptr},
    {595, "Day ", "دن "},
    {602, "{t} of {n} tried", "{n} میں سے {t} آزمائے"},
    {603, "{t}/{n}", "{t} از {n}"},
    {624, "Pages", nullptr},
    {625, "Scenes", nullptr},
    {626, "Minutes (approx.)", nullptr},
    {627, "Words", nullptr},
    {628, "Speaking parts", nullptr},
    {629, "Places", nullptr},
    {631, "Interior", nullptr},
    {632, "Exterior", nullptr},
    {633, "Both", nullptr},
    {634, "Unmarked", nullptr},
    {636, "Day", nullptr},
    {637, "Night", nullptr},
    {638, "Other", nullptr},
    {657, "Since “", "“"},
    {658, "”", "” کے بعد"},
    {675, "Cut", nullptr},
    {676, "New", nullptr},
    {732, "Couldn’t open that file: ", nullptr},
    {743, "Page ", "صفحہ "},
    {744, " of ", " از "},
    {747, " scene", " منظر"},
    {749, " scenes", " مناظر"},
    {751, " words", " الفاظ"},
    {752, "Exported ", ""},
    {753, "", " برآمد ہو گئی"},
    {754, "Couldn’t export: ", "برآمد نہیں ہو سکی: "},
    {755, ". Check that the folder is writable and try again.",
     "۔ فولڈر کی اجازت دیکھ کر دوبارہ کوشش کریں۔"},
    {756, "p. ", "ص "},
};

// Rows are checked one by one, so their order does not matter and an index may occur twice, as 55,
// 153 and 657 do; both rows must then hold.
TEST(Strings, NumberedEntriesHoldTheirTexts) {
  const auto en = fields(EN), ur = fields(UR);
  for (const Numbered& n : kNumbered) {
    SCOPED_TRACE(n.index);
    // The array is indexed without a check, so an index in the table must stay below kStringCount.
    EXPECT_EQ(en[n.index], n.english);
    // A null pointer skips the Urdu, while an empty string is a real expectation: entry 752 must
    // read "Exported " in English and be empty in Urdu, and entry 753 is the other way round.
    if (n.urdu) {
      EXPECT_EQ(ur[n.index], n.urdu);
    }
  }
}

// Texts quoted by content: some field of each table holds them, as a pair where
// both languages are given.
const std::pair<const char*, const char*> kQuoted[] = {
    {"Match case", "بڑے چھوٹے حروف الگ"},
    {"Whole words", "پورے الفاظ"},
    {"No one speaks yet", "ابھی کوئی نہیں بولا"},
    {"Scenes", "مناظر"},
    {"Vorlan is made to be written without the mouse.", "ورلن ماؤس کے بغیر لکھنے کے لیے بنا ہے۔"},
    {"Rose", "گلابی"},
    {"Orange", "نارنجی"},
    {"Green", "سبز"},
    {"Blue", "نیلا"},
    {"Violet", "جامنی"},
    {"No colour", "کوئی رنگ نہیں"},
    {"Appearance", "انداز"},
    {"Auto", "خودکار"},
    {"Light", "روشن"},
    {"Dark", "تاریک"},
    {"Sepia", "کاغذی"},
    {"Increase contrast", "زیادہ واضح رنگ"},
    {"Comments stay in Vorlan. They never print.",
     "تبصرے ورلن ہی میں رہتے ہیں، کبھی پرنٹ نہیں ہوتے۔"},
    {"About Vorlan", "ورلن کا تعارف"},
    {"English", "انگریزی"},
    {"Urdu", "اردو"},
    {"Both", "دونوں"},
    {"Interface in English", "انٹرفیس انگریزی میں | English"},
    {"Interface in Urdu · اردو", "انٹرفیس اردو میں"},
    {"Untitled", "بے عنوان"},
    {"just now", "ابھی ابھی"},
    {" ago", " پہلے"},
    {"hour", "گھنٹہ"},
    {"hours", "گھنٹے"},
    {"day", "دن"},
    {"days", "دن"},
    {"month", "مہینہ"},
    {"months", "مہینے"},
    {"year", "سال"},
    {"years", "سال"},
    {"min", "منٹ"},
    {"Today", "آج"},
    {"Yesterday", "کل"},
    {"Jan", "جنوری"},
    {"Feb", "فروری"},
    {"Mar", "مارچ"},
    {"Apr", "اپریل"},
    {"May", "مئی"},
    {"Jun", "جون"},
    {"Jul", "جولائی"},
    {"Aug", "اگست"},
    {"Sep", "ستمبر"},
    {"Oct", "اکتوبر"},
    {"Nov", "نومبر"},
    {"Dec", "دسمبر"},
    {"OMITTED", "OMITTED"},
    {"حذف شدہ", "حذف شدہ"},
    {"p. ", "ص "},
    {"Couldn’t check for a new version", "نیا ورژن نہیں دیکھ سکے"},
    {"Couldn’t install the update", "اپ ڈیٹ نہیں ہو سکی"},
    {"Scene without a heading", "بغیر عنوان کا منظر"},
    {"Export", "برآمد کریں"},
    {"breakdown", "تفصیل"},
    {"Narrator", "راوی"},
    {"Paste your API key", "کلید چسپاں کریں"},
    {"young", "جوان"},
    {"old", "بزرگ"},
    {"middle-aged", "درمیانی عمر"},
    {"Female", "خاتون"},
    {"Male", "مرد"},
    {"Back to the pages", "صفحات پر واپس"},
    {"No matches", "کچھ نہیں ملا"},
    {"Every episode", "تمام اقساط"},
    {"Saved version “", "نسخہ “"},
    {"Before restoring “", "“"},
    {"Couldn’t save: ", "محفوظ نہیں ہو سکا: "},
    {"Couldn’t open that file: ", "فائل نہیں کھل سکی: "},
    {"Opening the PDF to print: it prints as it exports.",
     "پرنٹ کے لیے پی ڈی ایف کھل رہی ہے: جیسی برآمد ہوتی ہے ویسی ہی چھپے گی۔"},
};

// Only the English is looked for here. Spaces at either end belong to the text: " left" matches
// only a field that begins with that space.
const char* const kQuotedEnglish[] = {
    "Open recent",
    "Export PDF",
    "Print…",
    "Keyboard shortcuts",
    "Fit page width",
    "Dual dialogue",
    "Settings",
    "Page",
    "Language",
    "Screenplay",
    "TV drama",
    "Gulzar",
    "Noto Nastaliq",
    "Tight",
    "Normal",
    "Loose",
    "Looser",
    "Interface size",
    "Default",
    "Large",
    "Larger",
    "Dark page in the dark theme",
    "Check for new versions daily",
    "Add comment",
    "Screenwriting in English and Urdu",
    "A new version is ready",
    "Check now",
    "Checking…",
    "Up to date",
    "Paper",
    "US Letter",
    "A4",
    "Scene numbers",
    "Numerals",
    "Script language",
    "Type a command or a scene…",
    "Nothing matches. Try a scene heading or “export”",
    "Actions",
    "Zoom in",
    "Zoom out",
    "Actual size",
    "Read-only preview",
    "Use Urdu numerals ۱۲۳",
    "Use Western numerals 123",
    "Search",
    "No scripts yet",
    "{name} copy",
    "Duplicated as “{name}”",
    "Removed from Recent. The file stays where it is.",
    "Can’t be read",
    "Save",
    "Save as…",
    "Edited",
    "Redo",
    "Element",
    "Your changes will be lost if you don’t save them",
    "Don’t Save",
    "Bold",
    "Italic",
    "Underline",
    "Vorlan found unsaved changes from your last session.",
    "Focus mode",
    "Leave focus mode",
    "Typewriter scrolling",
    "Read-through",
    "ElevenLabs key",
    "Read aloud",
    "Pause",
    "Go on",
    "Stop",
    "Speed",
    "Previous line",
    "Next line",
    "Female",
    "Male",
    "young",
    "middle-aged",
    "old",
    "{t} left",
    "From {where}",
    "Google AI key",
    "Model",
    "Fast",
    "Best",
    "Roman Urdu to Urdu",
    "Improve the writing",
    "Make it shorter",
    "Fix spelling and grammar",
    "Make the dialogue natural",
    "Translate English ↔ Urdu",
    "Continue the scene",
    "Gemini is writing…",
    "Done. Ctrl Z undoes it.",
    "Cut",
    "Copy",
    "Paste",
    "Comment on this line",
    "{name}’s profile",
    "Rename {name}…",
    "Find “{text}”",
    "{name}: change element…",
    "{name}’s next line",
    "Comments on this line ({n})",
    "Versions of this line ({n})",
    "Next version",
    "Make it {kind}",
    "Replace “{text}”…",
    "Appearance: Sepia",
    "Appearance: Match system",
    "Bookmark scene",
    "Remove bookmark",
    "Next bookmark",
    "No scene is bookmarked",
    "Own words",
    "Your name",
    "e.g. the novel by…",
    "Email, phone, agent",
    "Written by",
    "Name this version (optional)",
    "Writing",
    "Daily goal",
    "None",
    "Last two weeks",
    "Goal met",
    "Episodes",
    "New episode",
    "Cut this episode",
    "Move episode earlier",
    "Move episode later",
    "A serial keeps at least one episode.",
    "Add alternate",
    "Days in a row",
    "Longest ",
    "Write today to start a run",
    "When you write",
    "Most between ",
    " and ",
    "Sprint",
    "Stop the sprint",
    "Start a ",
    "-minute writing sprint",
    " left",
    "Sprint done: ",
    "Learn Vorlan",
    "Try it",
    "Tried",
    "Got it",
    "Check the script",
    "Cast",
    "Share of dialogue",
    "Scene breakdown",
    "Scene notes",
    "Export Fountain…",
    "Export Final Draft…",
    "Export Word…",
    "Export plain text…",
    "Index cards",
    "Mark changes",
    "Lock scene numbers",
    "Unlock scene numbers",
    "Lock pages",
    "Unlock pages",
    "Clear revision marks",
    "Start ",
    " revision",
    "Changes are marked as the ",
    " revision.",
    "Find",
    "Urdu phonetic keyboard",
    "Replace with",
    "Replace",
    "Replace all",
    "Find and replace",
    "Saved ",
    "Save changes to “",
    "Go to ",
    "Omit scene ",
    "Delete scene ",
    "Scene ",
    " omitted; the others keep their numbers. Ctrl Z brings it back.",
    "Resolve",
    "Reopen",
    "Show resolved",
    "Write a comment…",
    "Restore",
    "Comments",
};

// Finds texts by content instead of by number, so these rows survive a renumbering that the
// numbered ones would not.
TEST(Strings, QuotedTextsAreHeldExactly) {
  const auto en = fields(EN), ur = fields(UR);
  // Both languages have to match at the same index. An Urdu text that belongs to some other
  // English entry does not count, but where an English text occurs in several fields, one with the
  // right Urdu is enough.
  const auto holds = [&](std::string_view e, const char* u) {
    for (std::size_t i = 0; i < kStringCount; ++i)
      if (en[i] == e && (!u || ur[i] == u)) return true;
    return false;
  };
  for (const auto& [e, u] : kQuoted) {
    SCOPED_TRACE(e);
    EXPECT_TRUE(holds(e, u));
  }
  for (const char* e : kQuotedEnglish) {
    SCOPED_TRACE(e);
    // With nullptr the Urdu side is not looked at, so any field with this English text will do.
    EXPECT_TRUE(holds(e, nullptr));
  }
}

bool has_arabic_letter(std::string_view text) {
  // Decoding only the two-byte range U+0600..U+06FF, U+0750..U+077F is enough here:
  // the table's Urdu is written in those blocks.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    // The loop moves one byte at a time. That cannot misread the middle of a character, because
    // the lead bytes tested below lie outside 0x80 to 0xBF, the range of continuation bytes. The
    // cast keeps bytes above 0x7F from turning negative where char is signed.
    const auto a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(text[i + 1]);
    if ((a == 0xD8 || a == 0xD9 || a == 0xDA || a == 0xDB || a == 0xDD) && (b & 0xC0) == 0x80) {
      // The lead byte gives the upper five bits and the second byte the lower six. The letter alef
      // is D8 A7, so 0x18 << 6 | 0x27 makes 0x627.
      const unsigned cp = ((a & 0x1F) << 6) | (b & 0x3F);
      // There are two sets of digits, Arabic-Indic from 0x660 and the extended ones from 0x6F0
      // that Urdu uses. A text of numerals alone therefore does not count as written in Urdu.
      const bool digit = (cp >= 0x660 && cp <= 0x669) || (cp >= 0x6F0 && cp <= 0x6F9);
      // Digits and punctuation (comma, percent, decimal and thousands signs, full stop) are no
      // letters.
      if (!digit && cp != 0x60C && cp != 0x66A && cp != 0x66B && cp != 0x66C && cp != 0x6D4)
        return true;
    }
  }
  return false;
}

// Compares with the ASCII ranges instead of calling isalpha, so the locale has no say and no byte
// of a UTF-8 Urdu letter can match.
bool has_latin_letter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// Urdu fields written in Latin letters on purpose: format names and codes that
// read the same in both languages.
// Format and layout names kept in Latin letters: Word, Final Draft, Fountain, CRULP.
const std::set<std::size_t> kUrduInLatin = {32, 34, 36, 38, 107, 764};

TEST(Strings, UrduFieldsAreWrittenInUrdu) {
  const auto en = fields(EN), ur = fields(UR);
  for (std::size_t i = 0; i < kStringCount; ++i) {
    SCOPED_TRACE(::testing::Message() << i << " " << en[i]);
    // Marks and separators alone are fine; Latin words need an Urdu letter beside them.
    const bool in_latin = has_latin_letter(ur[i]) && !has_arabic_letter(ur[i]);
    // The equality works both ways. A field in Latin letters alone fails unless it is listed, and
    // a listed field fails once it gets an Urdu letter or is emptied, so the set has to follow the
    // table. Empty fields and those with only marks give false on both sides.
    EXPECT_EQ(in_latin, kUrduInLatin.contains(i)) << ur[i];
  }
}

TEST(Strings, BothTablesHaveEveryFieldAndTheSamePlaceholders) {
  // Strings holds as many string_views as kStringCount says and nothing beside them. A field added
  // without raising the count stops the build here, before any index can be wrong.
  static_assert(sizeof(Strings) == kStringCount * sizeof(std::string_view));
  const auto en = fields(EN), ur = fields(UR);
  // Matches names of lower-case letters in braces, such as {n} or {name}.
  const std::regex placeholder(R"(\{[a-z]+\})");
  std::size_t empty_both = 0;
  for (std::size_t i = 0; i < kStringCount; ++i) {
    SCOPED_TRACE(::testing::Message() << i << " " << en[i]);
    // Collects a text's placeholders without their order, because Urdu often turns the sentence
    // round: "{at} of {n}" becomes "{n} میں سے {at}". A multiset and not a set, so that a
    // placeholder used twice in one language must be used twice in the other.
    const auto keys = [&](std::string_view s) {
      std::multiset<std::string> out;
      // The regex iterator works on a std::string and refers back into it, so the copy has to live
      // as long as the loop.
      const std::string text(s);
      for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
           it != std::sregex_iterator(); ++it)
        out.insert(it->str());
      return out;
    };
    EXPECT_EQ(keys(en[i]), keys(ur[i]));
    // The bool adds 0 or 1, so this counts the entries that are empty in both languages.
    empty_both += en[i].empty() && ur[i].empty();
  }
  // Empty in both tables only where a message has nothing around a value.
  EXPECT_LT(empty_both, 40u);
  // Compares addresses: the caller gets the table itself and not a copy of it, so views into it
  // stay valid.
  EXPECT_EQ(&strings_for(UiLang::Urdu), &UR);
  EXPECT_EQ(&strings_for(UiLang::English), &EN);
}

// The screens' texts: every one given in both languages, with the same placeholders, the Urdu
// in Urdu letters (Latin names inside it are fine) and the English without them.
TEST(ViewStrings, EveryTextIsGivenInBothLanguages) {
  const auto en = view_fields(VIEW_EN), ur = view_fields(VIEW_UR);
  // Ends the test when the sizes differ, since the loop uses one index for both arrays.
  ASSERT_EQ(en.size(), ur.size());
  const std::regex placeholder(R"(\{[a-z]+\})");
  const auto keys = [&](std::string_view s) {
    std::multiset<std::string> out;
    const std::string text(s);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
         it != std::sregex_iterator(); ++it)
      out.insert(it->str());
    return out;
  };
  for (std::size_t i = 0; i < en.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << i << " " << en[i]);
    // No empty text is allowed here, unlike in the shared table, where one half around a value can
    // be empty.
    EXPECT_FALSE(en[i].empty());
    EXPECT_TRUE(has_arabic_letter(ur[i])) << ur[i];
    EXPECT_EQ(keys(en[i]), keys(ur[i]));
  }
  EXPECT_EQ(&view_strings_for(UiLang::Urdu), &VIEW_UR);
  // The language can also be given as a bool, where false means English.
  EXPECT_EQ(&view_strings_for(false), &VIEW_EN);
}

// One English text is one thing, and reads one way in Urdu. The whole texts below have two
// Urdu wordings as things stand (a verb and a label, a past and an order, or a wording yet to
// be made one); a new one fails. Pieces around a value (" of ", " pages") take the grammar of
// what they join and are not counted.
TEST(Strings, AnEnglishTextHasOneUrduWording) {
  // An entry here only permits more than one wording and does not demand it, so a text may stay
  // listed after its wordings have become one.
  const std::set<std::string> kTwoWordings = {
      "Print…",         "Writing",          "Add comment",        "Cut",
      "Bookmark scene", "Serial",           "Lock scene numbers", "Lock pages",
      "Find",           "Check the script",
  };
  // Maps an English text to the different Urdu texts found for it. The set folds repeats, so a
  // text that occurs in five fields with the same Urdu still counts as one wording.
  std::map<std::string, std::set<std::string>> wordings;
  // A generic lambda, so that it accepts the arrays of both tables. Both calls fill the same map,
  // which is how a text of the shared table and the same text on a screen are held to one wording.
  const auto add = [&](const auto& en, const auto& ur) {
    for (std::size_t i = 0; i < en.size() && i < ur.size(); ++i) {
      const std::string_view e = en[i];
      // A space at either end marks a piece. The test for empty comes first because front() and
      // back() are undefined on an empty view.
      const bool piece = !e.empty() && (e.front() == ' ' || e.back() == ' ');
      // Marks without a Latin letter carry no wording, and a field that reads the same in both
      // languages, as a format name does, is no translation, so both are left out.
      if (has_latin_letter(e) && !piece && e != ur[i])
        wordings[std::string(e)].insert(std::string(ur[i]));
    }
  };
  add(fields(EN), fields(UR));
  add(view_fields(VIEW_EN), view_fields(VIEW_UR));
  for (const auto& [english, urdu] : wordings) {
    if (urdu.size() < 2 || kTwoWordings.contains(english)) continue;
    std::string all;
    for (const auto& u : urdu) all += " «" + u + "»";
    // Reports and carries on, so one run lists every text with too many wordings.
    ADD_FAILURE() << "\"" << english << "\" reads" << all;
  }
}

// --- The table against the application's sources --------------------------------------------

namespace fs = std::filesystem;

// One source file held in memory. The name is its path relative to VORLAN_APP_SOURCES, for example
// "interface/strings/format.cpp", the form in which the lists of exceptions name files.
struct Source {
  std::string name;
  std::string text;
};

// Goes by the file name alone, in whatever directory it stands. view_strings.hpp is not among the
// names, so it is searched like an ordinary source.
bool is_table_file(const fs::path& path) {
  const std::string name = path.filename().string();
  return name == "strings.hpp" || name == "strings_en.cpp" || name == "strings_ur.cpp" ||
         name == "view_strings_en.cpp" || name == "view_strings_ur.cpp";
}

// Reads the tree on the first call and keeps it for the rest of the run, as several tests go
// through all of it. The references handed out stay valid because the vector is static and never
// changed afterwards.
const std::vector<Source>& app_sources() {
  static const std::vector<Source> sources = [] {
    std::vector<Source> out;
    for (const auto& entry : fs::recursive_directory_iterator(VORLAN_APP_SOURCES)) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
      // The tables declare every field and hold every text, so with them in the search each text
      // would count as a copy of itself.
      if (is_table_file(entry.path())) continue;
      // Binary mode keeps the bytes as they are on disk, without any change to line ends.
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      out.push_back({fs::relative(entry.path(), VORLAN_APP_SOURCES).string(), text.str()});
    }
    return out;
  }();
  return sources;
}

bool identifier_char(char c) {
  // isalnum is undefined for negative values, which the bytes of Urdu text would be where char is
  // signed; hence the cast.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The field names in declaration order, read from the table's header.
std::vector<std::string> field_names() {
  // Opened directly, because app_sources() leaves this header out.
  std::ifstream in(fs::path(VORLAN_APP_SOURCES) / "interface/strings/strings.hpp");
  // A field counts only when it has its own line and a comment with its number after the
  // semicolon. A field declared in another form is missed here, and the comparison of counts in
  // EveryFieldIsReadByTheApplication then fails.
  const std::regex field(R"(^\s*std::string_view (\w+);\s*// \d+)");
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);)
    if (std::smatch m; std::regex_search(line, m, field)) out.push_back(m[1]);
  return out;
}

// Every name written after ".", "->" or "::" in the sources; the formatters read their own
// fields without either, so every name in their file counts.
std::set<std::string> member_names() {
  // Works on characters and does not parse C++. A name is matched by its spelling alone, whatever
  // object stands in front of it.
  std::set<std::string> out;
  for (const auto& source : app_sources()) {
    const std::string& t = source.text;
    const bool bare = source.name == "interface/strings/format.cpp";
    for (std::size_t i = 0; i < t.size();) {
      // Moves on to the first character of the next identifier. Since i jumps to the end of a word
      // once it is taken, a word is looked at once and as a whole.
      if (!identifier_char(t[i]) || (i > 0 && identifier_char(t[i - 1]))) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < t.size() && identifier_char(t[end])) ++end;
      // Looks at the one or two characters directly before the word. Given "s.title", the dot
      // before title makes it a member, while s itself is passed over. The tests on i keep the
      // look back from going before the start of the text.
      const bool member =
          (i >= 1 && t[i - 1] == '.') ||
          (i >= 2 && (t.compare(i - 2, 2, "->") == 0 || t.compare(i - 2, 2, "::") == 0));
      // A bare file adds all its identifiers, keywords included. That does no harm, as the set is
      // only asked about names of fields.
      if (member || bare) out.insert(t.substr(i, end - i));
      i = end;
    }
  }
  return out;
}

// Fields that no screen shows yet, nor has a place for. Each keeps its place, since the table's
// 770 texts and their numbering are fixed; the list only shrinks: a field read by code must leave
// it.
const std::set<std::string> kNotShownYet = {"interface_language",
                                            "layout_phonetic",
                                            "urdu_typing_note",
                                            "script_settings",
                                            "automatic_continueds",
                                            "about_settings",
                                            "night_page_note",
                                            "keywords_settings",
                                            "go_to_line",
                                            "comment_you",
                                            "website",
                                            "website_note",
                                            "learn_from_tutorial",
                                            "update_checked_note",
                                            "last_checked",
                                            "whats_new",
                                            "show_rail",
                                            "hide_rail",
                                            "title_page_options",
                                            "hide_field",
                                            "show_field",
                                            "title_page_hint",
                                            "title_field",
                                            "title_page_empty",
                                            "template_urdu_drama",
                                            "scene_heading_of",
                                            "story_days_short",
                                            "first_line",
                                            "no_lines_yet",
                                            "key_saved",
                                            "key_removed",
                                            "ai_assistant",
                                            "ai_select_first",
                                            "ai_key_note",
                                            "ai_checking_key",
                                            "ai_get_key_note",
                                            "ai_nothing_changed",
                                            "credits_left",
                                            "read_selection",
                                            "read_key_note",
                                            "read_get_key_note",
                                            "slower",
                                            "faster",
                                            "narrator_note",
                                            "scene_bookmarked",
                                            "title_fields",
                                            "hint_author",
                                            "hint_source",
                                            "hint_contact",
                                            "hint_title",
                                            "hint_draft",
                                            "hint_credit",
                                            "hint_episode_title",
                                            "name_this_version",
                                            "automatic_copy",
                                            "words_today",
                                            "this_week",
                                            "one_file_each",
                                            "episode_restored",
                                            "episode_switch_note",
                                            "exporting_episodes",
                                            "episode_words",
                                            "serial_words",
                                            "episode_pages",
                                            "new_serial",
                                            "serial_note",
                                            "episode_cut_undo",
                                            "board_this_episode",
                                            "board_every_episode",
                                            "open_episode",
                                            "episode_untitled",
                                            "previous_version",
                                            "no_alternates",
                                            "alternate_removed",
                                            "streaks",
                                            "best_hours_title",
                                            "legend_rewritten",
                                            "revision_colour",
                                            "inpage_pasted",
                                            "go_to_prefix",
                                            "go_to_suffix"};

// Keeps the table and its readers in step both ways: a field that no code reads fails unless it is
// listed, and a listed field fails as soon as some code reads it.
TEST(StringsInUse, EveryFieldIsReadByTheApplication) {
  const std::vector<std::string> names = field_names();
  // Proves that the pattern in field_names() caught every field. Without it a field missed there
  // would never be looked for.
  ASSERT_EQ(names.size(), kStringCount);
  const std::set<std::string> read = member_names();
  for (const auto& name : names) {
    if (kNotShownYet.contains(name))
      EXPECT_FALSE(read.contains(name)) << name << " is read now: take it off the list";
    else
      EXPECT_TRUE(read.contains(name)) << name << " is read by no code";
  }
}

// Every text of the screens' table is read somewhere, by its record's field name (the voice
// words are looked up by their English text, so they are not named).
TEST(StringsInUse, EveryScreenTextIsRead) {
  std::ifstream in(fs::path(VORLAN_APP_SOURCES) / "interface/strings/view_strings.hpp");
  // Fields of this table have no number after them, so the type and the name are enough. A
  // LessonTexts member counts as a single field here.
  const std::regex field(R"(^\s*(?:std::string_view|LessonTexts) (\w+);)");
  std::size_t count = 0;
  // True while the lines belong to the VoiceWords record, from its struct line to the line that
  // closes it as voice_words. Renaming either breaks the match: without the first the voice words
  // are searched for like the rest, without the second everything after them is skipped.
  bool looked_up = false;
  const std::set<std::string> read = member_names();
  for (std::string line; std::getline(in, line);) {
    if (line.find("struct VoiceWords") != std::string::npos) looked_up = true;
    if (line.find("} voice_words;") != std::string::npos) looked_up = false;
    // looked_up is tested first, so lines inside the voice words are not even matched.
    if (std::smatch m; !looked_up && std::regex_search(line, m, field)) {
      ++count;
      EXPECT_TRUE(read.contains(m[1])) << m[1] << " is read by no code";
    }
  }
  // If the header moved or its style changed, the loop would match nothing and pass without
  // checking anything. The lower bound catches that.
  EXPECT_GT(count, 100u);
}

// The string literals of a source, adjacent pieces joined, escapes of the form \uXXXX decoded;
// comments, character literals and raw strings are skipped.
std::vector<std::string> literals(std::string_view t) {
  // A scanner with one branch for each kind of token. A finished literal is held back in current
  // instead of being stored at once, because the next piece may still join it.
  std::vector<std::string> out;
  std::string current;
  bool open = false;  // a literal ended and only white space has followed
  // Stores the held literal, if there is one, and starts afresh. The test is on open and not on
  // the text, so an empty literal is stored as well.
  const auto flush = [&] {
    if (open) out.push_back(current);
    current.clear();
    open = false;
  };
  for (std::size_t i = 0; i < t.size();) {
    const char c = t[i];
    if (t.substr(i, 2) == "//") {
      // Stops at the line end, or at the end of the text where there is no further line. There is
      // no flush, so a comment between two pieces does not keep them from being joined, just as in
      // C++.
      i = std::min(t.find('\n', i), t.size());
    } else if (t.substr(i, 2) == "/*") {
      i = std::min(t.find("*/", i) + 2, t.size());
    } else if (c == 'R' && t.substr(i, 2) == "R\"" && (i == 0 || !identifier_char(t[i - 1]))) {
      // A raw string ends the run before it and is not stored itself.
      flush();
      const std::size_t paren = t.find('(', i);
      // The closing mark repeats the delimiter between the quote and the parenthesis: R"x( is
      // closed by )x". Searching for the whole mark lets the raw text contain quotes and
      // parentheses.
      const std::string close = ")" + std::string(t.substr(i + 2, paren - i - 2)) + "\"";
      i = std::min(t.find(close, paren) + close.size(), t.size());
    } else if (c == '\'') {
      flush();
      // Skips the shortest form first, four characters for an escape such as '\n' and three for
      // 'x'. The loop then runs on to the closing quote of longer ones. Starting past the escape
      // matters for '\'', whose inner quote would otherwise end it early, and for '"', which must
      // not open a string.
      i += t[i + 1] == '\\' ? 4 : 3;
      while (i < t.size() && t[i - 1] != '\'') ++i;
    } else if (c == '"') {
      for (++i; i < t.size() && t[i] != '"'; ++i) {
        if (t[i] != '\\') {
          current += t[i];
          continue;
        }
        // Steps onto the character after the backslash, so an escaped quote is taken as text and
        // does not end the literal.
        const char e = t[++i];
        if (e == 'u') {
          // Reads exactly four hex digits. i then rests on the last of them, and the loop's own
          // increment moves past it.
          const auto code = std::stoul(std::string(t.substr(i + 1, 4)), nullptr, 16);
          i += 4;
          // Writes the code point as UTF-8 in one, two or three bytes, so that a text written with
          // escapes equals the same text typed out. 0x2066 takes the last branch and becomes E2 81
          // A6.
          if (code < 0x80) {
            current += char(code);
          } else if (code < 0x800) {
            current += char(0xC0 | (code >> 6));
            current += char(0x80 | (code & 0x3F));
          } else {
            current += char(0xE0 | (code >> 12));
            current += char(0x80 | ((code >> 6) & 0x3F));
            current += char(0x80 | (code & 0x3F));
          }
        } else {
          // Apart from \n, the character after the backslash stands for itself, which suits \" and
          // \\.
          current += e == 'n' ? '\n' : e;
        }
      }
      ++i;
      // Only marks the literal as finished. It is stored by the next flush, once something other
      // than white space or a comment follows.
      open = true;
    } else {
      // White space leaves the run open; any other character, such as a comma or a bracket, ends
      // it.
      if (!std::isspace(static_cast<unsigned char>(c))) flush();
      ++i;
    }
  }
  // Stores a literal that is the last thing in the text, after which no character comes to end it.
  flush();
  return out;
}

// Sources that still write out some of the table's Urdu texts themselves (their own pairs, and
// single words such as element names that happen to equal a field), with how many. A count may
// only fall: every other source writes out none.
const std::map<std::string, std::size_t> kCopiesLeft = {{"interface/strings/element_names.hpp", 5},
                                                        {"interface/strings/i18n.cpp", 1},
                                                        {"page/canvas_controls.cpp", 1}};

TEST(StringsInUse, NoSourceCarriesACopyOfAnUrduText) {
  // Maps an Urdu text to the number of its field, which serves only to name the field in the
  // failure message. emplace keeps the first number where several fields share a text. Fields
  // without an Urdu letter are left out, so marks and Latin names in the sources are not taken for
  // copies.
  std::map<std::string, std::size_t> urdu;
  const auto ur = fields(UR);
  for (std::size_t i = 0; i < kStringCount; ++i)
    if (has_arabic_letter(ur[i])) urdu.emplace(std::string(ur[i]), i);
  // The screens' texts are numbered on after the shared table's.
  const auto view_ur = view_fields(VIEW_UR);
  for (std::size_t i = 0; i < view_ur.size(); ++i)
    if (has_arabic_letter(view_ur[i])) urdu.emplace(std::string(view_ur[i]), kStringCount + i);
  for (const auto& source : app_sources()) {
    std::vector<std::string> copies;
    // The whole joined literal has to equal a field. One that merely contains a field's text is no
    // copy here, though the next test still counts it as Urdu.
    for (const auto& text : literals(source.text))
      if (const auto found = urdu.find(text); found != urdu.end())
        copies.push_back("“" + text + "” (field " + std::to_string(found->second) + ")");
    const auto allowed = kCopiesLeft.find(source.name);
    // A source that is not in the list may hold no copy at all.
    const std::size_t left = allowed == kCopiesLeft.end() ? 0 : allowed->second;
    std::string listed;
    for (const auto& c : copies) listed += "\n  " + c;
    // The count is compared for equality, so it fails when copies go away too. The number in
    // kCopiesLeft has to be lowered together with the source.
    EXPECT_EQ(copies.size(), left) << source.name << " writes out texts of the table:" << listed;
  }
}

// Sources outside the tables that write Urdu of their own, with how many texts: Urdu that is not
// interface wording (the automation tour types script text, the assistant's prompt quotes Urdu
// to the model, the keyboard button shows a sample of each script in both languages) and the
// interface's own word helpers beside the tables (element names, clock hours). A count may
// only fall: every other source writes none, and a screen's Urdu is read from the tables.
const std::map<std::string, std::size_t> kUrduOfTheirOwn = {
    {"app/automation/qa_tour.cpp", 3}, {"ai/prompt.cpp", 1},
    {"page/canvas_controls.cpp", 1},   {"interface/strings/element_names.hpp", 9},
    {"interface/strings/i18n.cpp", 6},
};

// Counts every literal with an Urdu letter, whether a table holds it or not, so its numbers
// include those of kCopiesLeft: element_names.hpp has nine such literals, five of which equal a
// field. Urdu in comments does not count, as literals() skips it.
TEST(StringsInUse, ScreensWriteNoUrduOfTheirOwn) {
  for (const auto& source : app_sources()) {
    std::string listed;
    std::size_t count = 0;
    for (const auto& text : literals(source.text))
      if (has_arabic_letter(text)) {
        ++count;
        listed += "\n  “" + text + "”";
      }
    const auto allowed = kUrduOfTheirOwn.find(source.name);
    const std::size_t left = allowed == kUrduOfTheirOwn.end() ? 0 : allowed->second;
    // Equality again, so removing Urdu from a listed source also means lowering its number in
    // kUrduOfTheirOwn.
    EXPECT_EQ(count, left) << source.name << " writes Urdu of its own:" << listed;
  }
}

// Tests the scanner itself, since both tests before this one would pass on a source whose literals
// it failed to see.
TEST(StringsInUse, TheLiteralScannerJoinsPiecesAndSkipsComments) {
  EXPECT_EQ(literals("f(\"ab\"\n   \"cd\", 'x', \"\\u2066e\"); // \"no\"\n/* \"no\" */ R\"(no)\""),
            (std::vector<std::string>{"abcd", "\u2066e"}));
}
}  // namespace
}  // namespace vorlan::i18n
